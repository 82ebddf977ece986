#pragma once

#include <QCoroTask>

class QDBusConnection;
class QDBusContext;
class QDBusMessage;
class QString;

namespace albrisa {

// Whether a bus call may go on: it comes from this process's own Unix user, or not over the bus
// at all. A call from another user is answered with AccessDenied and `refusal`.
bool acceptCaller(const QDBusContext& context, const QString& refusal);
// The same for a call that an adaptor handles by hand (its reply delayed).
bool acceptCaller(const QDBusConnection& bus, const QDBusMessage& message, const QString& refusal);

// Whether the bus connection `sender` belongs to this process's own Unix user, asked without
// waiting; false when the bus does not say.
QCoro::Task<bool> isOwnUser(QDBusConnection bus, QString sender);

} // namespace albrisa
