#pragma once

#include "alarmd/notifications/service_notification.h"
#include "sound/sound_library.h"

#include <QList>
#include <QVariantMap>

#include <expected>
#include <string>
#include <vector>

namespace albrisa::alarmd {

// Checks of what a client of the notification centre sends, from the D-Bus dictionaries. A
// failure carries the Spanish text a user can read.
namespace notification_checks {

// Any text of 1 to 200 characters.
std::expected<QString, std::string> checkedRequestId(const QString& id);
// Each field typed as the interface says; absent fields take their defaults.
std::expected<NotificationContent, std::string> checkedContent(const QVariantMap& content,
                                                               const SoundLibrary& sounds);
// Components as int within range, at least one of them; repeats as bool; nothing else.
std::expected<CalendarTrigger, std::string> checkedTrigger(const QVariantMap& trigger);
// Unique non-empty ids, known options, actions with an id and a title.
std::expected<std::vector<NotificationCategory>, std::string>
checkedCategories(const QList<QVariantMap>& categories);
// "alert", "sound" and "badge".
std::expected<void, std::string> checkedAuthorizationOptions(const QStringList& options);

// The trigger as the interface lists it: its given components and repeats.
QVariantMap triggerMap(const CalendarTrigger& trigger);

} // namespace notification_checks

} // namespace albrisa::alarmd
