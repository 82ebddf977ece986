#pragma once

#include "model/calendar.h"

#include <cmath>

namespace albrisa::test {

// The first whole minute of the calendar's local clock at least `lead` seconds after `from`: an
// alarm switched on for it rings soon, and the service hears of it before its instant.
inline Timestamp comingWholeMinute(const Calendar& calendar, Timestamp from, double lead) {
    const double offset = calendar.utcOffset(from);
    return Timestamp{std::ceil((from.seconds + offset + lead) / 60) * 60 - offset};
}

} // namespace albrisa::test
