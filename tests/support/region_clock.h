#pragma once

#include <string>

namespace albrisa::test {

// What a region's own data on this machine says of its clock: whether it counts twelve hours,
// and the day periods it writes. Read from ICU, so a test holds whichever ICU release the
// machine has (ICU 76 moved es_MX to a 12-hour clock).
struct RegionClock {
    bool twelveHour = false;
    std::string am;
    std::string pm;
};
RegionClock regionClock(const char* locale);

// An empty string when `text` shows `hour`:`minute` as `locale` writes a clock time: its digits
// (the hour with or without a leading zero), on the region's 12- or 24-hour clock, and the day
// period exactly when the region writes one; otherwise what is wrong. A negative `minute` stands
// for the hour alone.
std::string clockMismatch(const std::string& text, int hour, int minute, const char* locale);

} // namespace albrisa::test
