#pragma once

#include <string>

namespace albrisa {

// A number of minutes as a short duration: "0 min", "45 s", "3 min 20 s", "10 min", "1 h 5 min",
// "2 h". Seconds are shown only under ten minutes. Negative values count as 0.
std::string durationText(double minutes);

} // namespace albrisa
