#pragma once

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace albrisa {

// The alarm service's names on the session bus.
namespace alarm_service {
inline const QString busName = QStringLiteral("app.albrisa.AlarmService");
inline const QString objectPath = QStringLiteral("/app/albrisa/AlarmService");
inline const QString settingsPath = QStringLiteral("/app/albrisa/SystemSettings");
} // namespace alarm_service

// The alarm list's D-Bus type (aa{sv}), registered once per process before any call.
void registerAlarmServiceTypes();

// A call of org.freedesktop.DBus.Properties.Get for one property of one of the service's
// interfaces; the reply holds a QDBusVariant.
QDBusMessage servicePropertyCall(const QString& interface, const QString& property);

} // namespace albrisa
