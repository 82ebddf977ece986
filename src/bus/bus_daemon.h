#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <expected>

namespace albrisa {

// A call to the bus itself (org.freedesktop.DBus).
QDBusMessage busDaemonCall(const QString& method);

// Whether a connection owns `name`, asked without waiting; the bus's error when it does not say.
QCoro::Task<std::expected<bool, QString>> nameHasOwner(QDBusConnection bus, QString name);

// Claims `name` for `bus` without queueing for it: false when another connection owns it.
QCoro::Task<std::expected<bool, QString>> requestName(QDBusConnection bus, QString name);

} // namespace albrisa
