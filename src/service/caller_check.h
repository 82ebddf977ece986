#pragma once

class QDBusConnection;
class QDBusContext;
class QDBusMessage;

namespace albrisa {

// Whether the D-Bus caller of the current call runs as this process's Unix user. When not, the
// call has been answered with AccessDenied.
bool acceptCaller(const QDBusContext& context);
// The same for a call received as `message` on `bus`; a refused call's message is marked as
// answered.
bool acceptCaller(const QDBusConnection& bus, const QDBusMessage& message);

} // namespace albrisa
