/*
 * Builds a trend point's text key from its weekday and bucket date.
 */
#include "stats/wake_point.h"

#include <charconv>

namespace albrisa {

std::string WakePoint::identity() const {
    char text[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so different dates keep different keys.
    const auto end = std::to_chars(text, text + sizeof text, date.seconds).ptr;
    return std::to_string(weekday.value_or(0)) + "-" + std::string(text, end);
}

} // namespace albrisa
