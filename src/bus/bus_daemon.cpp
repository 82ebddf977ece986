/*
 * Asks the bus daemon itself about well-known names. Both coroutines build their message with
 * busDaemonCall, suspend until the reply arrives, and turn a bus error into the unexpected branch,
 * so false is an answer and not a failure.
 */
#include "bus/bus_daemon.h"

#include <QCoroDBusPendingReply>
#include <QDBusPendingReply>

namespace albrisa {

QDBusMessage busDaemonCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

// Parameters are taken by value because the coroutine outlives the caller's full expression once
// it suspends.
QCoro::Task<std::expected<bool, QString>> nameHasOwner(QDBusConnection bus, QString name) {
    QDBusMessage call = busDaemonCall(QStringLiteral("NameHasOwner"));
    call << name;
    QDBusPendingReply<bool> reply = bus.asyncCall(call);
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(reply.error().message());
    }
    co_return reply.value();
}

QCoro::Task<std::expected<bool, QString>> requestName(QDBusConnection bus, QString name) {
    constexpr uint doNotQueue = 4;   // DBUS_NAME_FLAG_DO_NOT_QUEUE
    constexpr uint primaryOwner = 1; // DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER
    QDBusMessage call = busDaemonCall(QStringLiteral("RequestName"));
    call << name << doNotQueue;
    QDBusPendingReply<uint> reply = bus.asyncCall(call);
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(reply.error().message());
    }
    // With doNotQueue, a name held by another connection yields reply code 3, which differs from 1
    // and gives false.
    co_return reply.value() == primaryOwner;
}

} // namespace albrisa
