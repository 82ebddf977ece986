#pragma once

#include <array>
#include <string_view>

namespace albrisa {

// What the statistics measure of a wake.
enum class WakeMeasure : int {
    alarmTime = 0, // time of day of the first ring
    offTime = 1,   // time of day the challenge was completed
    timeToOff = 2, // minutes from the first ring to completion
};

inline constexpr std::array<WakeMeasure, 3> allWakeMeasures{
    WakeMeasure::alarmTime, WakeMeasure::offTime, WakeMeasure::timeToOff};

// Clock measures are minutes after local midnight, circular with a period of one day.
constexpr bool isClockMeasure(WakeMeasure measure) {
    return measure != WakeMeasure::timeToOff;
}

// "alarmTime", "offTime", "timeToOff".
constexpr std::string_view measureName(WakeMeasure measure) {
    switch (measure) {
    case WakeMeasure::alarmTime:
        return "alarmTime";
    case WakeMeasure::offTime:
        return "offTime";
    case WakeMeasure::timeToOff:
        return "timeToOff";
    }
    return {};
}

} // namespace albrisa
