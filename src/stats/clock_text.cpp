#include "stats/clock_text.h"

#include <cmath>

namespace albrisa {

namespace {
constexpr long long minutesPerDay = 1440;
} // namespace

std::string clockText(double minute, const Calendar& calendar) {
    if (!std::isfinite(minute)) {
        return {};
    }
    // Halves away from zero; the remainder of a whole number of minutes is exact.
    double folded = std::fmod(std::round(minute), double(minutesPerDay));
    if (folded < 0) {
        folded += double(minutesPerDay);
    }
    const int whole = int(folded);
    // Any day serves: only the hour and minute are shown.
    const auto instant = calendar.makeInstant(2001, 1, 1, whole / 60, whole % 60);
    return calendar.shortTime(instant.value_or(Timestamp{}));
}

} // namespace albrisa
