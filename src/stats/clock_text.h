#pragma once

#include "model/calendar.h"

#include <string>

namespace albrisa {

// A minute of day as the locale writes a short time ("7:05"), rounded to the nearest minute.
// Values outside one day, such as unfolded trend points, show their clock time: -10 is 23:50.
// Empty for a value that is not a number.
std::string clockText(double minute, const Calendar& calendar);

} // namespace albrisa
