/*
 * Converts between the time texts of the command line and the program's own instants and dates.
 * parseTime and parseDate read strictly from left to right through a Cursor, which remembers the
 * first failure, so they can read all the pieces in a row and check once at the end. Cursor judges
 * only the shape of the text; whether a date and time exist is for Calendar to say. In the other
 * direction localTimeText writes an instant with its zone's offset, and shortened keeps quoted
 * input brief in error messages.
 */
#include "albrisactl/time_text.h"

#include "model/calendar.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace albrisa::ctl {

namespace {

// The longest time text read; real ones have fewer than 40 characters.
constexpr std::size_t maximumTimeLength = 64;

// Reads a text from the front, one expected piece at a time. After the first piece that is not
// there it reads nothing more, and ok() stays false.
class Cursor {
public:
    // Keeps a view, not a copy, so the text must outlive the cursor.
    explicit Cursor(std::string_view text) : rest_(text) {}

    bool ok() const { return ok_; }
    bool atEnd() const { return rest_.empty(); }

    // Consumes `c` when it comes next.
    bool skip(char c) {
        // A character that does not match is no failure here: ok_ stays as it was, which is what
        // lets a caller try an optional piece and go on.
        if (!ok_ || rest_.empty() || rest_.front() != c) {
            return false;
        }
        rest_.remove_prefix(1);
        return true;
    }

    // Plain assignment cannot revive a failed cursor, because skip() returns false once ok_ is
    // false.
    void expect(char c) { ok_ = skip(c); }

    // Exactly `count` ASCII digits, as their number.
    int digits(std::size_t count) {
        // Returns 0 on failure so the caller may carry on, but that 0 means nothing until ok() has
        // been checked. The callers ask for at most four digits, so the value stays within 9999.
        if (!ok_ || rest_.size() < count || !allDigits(rest_.substr(0, count))) {
            return fail();
        }
        int value = 0;
        for (const char c : rest_.substr(0, count)) {
            value = value * 10 + (c - '0');
        }
        rest_.remove_prefix(count);
        return value;
    }

    // Seconds written SS or SS.fff, with any number of decimals.
    double seconds() {
        std::size_t length = 2;
        if (!ok_ || rest_.size() < length || !allDigits(rest_.substr(0, length))) {
            return fail();
        }
        if (rest_.size() > length && rest_[length] == '.') {
            // Counts the digits after the point. In "05.25Z" the first non-digit from position 3
            // is at 5, which gives 2 decimals and a length of 5. When the digits run to the end,
            // the search returns npos and min() brings it back to the text's size.
            const std::size_t decimals =
                std::min(rest_.find_first_not_of("0123456789", length + 1), rest_.size()) -
                (length + 1);
            // A point must be followed by a digit, so "05." is refused.
            if (decimals == 0) {
                return fail();
            }
            length += 1 + decimals;
        }
        double value = 0;
        std::from_chars(rest_.data(), rest_.data() + length, value);
        rest_.remove_prefix(length);
        return value;
    }

private:
    static bool allDigits(std::string_view text) {
        // True for an empty text as well, so the callers check the length first.
        return text.find_first_not_of("0123456789") == std::string_view::npos;
    }

    int fail() {
        ok_ = false;
        return 0;
    }

    std::string_view rest_;
    bool ok_ = true;
};

std::string notATime(std::string_view text) {
    return "not a time: " + shortened(text) +
           " (seconds since 2001-01-01 UTC or ISO 8601 with an offset)";
}

} // namespace

std::expected<Timestamp, std::string> parseTime(std::string_view text) {
    // Tested before any parsing, so an overlong text costs nothing more than its shortened copy in
    // the message.
    if (text.size() > maximumTimeLength) {
        return std::unexpected(notATime(text));
    }
    double seconds = 0;
    const char* end = text.data() + text.size();
    // Tried first, and only a number that fills the whole text counts. For "2026-03-04T07:00Z" the
    // number ends after 2026, so reading goes on below; "inf" and "nan" are stopped by isfinite
    // and then fail as ISO text.
    if (auto [ptr, ec] = std::from_chars(text.data(), end, seconds);
        ec == std::errc() && ptr == end && std::isfinite(seconds)) {
        return Timestamp{seconds};
    }

    // YYYY-MM-DDTHH:MM[:SS[.fff]], then Z, ±HH:MM or ±HHMM.
    Cursor cursor(text);
    const int year = cursor.digits(4);
    cursor.expect('-');
    const int month = cursor.digits(2);
    cursor.expect('-');
    const int day = cursor.digits(2);
    cursor.expect('T');
    const int hour = cursor.digits(2);
    cursor.expect(':');
    const int minute = cursor.digits(2);
    // Without a colon the seconds are 0 and the cursor is still good, so "07:00Z" and "07:00:00Z"
    // mean the same.
    const double second = cursor.skip(':') ? cursor.seconds() : 0.0;
    int offsetHours = 0;
    int offsetMinutes = 0;
    int sign = 1;
    // Z, a minus, or else a plus that must be there: a time with no offset fails at expect('+'),
    // since it would not fix one instant.
    if (!cursor.skip('Z')) {
        if (cursor.skip('-')) {
            sign = -1;
        } else {
            cursor.expect('+');
        }
        offsetHours = cursor.digits(2);
        // The result is ignored on purpose: the colon may be missing, so "+05:30" and "+0530" both
        // work.
        cursor.skip(':');
        offsetMinutes = cursor.digits(2);
    }
    // The one check for all the pieces above. It must come before the values are used, as a failed
    // piece reads as 0; atEnd() refuses trailing text.
    if (!cursor.ok() || !cursor.atEnd()) {
        return std::unexpected(notATime(text));
    }
    // Two digits could say up to 99, so the range is checked here, allowing offsets up to 23:59.
    if (offsetHours > 23 || offsetMinutes > 59) {
        return std::unexpected("not a valid offset: " + shortened(text));
    }
    // Reads the written clock time as if it were UTC; the offset is taken off afterwards.
    const auto utc = Calendar::fixed("UTC").makeInstant(year, month, day, hour, minute, second);
    if (!utc) {
        return std::unexpected("not a valid date and time: " + shortened(text));
    }
    // A positive offset means local time is ahead of UTC, so it is subtracted: 12:00+02:00 becomes
    // 10:00 UTC. With -05:00 the sign makes it an addition, and 12:00 becomes 17:00 UTC.
    return *utc - sign * (offsetHours * 3600.0 + offsetMinutes * 60.0);
}

// Accepts anything of the right shape, even 2026-13-45, so the caller must still check that the
// day exists. Both zeros are needed in 2026-03-04; "2026-3-4" is refused.
std::optional<Date> parseDate(std::string_view text) {
    Cursor cursor(text);
    Date date;
    date.year = cursor.digits(4);
    cursor.expect('-');
    date.month = cursor.digits(2);
    cursor.expect('-');
    date.day = cursor.digits(2);
    if (!cursor.ok() || !cursor.atEnd()) {
        return std::nullopt;
    }
    return date;
}

// Up to 40 bytes come back unchanged; a text of 41 becomes its first 40 and three dots.
std::string shortened(std::string_view text) {
    constexpr std::size_t shown = 40;
    if (text.size() <= shown) {
        return std::string(text);
    }
    return std::string(text.substr(0, shown)) + "...";
}

std::string localTimeText(Timestamp instant, const Calendar& calendar) {
    const DateComponents c = calendar.components(instant);
    // The offset in whole minutes, with its sign kept apart from its size. An offset of -1800
    // seconds is -30 minutes; dividing that by 60 gives 0 hours, which would lose the minus, so it
    // is printed from the sign and the magnitude as -00:30.
    const long offset = std::lround(calendar.utcOffset(instant) / 60);
    const long magnitude = offset < 0 ? -offset : offset;
    std::array<char, 48> buffer{};
    // The cast drops a fraction of a second instead of rounding, so 59.9 is shown as 59 and not as
    // 60.
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  c.year, c.month, c.day, c.hour, c.minute, static_cast<int>(c.second),
                  offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return buffer.data();
}

} // namespace albrisa::ctl
