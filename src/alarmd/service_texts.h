/*
 * Holds the Spanish wording of the alarm service as constants, with the helpers that turn it into
 * QString. The constants are views of string literals, so they last as long as the program and can
 * be used for plain C++ strings as well as for Qt. text() converts one of them, and
 * storeFailureText() builds a longer message from a "could not save" sentence and the cause found
 * in a store's failure.
 */
#pragma once

#include "alarmd/store/sqlite_database.h"

#include <QString>

#include <string_view>

// Every text of the alarm service that a user may read.
namespace albrisa::alarmd::service_texts {

// The titles tell three rings apart: a wake-up call, an alarm that is still ringing, and a test.
inline constexpr std::string_view alertTitleMain = "¡Despierta! Haz el reto";
inline constexpr std::string_view alertTitleRetry = "Sigue sonando: haz el reto";
inline constexpr std::string_view alertTitleTest = "Prueba de Albrisa";
inline constexpr std::string_view stopButton = "Detener";
inline constexpr std::string_view challengeButton = "Resolver reto";
// Says that the alarm is turned off by opening the app and solving the mental arithmetic
// challenge. The titles and challengeButton use the same word, "reto", so a new word for it has to
// go into all of them.
inline constexpr std::string_view alertBody =
    "Para apagarla, abre Albrisa y haz el reto de cálculo mental.";
inline constexpr std::string_view missedAlarmTitle = "Alarma perdida";
// %1: the wall time it was due at ("7:00").
inline constexpr std::string_view missedAlarmBody =
    "La alarma de las %1 no sonó: el dispositivo estaba apagado o la alarma no se pudo activar";

// A question, the reason for it and its two answers. The button labels do not mention alarms, so
// they also fit the notification question further down.
inline constexpr std::string_view permissionQuestion = "¿Permitir que Albrisa programe alarmas?";
inline constexpr std::string_view permissionBody =
    "Albrisa necesita permiso para que sus alarmas suenen aunque la app esté cerrada.";
inline constexpr std::string_view allowButton = "Permitir";
inline constexpr std::string_view denyButton = "No permitir";

// Refusals that name the value at fault, each a whole sentence that can be shown without adding to
// it.
inline constexpr std::string_view invalidId = "El identificador de la alarma no es válido.";
inline constexpr std::string_view invalidKind = "El tipo de alarma no es válido.";
inline constexpr std::string_view invalidWeekday = "El día de la semana no es válido.";
inline constexpr std::string_view invalidTime = "La hora de la alarma no es válida.";
inline constexpr std::string_view invalidInstant = "El momento de la alarma no es válido.";
// Unlike invalidInstant, this is for a moment that is understood but already in the past.
inline constexpr std::string_view instantPassed = "La hora de la alarma ya pasó.";
inline constexpr std::string_view invalidSound = "El nombre del sonido no es válido.";
// invalidSound speaks of a malformed name, this one of a sound that is not available.
inline constexpr std::string_view unknownSound = "Ese sonido no está disponible.";
inline constexpr std::string_view invalidAuthorization = "El estado del permiso no es válido.";
inline constexpr std::string_view limitReached =
    "Albrisa ya tiene todas las alarmas que el sistema permite.";
inline constexpr std::string_view notAuthorized =
    "Albrisa no tiene permiso para programar alarmas.";
inline constexpr std::string_view otherUser = "Solo el propio usuario puede usar sus alarmas.";
// The first half of a message for storeFailureText(), which may add one of the two storage
// sentences below as the reason.
inline constexpr std::string_view storeFailed = "No se pudo guardar la alarma.";
inline constexpr std::string_view storageFull = "El almacenamiento del teléfono está lleno.";
inline constexpr std::string_view storageReadOnly =
    "El almacenamiento del teléfono no admite cambios (solo lectura).";

// Notifications have a permission of their own, apart from the one for alarms, and so their own
// question and refusal texts.
inline constexpr std::string_view notificationPermissionQuestion =
    "¿Permitir que Albrisa te envíe notificaciones?";
inline constexpr std::string_view notificationPermissionBody =
    "Albrisa quiere enviarte notificaciones con sonido para avisarte de tus alarmas.";
inline constexpr std::string_view invalidRequestId =
    "El identificador de la notificación no es válido.";
inline constexpr std::string_view invalidContent = "El contenido de la notificación no es válido.";
inline constexpr std::string_view invalidInterruptionLevel =
    "El nivel de interrupción de la notificación no es válido.";
// The range is spelled out in the text and matches the one noted at
// NotificationContent::relevanceScore; a change to one needs the other.
inline constexpr std::string_view invalidRelevance =
    "La relevancia de la notificación debe estar entre 0 y 1.";
inline constexpr std::string_view invalidTrigger = "El momento de la notificación no es válido.";
inline constexpr std::string_view invalidCategory = "La categoría de notificación no es válida.";
inline constexpr std::string_view invalidAction =
    "Una acción de la categoría de notificación no es válida.";
inline constexpr std::string_view invalidAuthorizationOption =
    "Una opción del permiso de notificaciones no es válida.";
inline constexpr std::string_view notificationsNotAuthorized =
    "Albrisa no tiene permiso para enviar notificaciones.";
// The notification counterpart of storeFailed, also worded so that a reason can follow it.
inline constexpr std::string_view notificationStoreFailed = "No se pudo guardar la notificación.";
inline constexpr std::string_view requestLimitReached =
    "Albrisa ya tiene todas las notificaciones programadas que el sistema permite.";
// About the size of the request as a whole, so it names no single field.
inline constexpr std::string_view argumentTooLarge =
    "La solicitud es más grande de lo que el sistema permite.";
inline constexpr std::string_view categoryLimitReached =
    "Albrisa ya tiene todas las categorías de notificación que el sistema permite.";

} // namespace albrisa::alarmd::service_texts

namespace albrisa::alarmd {

// A text of the service's, or any UTF-8 text, as Qt takes it.
inline QString text(std::string_view value) {
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// `failed` ("No se pudo guardar…") and, when the store's failure says why, the reason.
inline QString storeFailureText(std::string_view failed, std::string_view failure) {
    // `failure` is only classified and never shown: the user reads Spanish sentences, not the
    // store's own message. A cause without a sentence here leaves just `failed`.
    switch (sqlite::causeOf(failure)) {
    case sqlite::Cause::diskFull:
        // Both parts end in their own full stop, so one space joins them: "No se pudo guardar la
        // alarma. El almacenamiento del teléfono está lleno."
        return text(failed) + u' ' + text(service_texts::storageFull);
    case sqlite::Cause::readOnly:
        return text(failed) + u' ' + text(service_texts::storageReadOnly);
    default:
        return text(failed);
    }
}

} // namespace albrisa::alarmd
