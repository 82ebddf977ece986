#include "bus/name_owner.h"

#include "bus/bus_daemon.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace albrisa {

NameOwner::NameOwner(QDBusConnection bus, const QString& name, QObject* parent)
    : QObject(parent), watcher_(name, bus, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                owner_ = newOwner;
                emit changed(oldOwner, newOwner);
            });
    // Asked after the watcher's match is in place, so no change falls between the two.
    QDBusMessage ask = busDaemonCall(QStringLiteral("GetNameOwner"));
    ask << name;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QString> reply = *finished;
                // An error is NameHasNoOwner, or no bus: no owner as far as we can tell.
                if (!reply.isError()) {
                    owner_ = reply.value();
                }
            });
}

bool NameOwner::sent(const QDBusMessage& message) const {
    return !owner_.isEmpty() && message.service() == owner_;
}

} // namespace albrisa
