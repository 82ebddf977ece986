#pragma once

#include "bus/calendar_trigger.h"
#include "model/calendar.h"

#include <optional>

namespace albrisa::alarmd {

namespace notification_trigger {

// Whether every given component is in its range and at least one is given.
bool isValid(const CalendarTrigger& trigger);

// The earliest instant strictly after `after` whose local components in the calendar's zone
// match the trigger; absent when none does. A wall time that a change to summer time skips
// fires at the first instant after the gap, a repeated one at its first instance.
std::optional<Timestamp> nextFireInstant(const CalendarTrigger& trigger, Timestamp after,
                                         const Calendar& calendar);

} // namespace notification_trigger

} // namespace albrisa::alarmd
