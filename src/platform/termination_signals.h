#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace albrisa {

// SIGTERM (the session ending), SIGINT and SIGHUP as a Qt signal on the main thread, so that the
// process can finish its work and save before it ends. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place.
    bool isWatching() const { return notifier_ != nullptr; }

signals:
    void received(int signal);

private:
    void readPending();

    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace albrisa
