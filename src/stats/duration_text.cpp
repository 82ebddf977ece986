/*
 * Turns minutes into a short text by rounding once to whole seconds, then picking the units by
 * size: seconds, minutes with seconds, whole minutes, or hours with minutes.
 */
#include "stats/duration_text.h"

#include <algorithm>
#include <cmath>

namespace albrisa {

namespace {
// Longer durations are shown as this many minutes; far beyond any wake.
constexpr double longestMinutes = 1e12;
} // namespace

std::string durationText(double minutes) {
    const double clamped = minutes > 0 ? std::min(minutes, longestMinutes) : 0; // NaN too
    const long long seconds = std::llround(clamped * 60);
    if (seconds == 0) {
        return "0 min";
    }
    if (seconds < 60) {
        return std::to_string(seconds) + " s";
    }
    if (seconds < 600) {
        const long long rest = seconds % 60;
        const std::string whole = std::to_string(seconds / 60) + " min";
        return rest == 0 ? whole : whole + " " + std::to_string(rest) + " s";
    }
    // Rounded before the hour test, so 3599 s becomes 60 minutes and reads "1 h" rather than "60
    // min".
    const long long wholeMinutes = std::llround(double(seconds) / 60);
    if (wholeMinutes < 60) {
        return std::to_string(wholeMinutes) + " min";
    }
    const long long rest = wholeMinutes % 60;
    const std::string hours = std::to_string(wholeMinutes / 60) + " h";
    return rest == 0 ? hours : hours + " " + std::to_string(rest) + " min";
}

} // namespace albrisa
