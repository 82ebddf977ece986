#pragma once

#include "model/timestamp.h"
#include "model/weekday.h"
#include "stats/wake_measure.h"

namespace albrisa {

// One completed, non-test wake as the statistics see it.
struct WakeSample {
    Timestamp day;           // start of the local day of the occurrence
    Weekday weekday = 1;     // of the occurrence
    double alarmMinute = 0;  // minute of day of the first ring, seconds included
    double offMinute = 0;    // minute of day of completion, seconds included
    double minutesToOff = 0; // minutes from the first ring to completion, never negative

    double value(WakeMeasure measure) const {
        switch (measure) {
        case WakeMeasure::alarmTime:
            return alarmMinute;
        case WakeMeasure::offTime:
            return offMinute;
        case WakeMeasure::timeToOff:
            return minutesToOff;
        }
        return 0;
    }

    friend bool operator==(const WakeSample&, const WakeSample&) = default;
};

} // namespace albrisa
