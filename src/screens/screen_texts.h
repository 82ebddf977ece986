/*
 * Keeps the Spanish wording of the screens as constants and as small functions that put labels,
 * times and counts into a sentence. The functions do no formatting beyond plain numbers:
 * durations, days and times arrive as finished text and are inserted unchanged. Some pieces are
 * made to be joined, so a leading or trailing space, a capital or a full stop in them matters. The
 * arrays are read by position without a bounds check, and those describing the same choice share
 * one order. Several rules of the app, such as minutes and penalties, are written out in the
 * sentences and do not follow the code when it changes.
 */
#pragma once

#include <QString>

// Every text the screens show, in one place; the controller's notices are in
// controller/controller_texts.h.
namespace albrisa::texts {

// The challenge screen.
namespace challenge {

// One title for each purpose of the challenge: stopping a ringing alarm, skipping one in advance,
// opening the settings. The done titles below exist for the same three purposes, so a new purpose
// needs both.
inline const QString wakeTitle = QStringLiteral("Reto para apagar la alarma");
inline const QString dismissTitle = QStringLiteral("Reto para desactivar la alarma");
inline const QString unlockTitle = QStringLiteral("Reto para desbloquear");

// "1 minuto de cálculo mental, operaciones de 2 dígitos. El tiempo solo corre mientras …"
inline QString subtitle(const QString& durationLabel, const QString& digitsLabel) {
    // The duration opens the sentence and both labels carry their own unit: "1 minuto" and "2
    // dígitos" are expected, not 1 and 2.
    return durationLabel + QStringLiteral(" de cálculo mental, operaciones de ") + digitsLabel +
           QStringLiteral(". El tiempo solo corre mientras respondes bien.");
}

inline const QString cancel = QStringLiteral("Cancelar");
inline const QString seconds = QStringLiteral("segundos");
inline const QString paused = QStringLiteral("en pausa");
// The wording tells the user that the time has not started yet, so it fits only before the first
// answer; answerToResume is for a clock that ran and then stopped.
inline const QString firstAnswer = QStringLiteral("Responde la primera operación para empezar.");
inline const QString keepGoing = QStringLiteral("¡Sigue así!");
inline const QString answerToResume =
    QStringLiteral("En pausa: responde para que el tiempo siga corriendo.");
inline const QString restarted = QStringLiteral("Saliste de la app: el reto empezó de nuevo.");
// The cost is part of the label and has to equal what the challenge takes off. The help text gives
// the same 5 seconds as the price of an error. The sign is a real minus, not a hyphen.
inline const QString skip = QStringLiteral("Saltar (−5 s)");
// A bare symbol, which is why the key has a spoken name of its own below.
inline const QString backspaceKey = QStringLiteral("⌫");
inline const QString okKey = QStringLiteral("OK");
// The backspace key's name for screen readers.
inline const QString backspaceName = QStringLiteral("Borrar");
// Why the display is kept awake, where the desktop shows it.
inline const QString keepAwakeReason = QStringLiteral("Reto de Albrisa en curso");

inline QString tally(int solved, int mistakes) {
    // The first arg fills %1 and the second fills %2, so the order of the calls decides which
    // count goes where: tally(12, 1) gives "Aciertos 12 · Errores 1".
    return QStringLiteral("Aciertos %1 · Errores %2").arg(solved).arg(mistakes);
}

inline const QString wakeDoneTitle = QStringLiteral("¡Buenos días!");
inline const QString dismissDoneTitle = QStringLiteral("Alarma desactivada");
inline const QString unlockDoneTitle = QStringLiteral("Ajustes desbloqueados");

inline QString wakeDoneMessage(int solved, int mistakes) {
    // The same two counts as in tally, in the same order: solved first, then mistakes.
    return QStringLiteral("Alarma apagada. Resolviste %1 operaciones con %2 errores.")
        .arg(solved)
        .arg(mistakes);
}

inline QString dismissDoneMessage(const QString& weekday, const QString& time) {
    // The text supplies the article, so the weekday comes without one and in lower case: "lunes"
    // and "7:00" give "Ya no sonará el lunes a las 7:00."
    return QStringLiteral("Ya no sonará el ") + weekday + QStringLiteral(" a las ") + time +
           QStringLiteral(". Las siguientes alarmas sonarán como siempre.");
}

// The 5 minutes are fixed words, here and in alarmFooterWhileOff. A change to how long the
// settings stay open must be made in both.
inline const QString unlockDoneMessage =
    QStringLiteral("Tienes 5 minutos para cambiar o desactivar la alarma.");
inline const QString done = QStringLiteral("Listo");

} // namespace challenge

// The home screen.
namespace home {

// The same word as noticeTitle, but a separate constant: changing the screen's title leaves the
// alert's as it is.
inline const QString title = QStringLiteral("Albrisa");
inline const QString noticeTitle = QStringLiteral("Albrisa");
inline const QString noticeOk = QStringLiteral("OK");

inline const QString permissionDenied =
    QStringLiteral("Albrisa no tiene permiso para programar alarmas.");
inline const QString openSettings = QStringLiteral("Abrir Ajustes");
// Promises sound even in silent mode, which holds only where the system has real alarms. With
// notifications the next text must be used instead, because volumeNotificationWarning says a
// silenced phone only vibrates.
inline const QString permissionNeededForAlarms =
    QStringLiteral("Albrisa necesita permiso para crear alarmas que suenen aunque el teléfono "
                   "esté en silencio o en modo No molestar.");
inline const QString permissionNeededForNotifications =
    QStringLiteral("En esta versión del sistema las alarmas son notificaciones: Albrisa necesita "
                   "permiso para enviarlas con sonido.");
inline const QString allowAlarms = QStringLiteral("Permitir alarmas");

inline const QString alarmHeader = QStringLiteral("Alarma");
// Also the first sentence of lockedExplanation, so it has to stay a complete sentence that ends
// with a full stop and no space.
inline const QString alarmFooterWhileOn = QStringLiteral(
    "Mientras esté activada, para cambiarla o apagarla tienes que completar el reto mental.");
// States the 5 minutes as a number, unlike lockOnFootnote, which says only "unos minutos" and
// stays true if the period changes.
inline const QString alarmFooterWhileOff =
    QStringLiteral("Al activarla tendrás 5 minutos para ajustarla; después queda bloqueada y "
                   "cambiarla o apagarla requiere el reto mental.");
inline const QString alarmSwitch = QStringLiteral("Alarma activada");
inline const QString sameTimeEveryDay = QStringLiteral("Misma hora todos los días");
inline const QString commonTime = QStringLiteral("Hora");

inline const QString overrideSwitch = QStringLiteral("Cambiar siguiente alarma");
inline const QString overrideWithoutAlarm =
    QStringLiteral("Cambia la hora solo de la próxima alarma.");
// `day` is the weekday and day of the month: "lunes 2".
inline QString overrideBeforeChange(const QString& day, const QString& time) {
    // "lunes 2" and "7:00" give "La próxima suena el lunes 2 a las 7:00. Cambia la hora solo esa
    // vez."
    return QStringLiteral("La próxima suena el ") + day + QStringLiteral(" a las ") + time +
           QStringLiteral(". Cambia la hora solo esa vez.");
}
inline QString overrideChanged(const QString& day) {
    // Gives no time of its own: "esta hora" means the one chosen on the screen, so the sentence
    // makes sense only next to the one-off time picker.
    return QStringLiteral("El ") + day +
           QStringLiteral(" suena solo a esta hora; los demás días siguen igual.");
}
inline QString overrideTimeTitle(const QString& day) {
    // "del" already contains the article, so the day must not bring one: "lunes 2" gives "Hora del
    // lunes 2".
    return QStringLiteral("Hora del ") + day;
}

inline const QString lockSwitch = QStringLiteral("Bloquear cambios");
inline const QString lockOnFootnote =
    QStringLiteral("Unos minutos después de activar la alarma se bloquea: cambiarla o apagarla "
                   "requiere el reto mental.");
// The counterpart of lockOnFootnote for when the lock switch is off; the two say opposite things,
// so the shown one must follow the switch.
inline const QString lockOffFootnote =
    QStringLiteral("La alarma nunca se bloquea: puedes cambiarla o apagarla cuando quieras sin "
                   "hacer el reto.");
// Offers no unlocking, since during a ring the only way on is to complete the challenge. That is
// why it is separate from the locked texts.
inline const QString ringingLock =
    QStringLiteral("La alarma está sonando: no se puede cambiar hasta que completes el reto.");
inline QString unlock(const QString& durationLabel) {
    // The finished label, for example "Desbloquear con el reto de 1 minuto", is also what
    // lockedExplanation expects to quote.
    return QStringLiteral("Desbloquear con el reto de ") + durationLabel;
}
// Said when a locked control is pressed: why it does not answer, and how to unlock it.
inline QString lockedExplanation(const QString& unlockLabel) {
    // The space before "Pulsa" separates the two sentences. Pass the exact label of the unlock
    // button, as unlock() builds it, or the user is told to press something that is not on the
    // screen.
    return alarmFooterWhileOn + QStringLiteral(" Pulsa «") + unlockLabel + QStringLiteral("».");
}
inline QString unlockedUntil(const QString& time) {
    // Only a time of day goes in, with no date; "7:05" gives "Desbloqueada hasta las 7:05".
    return QStringLiteral("Desbloqueada hasta las ") + time;
}

inline const QString nextHeader = QStringLiteral("Próxima alarma");
// The catalogue's size decides the second sentence; one sound or none cannot change daily.
inline QString nextFooter(int soundCount) {
    // This sentence is present for every count. Its 3 hours are repeated in helpItems and must
    // match the moment from which the alarm can be dismissed in advance.
    QString footer =
        QStringLiteral("Desde 3 horas antes puedes desactivarla resolviendo el mismo reto que "
                       "harías al sonar; solo se desactiva esa vez.");
    // With one sound the promise of a different one each day would be false, so it gets its own
    // singular sentence. Zero passes both conditions and leaves the footer with its first sentence
    // alone.
    if (soundCount == 1) {
        footer += QStringLiteral(" Hay 1 sonido y suena todos los días.");
    } else if (soundCount > 1) {
        // Starts with a space because it is appended straight after a full stop. The arg call
        // works on this piece only, before it joins the footer: 12 gives " Hay 12 sonidos y cada
        // día suena uno distinto…". The wording also promises that no sound repeats until all were
        // used, so the way sounds are chosen must keep to that.
        footer += QStringLiteral(" Hay %1 sonidos y cada día suena uno distinto; no se repite "
                                 "ninguno hasta haberlos usado todos.")
                      .arg(soundCount);
    }
    // The result has no trailing space, whichever branch ran.
    return footer;
}
inline const QString noNextAlarm = QStringLiteral("No hay ninguna alarma programada.");
inline const QString rings = QStringLiteral("Suena");
inline const QString remaining = QStringLiteral("Falta");
inline const QString daySound = QStringLiteral("Sonido de ese día");
// Two faces of one button: this label while the preview is silent, stopListening while it plays.
inline const QString listen = QStringLiteral("Escuchar");
inline const QString stopListening = QStringLiteral("Detener");
inline QString dismiss(const QString& durationLabel) {
    // Takes the same kind of duration label as unlock(): "1 minuto" gives "Desactivarla con el
    // reto de 1 minuto".
    return QStringLiteral("Desactivarla con el reto de ") + durationLabel;
}
inline const QString dismissed = QStringLiteral("Desactivada");

// The one-minute delay is part of the label and must agree with when the test is really scheduled.
// volumeFooter refers to this button by its first word, «Probar», so renaming it affects that text
// too.
inline const QString testButton = QStringLiteral("Probar: sonará en 1 minuto");
inline const QString testScheduled = QStringLiteral("Prueba programada");
inline const QString testFooter =
    QStringLiteral("La prueba funciona igual que la alarma real: no se puede posponer y vuelve a "
                   "sonar hasta que completes el reto.");

} // namespace home

// The alarm section's pickers.
namespace pickers {

// A control that does not answer now (locked, or while the alarm rings), as a screen reader says.
inline const QString unavailable = QStringLiteral("No disponible");

// The time wheels' names, as a screen reader reads them.
inline const QString hoursWheel = QStringLiteral("Horas");
inline const QString minutesWheel = QStringLiteral("Minutos");
inline const QString periodWheel = QStringLiteral("Parte del día");

// Indexed by weekday number, 1 = Sunday ... 7 = Saturday; 0 is unused.
inline const QString weekdayNames[8] = {QString(),
                                        QStringLiteral("domingo"),
                                        QStringLiteral("lunes"),
                                        QStringLiteral("martes"),
                                        QStringLiteral("miércoles"),
                                        QStringLiteral("jueves"),
                                        QStringLiteral("viernes"),
                                        QStringLiteral("sábado")};

// A weekday's name as a title: "Lunes".
inline QString weekdayTitle(int weekday) {
    // The number is used as an index unchecked, so it must be 0 to 7; anything else reads outside
    // the array.
    const QString& name = weekdayNames[weekday];
    // Zero yields the empty name, which is returned as it is, because first(1) and sliced(1) need
    // at least one character. For 2, "lunes" is split into "l" and "unes" and becomes "Lunes".
    return name.isEmpty() ? name : name.first(1).toUpper() + name.sliced(1);
}
// Same index as weekdayNames. Tuesday and Wednesday share "M", so a letter cannot identify a day;
// keep the number for that, and use the full name where the day is read aloud.
inline const QString weekdayLetters[8] = {
    QString(),           QStringLiteral("D"), QStringLiteral("L"), QStringLiteral("M"),
    QStringLiteral("M"), QStringLiteral("J"), QStringLiteral("V"), QStringLiteral("S")};

inline const QString difficultyTitle = QStringLiteral("Dificultad del reto");
// `digits` is the difficulty's operand size, 1 to 3.
inline QString difficultyFootnote(int digits) {
    // Only 1 and 3 are tested, so 2 and also any number outside the range get the two-digit
    // examples. The samples should look like what the challenge really asks at that size.
    const QString examples = digits == 1   ? QStringLiteral("7 + 8, 6 × 9, 8 × 7 − 4 × 6")
                             : digits == 3 ? QStringLiteral("347 + 285, 6 × 135, 7 × 124 − 358")
                                           : QStringLiteral("47 + 38, 6 × 23, 7 × 13 − 25");
    // For 1 this gives "Operaciones como 7 + 8, 6 × 9, 8 × 7 − 4 × 6", with no full stop.
    return QStringLiteral("Operaciones como ") + examples;
}

inline const QString durationTitle = QStringLiteral("Duración del reto");
// Explains why a challenge can last longer than the chosen duration: pauses do not count towards
// it.
inline const QString durationFootnote =
    QStringLiteral("Tiempo respondiendo bien: el reloj solo corre mientras aciertas.");

} // namespace pickers

// The home screen's information sections, below the test section.
namespace info {

inline const QString volumeHeader = QStringLiteral("Volumen de la alarma");
// The limits of 15 s, and 25 s with 3 digits, appear again in helpItems. Both texts must agree
// with the silence the challenge really allows before the alarm returns.
inline const QString volumeFooter = QStringLiteral(
    "Compruébalo con «Probar» y el teléfono bloqueado. Dentro de la app, si durante el reto te "
    "quedas 15 s sin acertar (25 s con 3 dígitos), la alarma vuelve a sonar a todo volumen en la "
    "bocina del teléfono aunque lo hayas bajado (con audífonos, al volumen que tengas).");
// Only with the notifications backend, in orange.
inline const QString volumeNotificationWarning = QStringLiteral(
    "En este sistema la alarma es una notificación: con el teléfono en silencio solo vibra. "
    "Déjalo con sonido por la noche y, si usas No molestar, permite en él las notificaciones "
    "urgentes de Albrisa.");
// Speaks of the locked phone, where the system's volume decides; volumeFooter covers the other
// case, with the app open, where the alarm returns at full volume.
inline const QString volumeLocked = QStringLiteral(
    "Con el teléfono bloqueado la alarma suena al volumen del sistema, y ninguna app puede "
    "subirlo. Si lo bajas con los botones, la alarma puede sonar muy quedito o solo vibrar.");
// Ends with a colon because it introduces the bulleted steps that follow; shown without them it
// would lead nowhere.
inline const QString volumeSettings = QStringLiteral("En Configuración › Sonido:");
inline const QString volumeNotMuted =
    QStringLiteral("• Comprueba que la salida no esté silenciada.");
inline const QString volumeMaximum = QStringLiteral("• Sube al máximo el volumen de la salida.");
// Only on platform versions after 26.
inline const QString volumeAlarmsOwnVolume =
    QStringLiteral("• Si las alarmas tienen su propio volumen, súbelo también al máximo.");

inline const QString signatureHeader = QStringLiteral("Firma de la app");
// The 7 days hold for a free account only, as the sentence says; the actual expiry belongs beside
// signatureExpires.
inline const QString signatureFooter =
    QStringLiteral("Con una cuenta gratuita la firma dura 7 días.");
inline const QString signatureExpires = QStringLiteral("Vence");
inline const QString signatureWarning =
    QStringLiteral("Refresca o reinstala la app antes de que venza: si vence no abrirá y no "
                   "podrás completar el reto.");

inline const QString statistics = QStringLiteral("Estadísticas");
// The average is of when the alarm was turned off, not of when it rang, and covers 7 days whatever
// period the statistics screen is set to.
inline const QString statisticsFooter =
    QStringLiteral("Hora promedio a la que apagaste la alarma en los últimos 7 días.");

inline const QString lastWakesHeader = QStringLiteral("Últimos despertares");
// Carries its own space and dot, so it is added directly to the end of a row's title.
inline const QString testSuffix = QStringLiteral(" · prueba");
// "1 minuto", "0 minutos", "2 minutos".
inline QString minutes(int count) {
    // Only exactly 1 is singular; zero takes the plural, as Spanish does. QString::number adds no
    // thousands separator, so 1000 gives "1000 minutos".
    return count == 1 ? QStringLiteral("1 minuto")
                      : QString::number(count) + QStringLiteral(" minutos");
}
// "Apagada 2 minutos después · 12 aciertos, 1 errores"
inline QString wakeDetail(const QString& timeTaken, int solved, int mistakes) {
    // The time taken must already include its unit, as minutes() returns it; a bare number would
    // read "Apagada 2 después".
    return QStringLiteral("Apagada ") + timeTaken + QStringLiteral(" después · ") +
           QString::number(solved) + QStringLiteral(" aciertos, ") + QString::number(mistakes) +
           QStringLiteral(" errores");
}

inline const QString helpTitle = QStringLiteral("Cómo funciona");
// Each entry brings its own bullet, so the view must not add another. The size is fixed at 8: when
// adding or removing an entry, change it too, since a missing one would leave an empty line. The
// entries repeat figures and names used elsewhere, such as the 3 hours, the 5-second penalty and
// «Cambiar siguiente alarma», which is the text of overrideSwitch.
inline const QString helpItems[8] = {
    QStringLiteral("• Cada día suena un sonido distinto para que no te acostumbres."),
    QStringLiteral("• No existe posponer. Si la detienes desde la pantalla bloqueada o con los "
                   "botones, vuelve a sonar cada minuto y luego más espaciado durante una hora."),
    QStringLiteral("• Para apagarla de verdad abre Albrisa (botón «Resolver reto») y haz el reto "
                   "de cálculo mental. El tiempo solo avanza mientras respondes bien y cada error "
                   "resta 5 segundos."),
    QStringLiteral("• Eliges la dificultad del reto (operaciones con números de 1, 2 o 3 dígitos) "
                   "y cuánto dura: de 15 segundos a 10 minutos."),
    QStringLiteral("• Con «Cambiar siguiente alarma» eliges otra hora solo para la próxima "
                   "alarma; ese día suena solo a esa hora y los demás días siguen igual."),
    QStringLiteral("• Desde 3 horas antes de que suene puedes desactivar esa alarma haciendo el "
                   "mismo reto desde la app. Solo se salta esa vez; las siguientes suenan como "
                   "siempre."),
    QStringLiteral("• Si durante el reto te quedas 15 s sin acertar (25 s con 3 dígitos), la "
                   "alarma vuelve a sonar dentro de la app hasta tu siguiente respuesta correcta, "
                   "a todo volumen en la bocina del teléfono aunque lo hayas bajado."),
    QStringLiteral("• Si sales de la app durante el reto, empieza de nuevo; si la cierras, la "
                   "alarma vuelve a sonar en poco más de un minuto."),
};
// This and helpNotifications are alternatives outside helpItems, because which one is true depends
// on how the alarms are delivered. Showing both would contradict itself about silent mode.
inline const QString helpAlarmService = QStringLiteral(
    "• Las alarmas viven en el servicio de alarmas del sistema: suenan aunque cierres la app, "
    "reinicies el teléfono o esté en silencio o en No molestar.");
inline const QString helpNotifications = QStringLiteral(
    "• Las alarmas viven en el sistema como notificaciones urgentes: suenan aunque cierres la "
    "app o reinicies el teléfono, pero no con el teléfono en silencio. Si deslizas la "
    "notificación para quitarla, vuelve a sonar.");

inline const QString build = QStringLiteral("Build");
// Takes the place of the build's value when there is none to show.
inline const QString unknownBuild = QStringLiteral("desconocido");

} // namespace info

// The statistics screen and its trend charts.
namespace stats {

inline const QString title = QStringLiteral("Estadísticas");

inline const QString metricTitle = QStringLiteral("Estadística");
// The position is the choice: 0 is the summary, 1 the charts. Reordering these labels without the
// code that reads the index would swap the views' names.
inline const QString metricLabels[2] = {QStringLiteral("Resumen"), QStringLiteral("Gráficas")};
inline const QString groupingTitle = QStringLiteral("Por");
// 0 is by weekday, 1 the whole week taken together.
inline const QString groupingLabels[2] = {QStringLiteral("Día de la semana"),
                                          QStringLiteral("Toda la semana")};
inline const QString periodTitle = QStringLiteral("Contando");
// always, year, month, week.
inline const QString periodLabels[4] = {QStringLiteral("Siempre"), QStringLiteral("1 año"),
                                        QStringLiteral("1 mes"), QStringLiteral("1 semana")};

// The title is the same for every period; the reason comes from emptyDescriptions, picked by the
// period. Its first entry is the one that means there has never been a wake, rather than none
// recently.
inline const QString emptyTitle = QStringLiteral("Sin despertares");
// always, year, month, week.
inline const QString emptyDescriptions[4] = {
    QStringLiteral("Todavía no has apagado ninguna alarma con el reto. Las pruebas no cuentan."),
    QStringLiteral("No apagaste ninguna alarma en el último año."),
    QStringLiteral("No apagaste ninguna alarma en el último mes."),
    QStringLiteral("No apagaste ninguna alarma en los últimos 7 días."),
};
// always, year, month, week.
inline const QString periodPhrases[4] = {
    QStringLiteral("desde el primer despertar registrado"), QStringLiteral("en el último año"),
    QStringLiteral("en el último mes"), QStringLiteral("en los últimos 7 días")};
inline QString countFooter(const QString& periodPhrase) {
    // The phrase lands in the middle of the sentence, so the entries of periodPhrases start in
    // lower case and have no full stop. For the month it reads "Cuenta las alarmas que apagaste
    // con el reto en el último mes. Las pruebas no cuentan."
    return QStringLiteral("Cuenta las alarmas que apagaste con el reto ") + periodPhrase +
           QStringLiteral(". Las pruebas no cuentan.");
}

// alarmTime, offTime, timeToOff.
inline const QString measureTitles[3] = {QStringLiteral("Hora en que sonó"),
                                         QStringLiteral("Hora en que la apagaste"),
                                         QStringLiteral("Tiempo en apagarla")};
// Shares the order of measureTitles, as do the short labels and phrases below; a new measure needs
// an entry at the same position in all four. The third one counts from the first ring, so later
// repeats do not restart it.
inline const QString measureDescriptions[3] = {
    QStringLiteral("La primera vez que sonó la alarma, sin contar cuando vuelve a sonar."),
    QStringLiteral("Cuando completaste el reto y la alarma se apagó."),
    QStringLiteral("Desde que sonó por primera vez hasta que completaste el reto.")};
inline const QString measureShortLabels[3] = {QStringLiteral("Sonó"), QStringLiteral("Apagada"),
                                              QStringLiteral("Tardaste")};
// Lower case and without a full stop, so that they can continue one of percentileShares: "La mitad
// de los días" and "la apagaste a esta hora o antes".
inline const QString measurePhrases[3] = {QStringLiteral("sonó a esta hora o antes"),
                                          QStringLiteral("la apagaste a esta hora o antes"),
                                          QStringLiteral("tardaste este tiempo o menos")};

inline const QString wakes = QStringLiteral("Despertares");
inline const QString onAverage = QStringLiteral("en promedio");
// p10, p50, p90.
inline const QString percentileTitles[3] = {QStringLiteral("Percentil 10"),
                                            QStringLiteral("Percentil 50 (mediana)"),
                                            QStringLiteral("Percentil 90")};
// Same order as percentileTitles: percentile 10 goes with 1 day in 10, 50 with half the days, 90
// with 9 in 10.
inline const QString percentileShares[3] = {QStringLiteral("1 de cada 10 días"),
                                            QStringLiteral("La mitad de los días"),
                                            QStringLiteral("9 de cada 10 días")};
inline const QString percentileHelpTitle = QStringLiteral("¿Qué es un percentil?");
// Names both orders, early to late and fast to slow, because the percentiles are shown for times
// of day and for durations alike.
inline const QString percentileHelp = QStringLiteral(
    "Imagina tus despertares en fila, del más temprano al más tarde (o del más rápido al más "
    "lento). El percentil 10 es el que queda a una décima parte de la fila, el 50 justo a la "
    "mitad y el 90 a nueve décimas. A diferencia del promedio, un día raro casi no los mueve.");

inline const QString byWeekdayHeader = QStringLiteral("Promedio por día");
// The trailing space is there because another sentence has to follow; on its own the footer would
// be incomplete.
inline const QString byWeekdayFooterStart =
    QStringLiteral("Toca un día para ver sus percentiles. ");
// "1 despertar", "4 despertares".
inline QString wakeCount(int count) {
    // Zero goes to the plural branch and gives "0 despertares"; only 1 is singular.
    return count == 1 ? QStringLiteral("1 despertar")
                      : QString::number(count) + QStringLiteral(" despertares");
}
inline const QString noData = QStringLiteral("Sin datos");

inline const QString wholeWeekSeries = QStringLiteral("Toda la semana");
inline const QString chartWeekdaysHeader = QStringLiteral("Días en las gráficas");
// Differs from emptyTitle: here wakes may exist on other weekdays, and choosing more days can
// bring them into view.
inline const QString noWakesOnChosenDays =
    QStringLiteral("No hay despertares en los días elegidos.");
// day, week, month.
inline const QString resolutionPhrases[3] = {
    QStringLiteral("Cada punto es un despertar."),
    QStringLiteral("Cada punto es el promedio de una semana."),
    QStringLiteral("Cada punto es el promedio de un mes.")};
// Starts with a space so that it can be added after one of resolutionPhrases, which end with a
// full stop.
inline const QString holdToRead =
    QStringLiteral(" Mantén el dedo sobre una gráfica para ver cada valor.");
// This prefix and the next end with a space, and the value is added directly. "Semana del "
// already has the article, so the date after it must start without one.
inline const QString averagePrefix = QStringLiteral("Promedio ");
inline const QString weekOfPrefix = QStringLiteral("Semana del ");
inline const QString showData = QStringLiteral("Ver datos");
inline QString averageOf(int count) {
    // averageOf(3) gives "promedio de 3": how many wakes a charted average stands for, in lower
    // case so it can follow other text.
    return QStringLiteral("promedio de ") + QString::number(count);
}

} // namespace stats

} // namespace albrisa::texts
