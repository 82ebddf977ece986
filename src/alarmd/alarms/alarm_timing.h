#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "model/calendar.h"

#include <optional>
#include <span>

namespace albrisa::alarmd {

// When the service's alarms ring and stop ringing. Pure: the instant and the calendar come in.
namespace alarm_timing {

// The weekly alarm's earliest instant strictly after `after`, in the calendar's zone: a wall time
// that a change to summer time skips rings at the first instant after the gap, a repeated one at
// its first instance.
std::optional<Timestamp> nextWeeklyInstant(const WeeklySchedule& schedule, Timestamp after,
                                           const Calendar& calendar);

// The alarm when the service starts at `now`, absent when it is over. A ring goes on from the
// instant it first began, until its longest time. An instant that passed while the service was
// down stays due, so that it rings now, or is told as missed when it is past the late window; a
// weekly alarm without one goes to its next instant.
std::optional<ServiceAlarm> resumed(ServiceAlarm alarm, Timestamp now, const Calendar& calendar);

// Whether a scheduled alarm must start ringing at `now`.
bool isDue(const ServiceAlarm& alarm, Timestamp now);
// A due alarm missed by the late window or more (the service was down, the device asleep, the
// clock set forward) does not ring: it is told as missed, then a fixed one is dropped and a weekly
// one goes to its next instant.
bool isTooLate(const ServiceAlarm& alarm, Timestamp now);

// The alarm ringing from `now`; a weekly one also gets its next instant.
ServiceAlarm ringing(ServiceAlarm alarm, Timestamp now, const Calendar& calendar);
// The alarm after its ring ends at `now`: a fixed one is done (absent), a weekly one waits for
// its next instant.
std::optional<ServiceAlarm> afterRing(ServiceAlarm alarm, Timestamp now, const Calendar& calendar);
// Whether a ringing alarm has rung for its longest time at `now`.
bool hasRungOut(const ServiceAlarm& alarm, Timestamp now);

// The alarm after a new zone or a clock change at `now`: a weekly alarm's next instant comes
// from `now`, and a ring that began "after" `now` (the clock went back) counts from `now`.
ServiceAlarm recomputed(ServiceAlarm alarm, Timestamp now, const Calendar& calendar);

// The earliest instant at which one of the alarms starts or stops ringing.
std::optional<Timestamp> nextEvent(std::span<const ServiceAlarm> alarms);

} // namespace alarm_timing

} // namespace albrisa::alarmd
