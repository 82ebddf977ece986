/*
 * Sends notifications to the desktop's server without blocking and passes its signals on as Qt
 * signals. The reply to Notify gives the caller an id and also records which bus connection
 * answered; isFromServer() lets through only signals from that connection. A change of the name's
 * owner clears the record, so signals are dropped until another Notify is answered.
 */
#include "alarmd/notification_client.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

namespace albrisa::alarmd {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString applicationName = QStringLiteral("Albrisa");

} // namespace

NotificationClient::NotificationClient(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)),
      serverWatcher_(service, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&serverWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString&) {
                // A server that our own Notify is starting will answer it.
                if (oldOwner.isEmpty() && pendingNotifies_ > 0) {
                    return;
                }
                // Cleared before the signal goes out, so a handler that runs now already finds the
                // old server forgotten.
                server_.clear();
                emit serverChanged();
            });
    // Matched by path and interface rather than by the well-known name, so that no signal is
    // missed while the name's owner is still being looked up; isFromServer() filters.
    bus_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    // SLOT() is matched as text at run time, so its signature must stay in step with the slot's
    // declaration and with the signal's D-Bus arguments.
    bus_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

void NotificationClient::notify(const Notification& notification,
                                std::function<void(std::optional<uint>)> shown) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // The order and integer types form the D-Bus signature. The uint 0 replaces no earlier
    // notification, and the final int 0 asks that this one never expire.
    call << applicationName << uint(0) << QStringLiteral("alarm-symbolic") << notification.summary
         << notification.body << notification.actions << notification.hints << int(0);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // Counted from sending until the reply or error, so that the owner watcher can tell a server
    // started by this call from an unrelated change.
    ++pendingNotifies_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, shown = std::move(shown)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                --pendingNotifies_;
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    if (!warned_) {
                        warned_ = true;
                        qWarning("albrisa-alarmd: no notification server answered (%s); alarms "
                                 "ring without a notification",
                                 qPrintable(reply.error().name()));
                    }
                    shown(std::nullopt);
                    return;
                }
                // The reply's sender is the server's unique name, not the well-known one. It is
                // stored before shown() runs, so signals for the new id already pass the filter.
                server_ = reply.reply().service();
                shown(reply.value());
            });
}

void NotificationClient::close(uint id) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    bus_.send(call);
}

// calledFromDBus() comes first because message() is valid only during a D-Bus call. Before the
// first successful Notify server_ is empty and no signal passes.
bool NotificationClient::isFromServer() const {
    return calledFromDBus() && !server_.isEmpty() && message().service() == server_;
}

void NotificationClient::onActionInvoked(uint id, const QString& key) {
    if (isFromServer()) {
        emit actionInvoked(id, key);
    }
}

void NotificationClient::onClosed(uint id, uint reason) {
    if (isFromServer()) {
        emit closed(id, reason);
    }
}

} // namespace albrisa::alarmd
