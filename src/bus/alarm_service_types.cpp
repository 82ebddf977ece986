/*
 * Registers the nested list type with Qt's meta-type system, without which QtDBus cannot marshal
 * it, and builds property reads that the caller sends itself.
 */
#include "bus/alarm_service_types.h"

#include <QDBusMetaType>

namespace albrisa {

void registerAlarmServiceTypes() {
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

QDBusMessage servicePropertyCall(const QString& interface, const QString& property) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        alarm_service::busName, alarm_service::objectPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << interface << property;
    return get;
}

} // namespace albrisa
