#pragma once

#include <QString>

// Every text of the app that a user may read, in one place.
namespace albrisa::texts {

inline QString noPermission(bool usesAlarmService) {
    return QStringLiteral("Sin permiso para crear alarmas. Actívalo en ") +
           (usesAlarmService ? QStringLiteral("Ajustes > Albrisa > Alarmas")
                             : QStringLiteral("Ajustes > Albrisa > Notificaciones")) +
           QStringLiteral(".");
}

inline QString alarmsUnreadable(const QString& description) {
    return QStringLiteral("No se pudieron leer las alarmas: ") + description;
}

inline const QString alarmLimitReached =
    QStringLiteral("El sistema no permite programar más alarmas por ahora.");

inline QString scheduleFailed(const QString& description) {
    return QStringLiteral("No se pudo programar la alarma: ") + description;
}

inline const QString testScheduled = QStringLiteral(
    "La prueba sonará en 1 minuto. Bloquea el teléfono para verla como una alarma de verdad.");

// What a failure of the alarm service says when the service itself gave no readable text.
inline const QString alarmServiceUnreachable =
    QStringLiteral("el servicio de alarmas no responde.");

} // namespace albrisa::texts
