#pragma once

#include <QString>

// The controller's texts: the notices it shows on the home screen. The screens' own texts
// are in screens/screen_texts.h.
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
