/*
 * Answers local-time questions by adding a zone offset, looked up in a sorted list of offset
 * changes, to UTC milliseconds and doing plain day arithmetic on the sum. The constructor reads
 * the changes through ICU and compares the offsets at both ends of the span with the calendar's;
 * if a step fails, the lists end up empty. The public methods try local() first, and the start-of
 * methods then midnight(); when either has no answer, the calendar is asked. Lookups share a
 * remembered span index, which changes even in const methods.
 */
#include "stats/local_time_table.h"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/tzrule.h>
#include <unicode/tztrans.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace albrisa {

namespace {

constexpr double millisPerSecond = 1000.0;
constexpr double millisPerDay = 86400000.0;
constexpr long long julianDayOfUnixEpoch = 2440588;
// Room around the span for week and month starts, and around a midnight for offset changes.
constexpr double tableMargin = 40 * millisPerDay;
constexpr double midnightMargin = 2 * millisPerDay;
// The table keeps to these years: outside them the calendar's Julian dates and the zone data's
// guesses are left to the calendar.
constexpr double earliestMillis = -2208988800000.0; // 1900-01-01 UTC
constexpr double latestMillis = 7258118400000.0;    // 2200-01-01 UTC
// A zone with more changes than this inside the span leaves the table empty, which bounds the
// constructor's loop.
constexpr std::size_t maxTransitions = 4096;

double unixMillis(Timestamp t) {
    return t.toUnix() * millisPerSecond;
}
Timestamp fromUnixMillis(double millis) {
    return Timestamp::fromUnix(millis / millisPerSecond);
}

// Proleptic Gregorian dates and day counts since 1970-01-01 (H. Hinnant's algorithms).
struct CivilDate {
    long long year;
    int month; // 1 to 12
    int day;   // 1 to 31
};

// Years are counted from March, so the leap day comes last and one formula gives the month starts.
// For 1970-01-01 the year becomes 1969: era 4, year of era 369, day of year 306, and 584388 +
// 135080 - 719468 = 0.
long long daysFromCivil(long long year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The reverse of daysFromCivil(). `shifted` counts months from March as 0, so 10 and 11 are
// January and February, which belong to the next civil year.
CivilDate civilFromDays(long long days) {
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long shifted = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * shifted + 2) / 5 + 1);
    const int month = int(shifted < 10 ? shifted + 3 : shifted - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 1 = Sunday ... 7 = Saturday, as the calendar numbers them.
Weekday weekdayOfDay(long long day) {
    const long long julian = day + julianDayOfUnixEpoch;
    // Day 0 gives 2440590 % 7 = 5, a Thursday. Saturday gives 0 and is moved to 7 below.
    const int weekday = int((julian + 2) % 7);
    return weekday < 1 ? weekday + 7 : weekday;
}

} // namespace

LocalTimeTable::LocalTimeTable(const Calendar& calendar, Timestamp from, Timestamp to)
    : calendar_(calendar), firstWeekday_(calendar.firstWeekday()) {
    const double first = std::max(unixMillis(from) - tableMargin, earliestMillis);
    const double last = std::min(unixMillis(to) + tableMargin, latestMillis);
    // The negated test also catches NaN, which std::max and std::min hand on from their first
    // argument, and a span wholly outside the supported years.
    if (!(first <= last)) {
        return;
    }
    const std::string zoneId = calendar.zoneId();
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zoneId.data(), int32_t(zoneId.size())))));
    icu::UnicodeString readId;
    const auto* basic = dynamic_cast<const icu::BasicTimeZone*>(zone.get());
    // ICU returns its "unknown" zone instead of null for a name it does not know, so the ID is
    // compared too. The cast is needed because only BasicTimeZone can list transitions.
    if (basic == nullptr || zone->getID(readId) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) {
        return;
    }
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(first, false, raw, dst, status);
    if (U_FAILURE(status)) {
        return;
    }
    // The offset in force at `first` opens the list, so there is one more offset than there are
    // transitions.
    std::vector<int> offsets{raw + dst};
    std::vector<double> transitions;
    icu::TimeZoneTransition transition;
    double after = first;
    // With `false` a transition exactly at `after` is not returned again, so each turn moves
    // forward.
    while (basic->getNextTransition(after, false, transition) && transition.getTime() <= last) {
        if (transitions.size() == maxTransitions) {
            return;
        }
        after = transition.getTime();
        transitions.push_back(after);
        offsets.push_back(transition.getTo()->getRawOffset() + transition.getTo()->getDSTSavings());
    }
    // Stored before the check below, because offsetMillis() reads these members.
    transitions_ = std::move(transitions);
    offsets_ = std::move(offsets);
    firstMillis_ = first;
    lastMillis_ = last;
    // A zone read again by its name that disagrees with the calendar's is not used.
    for (const double at : {first, last}) {
        const double calendarOffset = calendar.utcOffset(fromUnixMillis(at)) * millisPerSecond;
        if (offsetMillis(at) != std::lround(calendarOffset)) {
            transitions_.clear();
            offsets_.clear();
            return;
        }
    }
}

std::optional<int> LocalTimeTable::offsetMillis(double millis) const {
    // The empty test must come first: lastSpan_ can still hold an old index after the constructor
    // has cleared the lists. NaN fails the negated range test and gives nothing.
    if (offsets_.empty() || !(millis >= firstMillis_ && millis <= lastMillis_)) {
        return std::nullopt;
    }
    // Span i runs from transitions_[i - 1] up to transitions_[i].
    const std::size_t last = lastSpan_;
    // The remembered span is tried before searching. The first span has no lower transition and
    // the last no upper one, hence the two index tests.
    if ((last == 0 || transitions_[last - 1] <= millis) &&
        (last == transitions_.size() || millis < transitions_[last])) {
        return offsets_[last];
    }
    // Finds the first transition after `millis`, so an instant exactly on a transition takes the
    // new offset: with transitions at 100 and 200, 100 gives index 1.
    const auto after = std::upper_bound(transitions_.begin(), transitions_.end(), millis);
    lastSpan_ = std::size_t(after - transitions_.begin());
    return offsets_[lastSpan_];
}

std::optional<LocalTimeTable::LocalTime> LocalTimeTable::local(Timestamp instant) const {
    const double millis = unixMillis(instant);
    const auto offset = offsetMillis(millis);
    if (!offset) {
        return std::nullopt;
    }
    // The calendar's own arithmetic: floor to the day, truncate below the millisecond.
    const double localMillis = millis + *offset;
    // Floor keeps instants before 1970 right: a local time of -1 ms is day -1 with 86399999 ms in
    // the day.
    const double day = std::floor(localMillis / millisPerDay);
    return LocalTime{(long long)day, int(localMillis - day * millisPerDay)};
}

std::optional<Timestamp> LocalTimeTable::midnight(long long day, Timestamp near) const {
    const double wall = double(day) * millisPerDay;
    const auto nearOffset = offsetMillis(unixMillis(near));
    if (!nearOffset) {
        return std::nullopt;
    }
    // The offset at `near` only gives a first guess. It is looked up again there, since the start
    // of a week or month may lie under a different offset.
    const auto offset = offsetMillis(wall - *nearOffset);
    if (!offset) {
        return std::nullopt;
    }
    // With one offset for two days around it, the wall midnight is a single, valid instant.
    const double candidate = wall - *offset;
    // Both margins must lie inside the table, or a change just past its edge would go unnoticed.
    if (candidate - midnightMargin < firstMillis_ || candidate + midnightMargin > lastMillis_) {
        return std::nullopt;
    }
    // The list ascends, so looking at the first transition from the start of the margin is enough.
    const auto next =
        std::lower_bound(transitions_.begin(), transitions_.end(), candidate - midnightMargin);
    if (next != transitions_.end() && *next <= candidate + midnightMargin) {
        return std::nullopt;
    }
    return fromUnixMillis(candidate);
}

double LocalTimeTable::minuteOfDay(Timestamp instant) const {
    if (!std::isfinite(instant.seconds)) {
        return 0;
    }
    int hour = 0;
    int minute = 0;
    double second = 0;
    if (const auto time = local(instant)) {
        const int millis = time->millisInDay;
        // 25530250 ms splits into 7 h, 5 min and 30.25 s, and the result is 425 + 30.25 / 60,
        // about 425.504.
        hour = millis / 3600000;
        minute = millis / 60000 % 60;
        second = millis / 1000 % 60 + millis % 1000 / millisPerSecond;
    } else {
        const DateComponents components = calendar_.components(instant);
        hour = components.hour;
        minute = components.minute;
        second = components.second;
    }
    return hour * 60 + minute + second / 60;
}

long long LocalTimeTable::localDayNumber(Timestamp instant) const {
    if (const auto time = local(instant)) {
        // Moves the count from days since 1970-01-01 to Julian day numbers.
        return time->day + julianDayOfUnixEpoch;
    }
    return calendar_.localDayNumber(instant);
}

Weekday LocalTimeTable::weekday(Timestamp instant) const {
    if (const auto time = local(instant)) {
        return weekdayOfDay(time->day);
    }
    return calendar_.components(instant).weekday;
}

Timestamp LocalTimeTable::startOfDay(Timestamp instant) const {
    if (const auto time = local(instant)) {
        // An instant the table covers can still have its midnight too close to an offset change,
        // so this step can fail on its own.
        if (const auto start = midnight(time->day, instant)) {
            return *start;
        }
    }
    return calendar_.startOfDay(instant);
}

Timestamp LocalTimeTable::startOfWeek(Timestamp instant) const {
    if (const auto time = local(instant)) {
        // Adding 7 keeps the remainder from going negative: with weeks starting on Monday (2), a
        // Sunday (1) goes back (1 - 2 + 7) % 7 = 6 days.
        const int back = (weekdayOfDay(time->day) - firstWeekday_ + 7) % 7;
        if (const auto start = midnight(time->day - back, instant)) {
            return *start;
        }
    }
    return calendar_.startOfWeek(instant);
}

Timestamp LocalTimeTable::startOfMonth(Timestamp instant) const {
    if (const auto time = local(instant)) {
        const CivilDate date = civilFromDays(time->day);
        // The 1st is at most 30 days back and midnight() needs two more, which the table's 40-day
        // margin covers unless the year limits cut it short.
        if (const auto start = midnight(daysFromCivil(date.year, date.month, 1), instant)) {
            return *start;
        }
    }
    return calendar_.startOfMonth(instant);
}

} // namespace albrisa
