/*
 * Registers a list of string-keyed maps for Qt's D-Bus marshalling.
 */
#include "alarm_service_types.h"

#include <QDBusMetaType>

namespace albrisa {

void registerAlarmServiceTypes() {
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

} // namespace albrisa
