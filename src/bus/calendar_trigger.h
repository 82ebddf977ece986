#pragma once

#include <array>
#include <optional>
#include <utility>

namespace albrisa {

// A notification request's calendar trigger, as both ends of the notification centre hold it:
// local-time components that an instant must match. Absent components above the most specific
// given one match any value; those below it take their smallest value (month and day 1, hour,
// minute and second 0).
struct CalendarTrigger {
    std::optional<int> year;    // 1970 to 9999
    std::optional<int> month;   // 1 to 12
    std::optional<int> day;     // 1 to 31
    std::optional<int> weekday; // 1 = Sunday ... 7 = Saturday
    std::optional<int> hour;    // 0 to 23
    std::optional<int> minute;  // 0 to 59
    std::optional<int> second;  // 0 to 59
    bool repeats = false;       // fires at every match, not only the first

    friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
};

// The trigger's components by their keys in the trigger's dictionary on the bus ("repeats" is
// the one more key).
inline constexpr std::array<std::pair<const char*, std::optional<int> CalendarTrigger::*>, 7>
    calendarTriggerFields{{
        {"year", &CalendarTrigger::year},
        {"month", &CalendarTrigger::month},
        {"day", &CalendarTrigger::day},
        {"weekday", &CalendarTrigger::weekday},
        {"hour", &CalendarTrigger::hour},
        {"minute", &CalendarTrigger::minute},
        {"second", &CalendarTrigger::second},
    }};

} // namespace albrisa
