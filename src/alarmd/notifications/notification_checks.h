#pragma once

#include "alarmd/notifications/service_notification.h"
#include "sound/sound_library.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <expected>
#include <string>
#include <vector>

namespace albrisa::alarmd {

// Checks of what a client of the notification centre sends, from the D-Bus dictionaries. A
// failure carries the Spanish text a user can read.
namespace notification_checks {

// Why input was refused: its text, and whether it was past a size limit (every text, list and
// dictionary has one) rather than malformed.
struct Refusal {
    std::string text;
    bool tooLarge = false;
};

// Identifiers (a request's, a category's, an action's) have at most this many characters.
inline constexpr qsizetype idLength = 200;
// Titles and bodies have at most this many characters.
inline constexpr qsizetype textLength = 4096;
// A list of identifiers in one call has at most this many.
inline constexpr qsizetype maximumIds = 16384;
// A list of options has at most this many.
inline constexpr qsizetype maximumOptions = 8;
// A category has at most this many actions.
inline constexpr qsizetype maximumActions = 16;

// A list of ids a caller may send at once: at most maximumIds of at most idLength characters.
std::expected<void, Refusal> checkedIdList(const QStringList& ids);
// Any text of 1 to 200 characters.
std::expected<QString, Refusal> checkedRequestId(const QString& id);
// Each field typed as the interface says; absent fields take their defaults.
std::expected<NotificationContent, Refusal> checkedContent(const QVariantMap& content,
                                                           const SoundLibrary& sounds);
// Components as int within range, at least one of them; repeats as bool; nothing else.
std::expected<CalendarTrigger, Refusal> checkedTrigger(const QVariantMap& trigger);
// At most maximumCategories, unique non-empty ids, known options, at most maximumActions actions
// with an id and a title.
std::expected<std::vector<NotificationCategory>, Refusal>
checkedCategories(const QList<QVariantMap>& categories);
// "alert", "sound" and "badge".
std::expected<void, Refusal> checkedAuthorizationOptions(const QStringList& options);

// The trigger as the interface lists it: its given components and repeats.
QVariantMap triggerMap(const CalendarTrigger& trigger);

} // namespace notification_checks

} // namespace albrisa::alarmd
