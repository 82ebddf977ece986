#pragma once

#include "model/challenge_settings.h"
#include "model/timestamp.h"
#include "model/weekday.h"

#include <map>
#include <optional>
#include <set>

namespace albrisa {

struct AlarmTime {
    int hour = 0;   // 0 to 23
    int minute = 0; // 0 to 59

    friend bool operator==(const AlarmTime&, const AlarmTime&) = default;
    friend auto operator<=>(const AlarmTime&, const AlarmTime&) = default;
};

// The user's settings.
struct AlarmSettings {
    bool isEnabled = false;
    int hour = 7;   // common time, 0 to 23
    int minute = 0; // common time, 0 to 59
    std::set<Weekday> weekdays{1, 2, 3, 4, 5, 6, 7};
    bool sameTimeEveryDay = true;
    std::map<Weekday, AlarmTime> dayTimes; // used when sameTimeEveryDay is false
    bool locksSettings = true;
    std::optional<Timestamp> dayOverride; // one-off time replacing the main alarm of its day
    ChallengeDifficulty difficulty = ChallengeDifficulty::twoDigits;
    ChallengeDuration challengeDuration = ChallengeDuration::oneMinute;

    // The time the given weekday rings at: its own entry when times differ per day, else the
    // common time.
    AlarmTime time(Weekday weekday) const;
    // Each chosen weekday with its time.
    std::map<Weekday, AlarmTime> weekdayTimes() const;

    friend bool operator==(const AlarmSettings&, const AlarmSettings&) = default;
};

} // namespace albrisa
