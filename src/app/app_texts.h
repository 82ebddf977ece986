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

// The challenge screen.
namespace challenge {

inline const QString wakeTitle = QStringLiteral("Reto para apagar la alarma");
inline const QString dismissTitle = QStringLiteral("Reto para desactivar la alarma");
inline const QString unlockTitle = QStringLiteral("Reto para desbloquear");

// "1 minuto de cálculo mental, operaciones de 2 dígitos. El tiempo solo corre mientras …"
inline QString subtitle(const QString& durationLabel, const QString& digitsLabel) {
    return durationLabel + QStringLiteral(" de cálculo mental, operaciones de ") + digitsLabel +
           QStringLiteral(". El tiempo solo corre mientras respondes bien.");
}

inline const QString cancel = QStringLiteral("Cancelar");
inline const QString seconds = QStringLiteral("segundos");
inline const QString paused = QStringLiteral("en pausa");
inline const QString firstAnswer = QStringLiteral("Responde la primera operación para empezar.");
inline const QString keepGoing = QStringLiteral("¡Sigue así!");
inline const QString answerToResume =
    QStringLiteral("En pausa: responde para que el tiempo siga corriendo.");
inline const QString restarted = QStringLiteral("Saliste de la app: el reto empezó de nuevo.");
inline const QString skip = QStringLiteral("Saltar (−5 s)");
inline const QString backspaceKey = QStringLiteral("⌫");
inline const QString okKey = QStringLiteral("OK");

inline QString tally(int solved, int mistakes) {
    return QStringLiteral("Aciertos %1 · Errores %2").arg(solved).arg(mistakes);
}

inline const QString wakeDoneTitle = QStringLiteral("¡Buenos días!");
inline const QString dismissDoneTitle = QStringLiteral("Alarma desactivada");
inline const QString unlockDoneTitle = QStringLiteral("Ajustes desbloqueados");

inline QString wakeDoneMessage(int solved, int mistakes) {
    return QStringLiteral("Alarma apagada. Resolviste %1 operaciones con %2 errores.")
        .arg(solved)
        .arg(mistakes);
}

inline QString dismissDoneMessage(const QString& weekday, const QString& time) {
    return QStringLiteral("Ya no sonará el ") + weekday + QStringLiteral(" a las ") + time +
           QStringLiteral(". Las siguientes alarmas sonarán como siempre.");
}

inline const QString unlockDoneMessage =
    QStringLiteral("Tienes 5 minutos para cambiar o desactivar la alarma.");
inline const QString done = QStringLiteral("Listo");

} // namespace challenge

} // namespace albrisa::texts
