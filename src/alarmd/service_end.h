#pragma once

#include <QDBusConnection>
#include <QObject>

namespace albrisa::alarmd {

// Tells when the bus connection is lost for good, as when the session's bus daemon ends: no
// one can reach the service any more.
class BusLoss : public QObject {
    Q_OBJECT
public:
    explicit BusLoss(const QDBusConnection& bus, QObject* parent = nullptr);

signals:
    void lost();

private slots:
    void onDisconnected();
};

} // namespace albrisa::alarmd
