/*
 * Talks to the desktop's notification server over D-Bus. Calls go out without blocking: notify()
 * hands the server's id to a callback once the reply arrives, and close() expects no answer. The
 * server's signals come back through two slots, which pass them on as Qt signals for the owner to
 * match by id.
 */
#include "notification_client.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

namespace albrisa {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString applicationName = QStringLiteral("Albrisa");

} // namespace

NotificationClient::NotificationClient(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // These connections are made by signature text, so the slot's parameter types must match the
    // signal's D-Bus arguments. The server can also report notifications of other programs, and
    // nothing is filtered here.
    bus_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

void NotificationClient::notify(const Notification& notification,
                                std::function<void(std::optional<uint>)> shown) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // D-Bus checks argument types, hence the explicit uint and int. The first 0 replaces no
    // earlier notification; the last means it never expires by itself.
    call << applicationName << uint(0) << QStringLiteral("alarm-symbolic") << notification.summary
         << notification.body << notification.actions << notification.hints << int(0);
    // The watcher is a child of this object, so destroying the client before the reply also drops
    // the callback.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, shown = std::move(shown)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    // Only the first failure is logged, but the callback still gets an empty id
                    // each time.
                    if (!warned_) {
                        warned_ = true;
                        qWarning("albrisa-alarmd: no notification server answered (%s); alarms "
                                 "ring without a notification",
                                 qPrintable(reply.error().name()));
                    }
                    shown(std::nullopt);
                    return;
                }
                shown(reply.value());
            });
}

void NotificationClient::close(uint id) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    bus_.send(call);
}

void NotificationClient::onActionInvoked(uint id, const QString& key) {
    emit actionInvoked(id, key);
}

void NotificationClient::onClosed(uint id, uint reason) {
    emit closed(id, reason);
}

} // namespace albrisa
