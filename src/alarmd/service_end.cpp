#include "alarmd/bus_loss.h"

namespace albrisa::alarmd {

BusLoss::BusLoss(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
    // The library's own signal for a closed connection; it never comes from a peer.
    QDBusConnection(bus).connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                                 QStringLiteral("org.freedesktop.DBus.Local"),
                                 QStringLiteral("Disconnected"), this, SLOT(onDisconnected()));
}

void BusLoss::onDisconnected() {
    emit lost();
}

} // namespace albrisa::alarmd
