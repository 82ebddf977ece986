#pragma once

class QDBusContext;

namespace albrisa {

// Whether the D-Bus caller of the current call runs as this process's Unix user. When not, the
// call has been answered with AccessDenied.
bool acceptCaller(const QDBusContext& context);

} // namespace albrisa
