#include "bus/caller_check.h"

#include <QCoroDBusPendingReply>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingReply>

#include <unistd.h>

namespace albrisa {

namespace {

bool isOwnUser(const QDBusConnection& bus, const QDBusMessage& message) {
    const QDBusReply<uint> uid = bus.interface()->serviceUid(message.service());
    return uid.isValid() && uid.value() == ::getuid();
}

} // namespace

bool acceptCaller(const QDBusContext& context, const QString& refusal) {
    if (!context.calledFromDBus()) {
        return true;
    }
    if (isOwnUser(context.connection(), context.message())) {
        return true;
    }
    context.sendErrorReply(QDBusError::AccessDenied, refusal);
    return false;
}

bool acceptCaller(const QDBusConnection& bus, const QDBusMessage& message, const QString& refusal) {
    if (isOwnUser(bus, message)) {
        return true;
    }
    message.setDelayedReply(true);
    bus.send(message.createErrorReply(QDBusError::AccessDenied, refusal));
    return false;
}

QCoro::Task<bool> isOwnUser(QDBusConnection bus, QString sender) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixUser"));
    call << sender;
    QDBusPendingReply<uint> uid = bus.asyncCall(call);
    co_await uid;
    co_return uid.isValid() && uid.value() == ::getuid();
}

} // namespace albrisa
