/*
 * Builds an alarm from a client's raw arguments, or returns the text for the first check that
 * fails. Both request functions go through id, kind, time and sound in that order, so a request
 * with several mistakes reports the earliest. Nothing is stored here; a fixed alarm leaves with
 * its next instant set, a weekly one without, for the scheduler to compute.
 */
#include "alarmd/alarms/alarm_request.h"

#include "alarmd/service_texts.h"
#include "model/uuid.h"

#include <algorithm>
#include <cmath>

namespace albrisa::alarmd {

namespace {

// Beyond this no alarm is meant: about the year 2127, well inside what the timer can hold.
constexpr double latestInstant = 4.0e9; // seconds since 2001-01-01 UTC

std::unexpected<std::string> refusal(std::string_view text) {
    return std::unexpected(std::string(text));
}

} // namespace

// Parsing and printing again gives both letter cases of a UUID the same text, so later comparisons
// can be exact.
std::expected<std::string, std::string> checkedAlarmId(std::string_view text) {
    const auto uuid = Uuid::parse(text);
    if (!uuid) {
        return refusal(service_texts::invalidId);
    }
    return uuid->toString();
}

std::expected<AlarmKind, std::string> checkedKind(std::string_view tag) {
    const auto kind = kindFromTag(tag);
    if (!kind) {
        return refusal(service_texts::invalidKind);
    }
    return *kind;
}

Checked fixedAlarmRequest(std::string_view id, std::string_view kind, double at,
                          std::string_view sound, Timestamp now, const SoundLibrary& sounds) {
    auto alarmId = checkedAlarmId(id);
    if (!alarmId) {
        return std::unexpected(alarmId.error());
    }
    const auto alarmKind = checkedKind(kind);
    if (!alarmKind) {
        return std::unexpected(alarmKind.error());
    }
    // The finite check is needed beside the range check: a NaN compares false with everything and
    // would pass the second test alone.
    if (!std::isfinite(at) || std::fabs(at) > latestInstant) {
        return refusal(service_texts::invalidInstant);
    }
    // The limit itself is refused. With now at 10000 and a window of 3600, an instant of 6400 has
    // passed while 6401 is accepted.
    if (Timestamp{at} <= now - alarm_rules::lateWindow) {
        return refusal(service_texts::instantPassed);
    }
    auto soundName = checkedSoundName(sound, sounds);
    if (!soundName) {
        return std::unexpected(soundName.error());
    }
    return ServiceAlarm{.id = std::move(*alarmId),
                        .kind = *alarmKind,
                        .schedule = FixedSchedule{Timestamp{at}},
                        .sound = std::move(*soundName),
                        .alertingSince = std::nullopt,
                        .next = Timestamp{at}};
}

Checked weeklyAlarmRequest(std::string_view id, std::string_view kind, int weekday, int hour,
                           int minute, std::string_view sound, const SoundLibrary& sounds) {
    auto alarmId = checkedAlarmId(id);
    if (!alarmId) {
        return std::unexpected(alarmId.error());
    }
    const auto alarmKind = checkedKind(kind);
    if (!alarmKind) {
        return std::unexpected(alarmKind.error());
    }
    if (!isValidWeekday(weekday)) {
        return refusal(service_texts::invalidWeekday);
    }
    // Midnight is hour 0; 24 is refused.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return refusal(service_texts::invalidTime);
    }
    auto soundName = checkedSoundName(sound, sounds);
    if (!soundName) {
        return std::unexpected(soundName.error());
    }
    // The next instant depends on the clock and the calendar, which are not at hand here;
    // AlarmScheduler::schedule() fills it in.
    return ServiceAlarm{.id = std::move(*alarmId),
                        .kind = *alarmKind,
                        .schedule = WeeklySchedule{weekday, hour, minute},
                        .sound = std::move(*soundName),
                        .alertingSince = std::nullopt,
                        .next = std::nullopt};
}

} // namespace albrisa::alarmd
