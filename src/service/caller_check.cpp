#include "caller_check.h"

#include "service_texts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>

#include <unistd.h>

namespace albrisa {

bool acceptCaller(const QDBusContext& context) {
    if (!context.calledFromDBus()) {
        return true;
    }
    const QDBusReply<uint> uid =
        context.connection().interface()->serviceUid(context.message().service());
    if (uid.isValid() && uid.value() == ::getuid()) {
        return true;
    }
    context.sendErrorReply(QDBusError::AccessDenied,
                           QString::fromUtf8(service_texts::otherUser.data(),
                                             qsizetype(service_texts::otherUser.size())));
    return false;
}

} // namespace albrisa
