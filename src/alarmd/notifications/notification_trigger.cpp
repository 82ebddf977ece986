/*
 * Finds when a calendar trigger next fires by walking local dates forward and turning each
 * matching wall time into an instant through the calendar. Absent components coarser than the most
 * specific given one run over their values, while finer ones are pinned to their smallest. Dates
 * are filtered by plain arithmetic first, so the calendar is consulted just for days that match.
 * No state is kept between calls.
 */
#include "alarmd/notifications/notification_trigger.h"

#include <array>
#include <vector>

namespace albrisa::alarmd::notification_trigger {

namespace {

// Without a year, a date (month, day and weekday) recurs within 28 years.
constexpr int searchedYears = 29;

// How specific each component is: year, month, day or weekday, hour, minute, second.
enum Rank { yearRank, monthRank, dayRank, hourRank, minuteRank, secondRank };

// An absent component passes, which is why isValid tests separately that something is given.
bool inRange(const std::optional<int>& value, int lowest, int highest) {
    return !value || (*value >= lowest && *value <= highest);
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, 12> lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : lengths.at(static_cast<std::size_t>(month - 1));
}

// 1 = Sunday ... 7 = Saturday, for a Gregorian date (Sakamoto's method).
int weekdayOf(int year, int month, int day) {
    // For 1 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, which leaves 5 modulo 7;
    // adding 1 gives 6, a Friday.
    constexpr std::array<int, 12> offsets{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the previous year, so a leap day enters the sum from March
    // on.
    const int y = month < 3 ? year - 1 : year;
    const int sunday0 =
        (y + y / 4 - y / 100 + y / 400 + offsets.at(static_cast<std::size_t>(month - 1)) + day) % 7;
    return sunday0 + 1;
}

// Tests run from finest to coarsest, so the first component found decides: hour 7 with minute 30
// gives minuteRank. Day and weekday share a rank.
int mostSpecificRank(const CalendarTrigger& t) {
    if (t.second) {
        return secondRank;
    }
    if (t.minute) {
        return minuteRank;
    }
    if (t.hour) {
        return hourRank;
    }
    if (t.day || t.weekday) {
        return dayRank;
    }
    return t.month ? monthRank : yearRank;
}

// The values a component may take, in order: the given one, its smallest below the most
// specific component, or all.
std::vector<int> candidates(const std::optional<int>& value, Rank rank, int mostSpecific,
                            int lowest, int highest) {
    if (value) {
        return {*value};
    }
    // With just hour 7 given, minutes and seconds become {0} and the trigger fires at 07:00:00.
    // With just minute 30 given, the hours stay open and it fires every hour.
    if (rank > mostSpecific) {
        return {lowest};
    }
    std::vector<int> all;
    for (int v = lowest; v <= highest; ++v) {
        all.push_back(v);
    }
    return all;
}

bool matches(const std::optional<int>& wanted, int value) {
    return !wanted || *wanted == value;
}

} // namespace

bool isValid(const CalendarTrigger& t) {
    // Without this test an empty trigger would rank as yearRank and fire each 1 January.
    const bool any = t.year || t.month || t.day || t.weekday || t.hour || t.minute || t.second;
    // Each component is checked alone, so day 31 with month 2 passes here; the search then finds
    // no such date and returns nothing.
    return any && inRange(t.year, 1970, 9999) && inRange(t.month, 1, 12) && inRange(t.day, 1, 31) &&
           inRange(t.weekday, 1, 7) && inRange(t.hour, 0, 23) && inRange(t.minute, 0, 59) &&
           inRange(t.second, 0, 59);
}

std::optional<Timestamp> nextFireInstant(const CalendarTrigger& t, Timestamp after,
                                         const Calendar& calendar) {
    if (!isValid(t)) {
        return std::nullopt;
    }
    const int rank = mostSpecificRank(t);
    // A trigger that names no day fires on the 1st, and one that names just a year fires on 1
    // January.
    const bool firstDay = rank == monthRank || rank == yearRank;
    const bool firstMonth = rank == yearRank;
    const auto hours = candidates(t.hour, hourRank, rank, 0, 23);
    const auto minutes = candidates(t.minute, minuteRank, rank, 0, 59);
    const auto seconds = candidates(t.second, secondRank, rank, 0, 59);

    // The search starts on the day before `after`'s local day, so that a repeated wall time or
    // an instant that the zone's offset moves is not missed.
    const DateComponents start = calendar.components(after);
    int year = start.year;
    int monthNow = start.month;
    int dayNow = start.day - 1;
    // Stepping back from the 1st crosses into the previous month: 1 March 2024 becomes 29
    // February, and 1 January becomes 31 December of the year before.
    if (dayNow < 1) {
        monthNow -= 1;
        if (monthNow < 1) {
            monthNow = 12;
            year -= 1;
        }
        dayNow = daysInMonth(year, monthNow);
    }
    if (t.year) {
        // The comparison uses the stepped-back year, so on 1 January a trigger for the year just
        // ended is still searched.
        if (*t.year < year) {
            return std::nullopt;
        }
        if (*t.year > year) {
            year = *t.year;
            monthNow = 1;
            dayNow = 1;
        }
    }
    const int lastYear = t.year ? *t.year : year + searchedYears;
    // Month and day restart at 1 in the loop steps, not in the initialisers, so that just the
    // first year and month begin part-way, at the start date.
    for (; year <= lastYear; ++year, monthNow = 1, dayNow = 1) {
        for (; monthNow <= 12; ++monthNow, dayNow = 1) {
            if (!matches(t.month, monthNow) || (firstMonth && monthNow != 1)) {
                continue;
            }
            for (; dayNow <= daysInMonth(year, monthNow); ++dayNow) {
                if (!matches(t.day, dayNow) || (firstDay && dayNow != 1) ||
                    !matches(t.weekday, weekdayOf(year, monthNow, dayNow))) {
                    continue;
                }
                for (const int h : hours) {
                    for (const int m : minutes) {
                        for (const int s : seconds) {
                            const auto instant = calendar.makeInstant(year, monthNow, dayNow, h, m,
                                                                      static_cast<double>(s));
                            // Candidates come in ascending wall time, so the first one past the
                            // given instant ends the search. The strict comparison keeps a trigger
                            // evaluated at its own fire time from returning that time again.
                            if (instant && *instant > after) {
                                return instant;
                            }
                        }
                    }
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace albrisa::alarmd::notification_trigger
