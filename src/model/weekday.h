#pragma once

namespace albrisa {

// Gregorian weekday numbering: 1 = Sunday, 2 = Monday, ..., 7 = Saturday.
using Weekday = int;

inline constexpr Weekday firstWeekdayNumber = 1;
inline constexpr Weekday lastWeekdayNumber = 7;

inline constexpr bool isValidWeekday(int value) {
    return value >= firstWeekdayNumber && value <= lastWeekdayNumber;
}

} // namespace albrisa
