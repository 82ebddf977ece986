/*
 * Lets a D-Bus call through only when the caller runs as the same user as this process, and
 * answers others with an access error. When acceptCaller() returns false the error has already
 * been sent.
 */
#include "caller_check.h"

#include "service_texts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>

#include <unistd.h>

namespace albrisa {

namespace {

bool isOwnUser(const QDBusConnection& bus, const QDBusMessage& message) {
    const QDBusReply<uint> uid = bus.interface()->serviceUid(message.service());
    // A failed lookup, for instance when the caller has left the bus, counts as another user.
    return uid.isValid() && uid.value() == ::getuid();
}

QString otherUserText() {
    return QString::fromUtf8(service_texts::otherUser.data(),
                             qsizetype(service_texts::otherUser.size()));
}

} // namespace

bool acceptCaller(const QDBusContext& context) {
    // A direct call from within the process has no bus caller to check.
    if (!context.calledFromDBus()) {
        return true;
    }
    if (isOwnUser(context.connection(), context.message())) {
        return true;
    }
    context.sendErrorReply(QDBusError::AccessDenied, otherUserText());
    return false;
}

bool acceptCaller(const QDBusConnection& bus, const QDBusMessage& message) {
    if (isOwnUser(bus, message)) {
        return true;
    }
    // Keeps Qt from sending its own reply besides the error sent here.
    message.setDelayedReply(true);
    bus.send(message.createErrorReply(QDBusError::AccessDenied, otherUserText()));
    return false;
}

} // namespace albrisa
