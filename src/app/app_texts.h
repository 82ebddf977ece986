/*
 * Supplies the Spanish wording of the app as shared string constants, and as small functions where
 * a value goes into the sentence. The functions only join text: labels, weekdays and times arrive
 * already formatted, and the caller decides which wording fits the current state. Durations and
 * limits named in the sentences are plain text, so they change only by editing them here. Nested
 * namespaces keep the texts of one screen or section together, and both general and nested ones
 * may mention the same limit.
 */
#pragma once

#include <QString>

// Every text of the app that a user may read, in one place.
namespace albrisa::texts {

// The flag picks the settings page named: true gives "Alarmas", false "Notificaciones". The full
// stop is added after the choice, so both forms end alike.
inline QString noPermission(bool usesAlarmService) {
    return QStringLiteral("Sin permiso para crear alarmas. Actívalo en ") +
           (usesAlarmService ? QStringLiteral("Ajustes > Albrisa > Alarmas")
                             : QStringLiteral("Ajustes > Albrisa > Notificaciones")) +
           QStringLiteral(".");
}

// The description follows a colon and nothing is added after it, so it should start in lower case
// and bring its own full stop, as alarmServiceUnreachable does.
inline QString alarmsUnreadable(const QString& description) {
    return QStringLiteral("No se pudieron leer las alarmas: ") + description;
}

inline const QString alarmLimitReached =
    QStringLiteral("El sistema no permite programar más alarmas por ahora.");

// The description follows the same form as in alarmsUnreadable.
inline QString scheduleFailed(const QString& description) {
    return QStringLiteral("No se pudo programar la alarma: ") + description;
}

// The one-minute delay is part of the wording, as it is in home::testButton; a different delay
// means editing both.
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
    // Both labels carry their own unit: "1 minuto" and "2 dígitos" give "1 minuto de cálculo
    // mental, operaciones de 2 dígitos."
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
// The 5 seconds are fixed text, so they have to match what a skip really costs.
inline const QString skip = QStringLiteral("Saltar (−5 s)");
inline const QString backspaceKey = QStringLiteral("⌫");
inline const QString okKey = QStringLiteral("OK");
// The backspace key's name for screen readers.
inline const QString backspaceName = QStringLiteral("Borrar");
// Why the display is kept awake, where the desktop shows it.
inline const QString keepAwakeReason = QStringLiteral("Reto de Albrisa en curso");

// Each arg() fills the lowest marker still left, so the order of the calls matters: tally(12, 3)
// gives "Aciertos 12 · Errores 3".
inline QString tally(int solved, int mistakes) {
    return QStringLiteral("Aciertos %1 · Errores %2").arg(solved).arg(mistakes);
}

inline const QString wakeDoneTitle = QStringLiteral("¡Buenos días!");
inline const QString dismissDoneTitle = QStringLiteral("Alarma desactivada");
inline const QString unlockDoneTitle = QStringLiteral("Ajustes desbloqueados");

// Takes the counts in the same order as tally: 20 and 2 give "Resolviste 20 operaciones con 2
// errores."
inline QString wakeDoneMessage(int solved, int mistakes) {
    return QStringLiteral("Alarma apagada. Resolviste %1 operaciones con %2 errores.")
        .arg(solved)
        .arg(mistakes);
}

// The sentence supplies "el" and "a las", so the weekday comes as a bare name, in the form
// pickers::weekdayNames holds, and the time as bare digits.
inline QString dismissDoneMessage(const QString& weekday, const QString& time) {
    return QStringLiteral("Ya no sonará el ") + weekday + QStringLiteral(" a las ") + time +
           QStringLiteral(". Las siguientes alarmas sonarán como siempre.");
}

// The 5 minutes are also promised in home::alarmFooterWhileOff, while home::lockOnFootnote says
// just "unos minutos"; a new length means editing the two that give the number.
inline const QString unlockDoneMessage =
    QStringLiteral("Tienes 5 minutos para cambiar o desactivar la alarma.");
inline const QString done = QStringLiteral("Listo");

} // namespace challenge

// The home screen.
namespace home {

inline const QString title = QStringLiteral("Albrisa");
inline const QString noticeTitle = QStringLiteral("Albrisa");
inline const QString noticeOk = QStringLiteral("OK");

inline const QString permissionDenied =
    QStringLiteral("Albrisa no tiene permiso para programar alarmas.");
inline const QString openSettings = QStringLiteral("Abrir Ajustes");
inline const QString permissionNeededForAlarms =
    QStringLiteral("Albrisa necesita permiso para crear alarmas que suenen aunque el teléfono "
                   "esté en silencio o en modo No molestar.");
// Unlike permissionNeededForAlarms, this promises sound but not that the alarm gets through silent
// mode or No molestar.
inline const QString permissionNeededForNotifications =
    QStringLiteral("En esta versión del sistema las alarmas son notificaciones: Albrisa necesita "
                   "permiso para enviarlas con sonido.");
inline const QString allowAlarms = QStringLiteral("Permitir alarmas");

inline const QString alarmHeader = QStringLiteral("Alarma");
inline const QString alarmFooterWhileOn = QStringLiteral(
    "Mientras esté activada, para cambiarla o apagarla tienes que completar el reto mental.");
inline const QString alarmFooterWhileOff =
    QStringLiteral("Al activarla tendrás 5 minutos para ajustarla; después queda bloqueada y "
                   "cambiarla o apagarla requiere el reto mental.");
inline const QString alarmSwitch = QStringLiteral("Alarma activada");
inline const QString sameTimeEveryDay = QStringLiteral("Misma hora todos los días");
inline const QString commonTime = QStringLiteral("Hora");

inline const QString overrideSwitch = QStringLiteral("Cambiar siguiente alarma");
// Names no day or time, so it fits when there is no next alarm to describe; overrideBeforeChange
// needs both.
inline const QString overrideWithoutAlarm =
    QStringLiteral("Cambia la hora solo de la próxima alarma.");
// `day` is the weekday and day of the month: "lunes 2".
inline QString overrideBeforeChange(const QString& day, const QString& time) {
    // For "lunes 2" and "6:45" this reads "La próxima suena el lunes 2 a las 6:45. Cambia la hora
    // solo esa vez."
    return QStringLiteral("La próxima suena el ") + day + QStringLiteral(" a las ") + time +
           QStringLiteral(". Cambia la hora solo esa vez.");
}
// `day` has the same form as in overrideBeforeChange, without an article, because "El" is already
// there.
inline QString overrideChanged(const QString& day) {
    return QStringLiteral("El ") + day +
           QStringLiteral(" suena solo a esta hora; los demás días siguen igual.");
}
// "del" already contains the article, so passing "el lunes 2" would double it.
inline QString overrideTimeTitle(const QString& day) {
    return QStringLiteral("Hora del ") + day;
}

inline const QString lockSwitch = QStringLiteral("Bloquear cambios");
inline const QString lockOnFootnote =
    QStringLiteral("Unos minutos después de activar la alarma se bloquea: cambiarla o apagarla "
                   "requiere el reto mental.");
// The counterpart of lockOnFootnote for when locking is off; the two state opposite rules, so the
// caller must pick by the switch's value.
inline const QString lockOffFootnote =
    QStringLiteral("La alarma nunca se bloquea: puedes cambiarla o apagarla cuando quieras sin "
                   "hacer el reto.");
inline const QString ringingLock =
    QStringLiteral("La alarma está sonando: no se puede cambiar hasta que completes el reto.");
// The label ends the sentence here but opens it in challenge::subtitle; one that starts with a
// digit, such as "1 minuto", reads well in both places.
inline QString unlock(const QString& durationLabel) {
    return QStringLiteral("Desbloquear con el reto de ") + durationLabel;
}
inline QString unlockedUntil(const QString& time) {
    return QStringLiteral("Desbloqueada hasta las ") + time;
}

inline const QString nextHeader = QStringLiteral("Próxima alarma");
// The catalogue's size decides the second sentence; one sound or none cannot change daily.
inline QString nextFooter(int soundCount) {
    // This sentence is there for every count, and its 3 hours are fixed text that must agree with
    // when dismissing is allowed.
    QString footer =
        QStringLiteral("Desde 3 horas antes puedes desactivarla resolviendo el mismo reto que "
                       "harías al sonar; solo se desactiva esa vez.");
    // A count of zero matches neither branch and leaves the first sentence alone.
    if (soundCount == 1) {
        footer += QStringLiteral(" Hay 1 sonido y suena todos los días.");
    } else if (soundCount > 1) {
        // With 7 sounds this adds " Hay 7 sonidos y cada día suena uno distinto…". The leading
        // space separates the sentences, and the promise of no repeats holds only if the choice of
        // sounds keeps it.
        footer += QStringLiteral(" Hay %1 sonidos y cada día suena uno distinto; no se repite "
                                 "ninguno hasta haberlos usado todos.")
                      .arg(soundCount);
    }
    return footer;
}
inline const QString noNextAlarm = QStringLiteral("No hay ninguna alarma programada.");
inline const QString rings = QStringLiteral("Suena");
inline const QString remaining = QStringLiteral("Falta");
inline const QString daySound = QStringLiteral("Sonido de ese día");
inline const QString listen = QStringLiteral("Escuchar");
inline const QString stopListening = QStringLiteral("Detener");
inline QString dismiss(const QString& durationLabel) {
    return QStringLiteral("Desactivarla con el reto de ") + durationLabel;
}
inline const QString dismissed = QStringLiteral("Desactivada");

inline const QString testButton = QStringLiteral("Probar: sonará en 1 minuto");
inline const QString testScheduled = QStringLiteral("Prueba programada");
inline const QString testFooter =
    QStringLiteral("La prueba funciona igual que la alarma real: no se puede posponer y vuelve a "
                   "sonar hasta que completes el reto.");

} // namespace home

// The alarm section's pickers.
namespace pickers {

// Indexed by weekday number, 1 = Sunday ... 7 = Saturday; 0 is unused.
inline const QString weekdayNames[8] = {QString(),
                                        QStringLiteral("domingo"),
                                        QStringLiteral("lunes"),
                                        QStringLiteral("martes"),
                                        QStringLiteral("miércoles"),
                                        QStringLiteral("jueves"),
                                        QStringLiteral("viernes"),
                                        QStringLiteral("sábado")};
// Uses the same index as weekdayNames, so 2 is "L" for lunes. Entries 3 and 4 are both "M": a
// letter does not identify a day, so keep the index.
inline const QString weekdayLetters[8] = {
    QString(),           QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("M"),
    QStringLiteral("M"), QStringLiteral("J"), QStringLiteral("V"), QStringLiteral("S")};

inline const QString difficultyTitle = QStringLiteral("Dificultad del reto");
// `digits` is the difficulty's operand size, 1 to 3.
inline QString difficultyFootnote(int digits) {
    // Only 1 and 3 are tested, so 2 and any unexpected value get the two-digit examples.
    const QString examples = digits == 1   ? QStringLiteral("7 + 8, 6 × 9, 8 × 7 − 4 × 6")
                             : digits == 3 ? QStringLiteral("347 + 285, 6 × 135, 7 × 124 − 358")
                                           : QStringLiteral("47 + 38, 6 × 23, 7 × 13 − 25");
    return QStringLiteral("Operaciones como ") + examples;
}

inline const QString durationTitle = QStringLiteral("Duración del reto");
// States the same rule as challenge::subtitle, that time runs only while answers are right; keep
// the two in step.
inline const QString durationFootnote =
    QStringLiteral("Tiempo respondiendo bien: el reloj solo corre mientras aciertas.");

} // namespace pickers

} // namespace albrisa::texts
