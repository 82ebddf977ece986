/*
 * Works out, without state of its own, when an alarm rings and stops, from two of its fields:
 * `next`, the coming instant, and `alertingSince`, set only while it rings. An alarm passes from
 * resumed() to isDue(), then to ringing() or, when isTooLate(), to being told as missed, and from
 * hasRungOut() to afterRing(). Each changing function takes the alarm by value and returns the new
 * one, so the caller must keep the result.
 */
#include "alarmd/alarms/alarm_timing.h"

#include <algorithm>

namespace albrisa::alarmd::alarm_timing {

std::optional<Timestamp> nextWeeklyInstant(const WeeklySchedule& schedule, Timestamp after,
                                           const Calendar& calendar) {
    return calendar.nextMatch(after, schedule.weekday, schedule.hour, schedule.minute);
}

std::optional<ServiceAlarm> resumed(ServiceAlarm alarm, Timestamp now, const Calendar& calendar) {
    if (alarm.alertingSince) {
        if (hasRungOut(alarm, now)) {
            return afterRing(std::move(alarm), now, calendar);
        }
        if (*alarm.alertingSince > now) {
            alarm.alertingSince = now; // the clock went back while the service was down
        }
        if (const auto* weekly = std::get_if<WeeklySchedule>(&alarm.schedule);
            weekly && !alarm.next) {
            // Counted from the ring's start, not from `now`; afterRing() moves it on if it has
            // passed by the time the ring ends.
            alarm.next = nextWeeklyInstant(*weekly, *alarm.alertingSince, calendar);
        }
        return alarm;
    }
    if (const auto* fixed = std::get_if<FixedSchedule>(&alarm.schedule)) {
        alarm.next = fixed->at;
        return alarm;
    }
    // A passed instant is left alone so that isDue() still finds it; one still ahead is worked out
    // again, so the current calendar decides it.
    if (!alarm.next || *alarm.next > now) {
        alarm.next = nextWeeklyInstant(std::get<WeeklySchedule>(alarm.schedule), now, calendar);
    }
    return alarm;
}

bool isDue(const ServiceAlarm& alarm, Timestamp now) {
    // A ringing alarm is not due, even when its weekly `next` passes meanwhile.
    return !alarm.isAlerting() && alarm.next && *alarm.next <= now;
}

bool isTooLate(const ServiceAlarm& alarm, Timestamp now) {
    return isDue(alarm, now) && *alarm.next <= now - alarm_rules::lateWindow;
}

ServiceAlarm ringing(ServiceAlarm alarm, Timestamp now, const Calendar& calendar) {
    alarm.alertingSince = now;
    if (const auto* weekly = std::get_if<WeeklySchedule>(&alarm.schedule)) {
        alarm.next = nextWeeklyInstant(*weekly, now, calendar);
    } else {
        alarm.next = std::nullopt;
    }
    return alarm;
}

std::optional<ServiceAlarm> afterRing(ServiceAlarm alarm, Timestamp now, const Calendar& calendar) {
    const auto* weekly = std::get_if<WeeklySchedule>(&alarm.schedule);
    if (!weekly) {
        return std::nullopt;
    }
    alarm.alertingSince = std::nullopt;
    // The instant that ringing() set is kept while it is still ahead.
    if (!alarm.next || *alarm.next <= now) {
        alarm.next = nextWeeklyInstant(*weekly, now, calendar);
    }
    return alarm;
}

bool hasRungOut(const ServiceAlarm& alarm, Timestamp now) {
    // Inclusive, to agree with nextEvent(): a timer that fires exactly at the end finds the ring
    // over.
    return alarm.alertingSince && now - *alarm.alertingSince >= alarm_rules::alertDuration;
}

ServiceAlarm recomputed(ServiceAlarm alarm, Timestamp now, const Calendar& calendar) {
    // Without this, a ring begun at 08:00 with the clock set back to 07:00 would last an hour
    // longer.
    if (alarm.alertingSince && *alarm.alertingSince > now) {
        alarm.alertingSince = now;
    }
    if (const auto* weekly = std::get_if<WeeklySchedule>(&alarm.schedule)) {
        alarm.next = nextWeeklyInstant(*weekly, now, calendar);
    }
    return alarm;
}

std::optional<Timestamp> nextEvent(std::span<const ServiceAlarm> alarms) {
    std::optional<Timestamp> earliest;
    const auto consider = [&](Timestamp instant) {
        if (!earliest || instant < *earliest) {
            earliest = instant;
        }
    };
    for (const ServiceAlarm& alarm : alarms) {
        if (alarm.alertingSince) {
            // While it rings, only the end of the ring counts; the weekly `next` waits, as in
            // isDue().
            consider(*alarm.alertingSince + alarm_rules::alertDuration);
        } else if (alarm.next) {
            consider(*alarm.next);
        }
    }
    return earliest;
}

} // namespace albrisa::alarmd::alarm_timing
