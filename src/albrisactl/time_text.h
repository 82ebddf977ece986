#pragma once

#include "model/calendar.h"
#include "model/timestamp.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace albrisa::ctl {

// Seconds since 2001-01-01 UTC ("789284700", "-1.5"), or ISO 8601 with an offset
// ("2026-01-05T06:45+01:00", "2026-01-05T05:45:00.5Z"); the failure is a message.
std::expected<Timestamp, std::string> parseTime(std::string_view text);

// A day written YYYY-MM-DD; whether it exists is the calendar's question.
struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
};
std::optional<Date> parseDate(std::string_view text);

// "2026-12-17T06:45:00+01:00": the instant as a clock in the calendar's zone reads it.
std::string localTimeText(Timestamp instant, const Calendar& calendar);

// The start of a text given on the command line, short enough to quote in a message.
std::string shortened(std::string_view text);

} // namespace albrisa::ctl
