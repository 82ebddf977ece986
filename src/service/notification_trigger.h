#pragma once

#include "model/calendar.h"

#include <optional>

namespace albrisa {

// A calendar trigger of a notification request: local-time components that an instant must
// match. Absent components above the most specific given one match any value; those below it
// take their smallest value (month and day 1, hour, minute and second 0).
struct CalendarTrigger {
    std::optional<int> year;    // 1970-9999
    std::optional<int> month;   // 1-12
    std::optional<int> day;     // 1-31
    std::optional<int> weekday; // 1 = Sunday ... 7 = Saturday
    std::optional<int> hour;    // 0-23
    std::optional<int> minute;  // 0-59
    std::optional<int> second;  // 0-59
    bool repeats = false;

    friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
};

namespace notification_trigger {

// Whether every given component is in its range and at least one is given.
bool isValid(const CalendarTrigger& trigger);

// The earliest instant strictly after `after` whose local components in the calendar's zone
// match the trigger; absent when none does. A wall time that a change to summer time skips
// fires at the first instant after the gap, a repeated one at its first instance.
std::optional<Timestamp> nextFireInstant(const CalendarTrigger& trigger, Timestamp after,
                                         const Calendar& calendar);

} // namespace notification_trigger

} // namespace albrisa
