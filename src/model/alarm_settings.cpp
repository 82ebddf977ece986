/*
 * Resolves the ring time of weekdays from the common time and the per-day entries.
 */
#include "model/alarm_settings.h"

namespace albrisa {

AlarmTime AlarmSettings::time(Weekday weekday) const {
    if (!sameTimeEveryDay) {
        if (const auto it = dayTimes.find(weekday); it != dayTimes.end()) {
            return it->second;
        }
    }
    // Also reached for a weekday without an entry of its own.
    return AlarmTime{hour, minute};
}

std::map<Weekday, AlarmTime> AlarmSettings::weekdayTimes() const {
    std::map<Weekday, AlarmTime> times;
    for (Weekday weekday : weekdays) {
        times.emplace(weekday, time(weekday));
    }
    return times;
}

} // namespace albrisa
