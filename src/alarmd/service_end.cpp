#include "alarmd/service_end.h"

namespace albrisa::alarmd {

ServiceEnd::ServiceEnd(const QDBusConnection& bus, QObject* parent) : QObject(parent) {
    connect(&termination_, &TerminationSignals::received, this, [this] { end(0); });
    // The library's own signal for a closed connection; it never comes from a peer.
    QDBusConnection(bus).connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                                 QStringLiteral("org.freedesktop.DBus.Local"),
                                 QStringLiteral("Disconnected"), this, SLOT(onDisconnected()));
    // A bus that went away before the signal was connected sent it to no one. Queued, so that
    // whoever waits for `ended` is waiting by then.
    if (!bus.isConnected()) {
        QMetaObject::invokeMethod(this, &ServiceEnd::onDisconnected, Qt::QueuedConnection);
    }
}

void ServiceEnd::onDisconnected() {
    qWarning("albrisa-alarmd: the session bus went away; exiting");
    end(1);
}

void ServiceEnd::end(int exitCode) {
    if (!ended_) {
        ended_ = true;
        emit ended(exitCode);
    }
}

} // namespace albrisa::alarmd
