#pragma once

#include "platform/termination_signals.h"

#include <QDBusConnection>
#include <QObject>

namespace albrisa::alarmd {

// Tells when the service ends, once: the session ending (a termination signal; exit code 0) or
// its bus connection lost for good, as when the session's bus daemon ends and no one can reach
// the service any more (1, for its manager to start it again on the next bus).
class ServiceEnd : public QObject {
    Q_OBJECT
public:
    explicit ServiceEnd(const QDBusConnection& bus, QObject* parent = nullptr);

signals:
    void ended(int exitCode);

private slots:
    void onDisconnected();

private:
    void end(int exitCode);

    TerminationSignals termination_;
    bool ended_ = false;
};

} // namespace albrisa::alarmd
