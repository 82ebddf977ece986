/*
 * Checks Calendar's conversions, weekly searches, day arithmetic, intervals and Spanish texts,
 * with most cases placed on clock changes. Expected instants are written as ISO texts with
 * explicit offsets and parsed by iso(), which relies on std::chrono and not on Calendar, so the
 * two sides are computed independently. Most tests are tables whose rows name themselves through
 * SCOPED_TRACE. The year-long search test builds its expectations from Calendar::components(), so
 * a fault there shows up in that test too; ComponentsAreTheLocalWallClock checks that method
 * against fixed values.
 */
#include "model/calendar.h"
#include "support/region_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace albrisa {
namespace {

using std::chrono::sys_days;
using test::clockMismatch;

// Days since 1970-01-01 in the Gregorian calendar, with no time zone involved: 1970-01-02 gives 1.
long long civilDay(int year, int month, int day) {
    return sys_days{std::chrono::year{year} / month / day}.time_since_epoch().count();
}

// c_encoding() counts from Sunday as 0, and adding 1 gives the numbering used here, from Sunday 1
// to Saturday 7. 2026-03-02, a Monday, gives 2.
Weekday civilWeekday(int year, int month, int day) {
    return Weekday(
        std::chrono::weekday{sys_days{std::chrono::year{year} / month / day}}.c_encoding() + 1);
}

// "2026-03-29T03:00+02:00", "2026-10-25T02:30:15.25+01:00" or "...Z".
Timestamp iso(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, used = 0;
    // %n stores how many characters were read, which is where the optional seconds or the zone
    // begin. For "2026-03-29T03:00+02:00" it is 16, leaving "+02:00".
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d%n", &year, &month, &day, &hour, &minute, &used);
    std::string rest = text.substr(std::size_t(used));
    double second = 0;
    if (rest.starts_with(':')) {
        std::size_t length = 0;
        // stod() stops at the sign or the Z and reports the length it used. From ":15.25+01:00" it
        // reads 15.25 with length 5, and dropping 1 + 5 characters leaves "+01:00".
        second = std::stod(rest.substr(1), &length);
        rest = rest.substr(1 + length);
    }
    int offset = 0;
    if (rest != "Z") {
        int offsetHours = 0, offsetMinutes = 0;
        std::sscanf(rest.c_str() + 1, "%d:%d", &offsetHours, &offsetMinutes);
        // The sign is skipped while reading and applied to hours and minutes together, so "+10:30"
        // is 37800 seconds and "-04:00" is -14400.
        offset = (rest[0] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    }
    // The offset is local time minus UTC, so it is subtracted: 07:00+01:00 is 06:00 UTC.
    return Timestamp::fromUnix(double(civilDay(year, month, day)) * 86400 + hour * 3600 +
                               minute * 60 + second - offset);
}

// Used in failure messages, where a search that found nothing must be printable as well.
std::string describe(std::optional<Timestamp> t) {
    return t ? std::to_string(t->toUnix()) + " (unix)" : "absent";
}

// A wall time in a zone and the instant it should give. The offset in the expected text matters:
// in a repeated hour it is the only thing that tells the first pass from the second.
struct WallTimeCase {
    const char* zone;
    int year, month, day, hour, minute;
    const char* expected;
};

TEST(CalendarWallTime, SkippedTimesGiveTheFirstInstantAfterTheGapAndRepeatedTimesTheFirst) {
    for (const WallTimeCase& c : {
             WallTimeCase{"Europe/Madrid", 2026, 3, 29, 2, 30, "2026-03-29T03:00+02:00"},
             WallTimeCase{"Europe/Madrid", 2026, 3, 29, 2, 0, "2026-03-29T03:00+02:00"},
             WallTimeCase{"Europe/Madrid", 2026, 3, 29, 3, 0, "2026-03-29T03:00+02:00"},
             WallTimeCase{"Europe/Madrid", 2026, 10, 25, 2, 30, "2026-10-25T02:30+02:00"},
             WallTimeCase{"Europe/Madrid", 2026, 10, 25, 3, 0, "2026-10-25T03:00+01:00"},
             WallTimeCase{"America/New_York", 2026, 3, 8, 2, 30, "2026-03-08T03:00-04:00"},
             WallTimeCase{"America/New_York", 2026, 11, 1, 1, 30, "2026-11-01T01:30-04:00"},
             // Chile moves its clocks at midnight: the day starts at 01:00.
             WallTimeCase{"America/Santiago", 2026, 9, 6, 0, 0, "2026-09-06T01:00-03:00"},
             WallTimeCase{"America/Santiago", 2026, 9, 6, 0, 30, "2026-09-06T01:00-03:00"},
             WallTimeCase{"America/Santiago", 2026, 4, 4, 23, 30, "2026-04-04T23:30-03:00"},
             // Lord Howe shifts by half an hour.
             WallTimeCase{"Australia/Lord_Howe", 2026, 10, 4, 2, 15, "2026-10-04T02:30+11:00"},
             WallTimeCase{"Australia/Lord_Howe", 2026, 10, 4, 2, 30, "2026-10-04T02:30+11:00"},
             WallTimeCase{"Australia/Lord_Howe", 2026, 4, 5, 1, 45, "2026-04-05T01:45+11:00"},
             WallTimeCase{"Australia/Lord_Howe", 2026, 4, 5, 2, 0, "2026-04-05T02:00+10:30"},
             WallTimeCase{"Asia/Tokyo", 2026, 3, 29, 2, 30, "2026-03-29T02:30+09:00"},
         }) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.month << "-" << c.day << " " << c.hour
                                        << ":" << c.minute);
        const Calendar calendar = Calendar::fixed(c.zone);
        const Timestamp expected = iso(c.expected);
        const Weekday weekday = civilWeekday(c.year, c.month, c.day);
        // Noon lies clear of the clock changes in these rows, so it names the day without
        // depending on the behaviour under test.
        const Timestamp noon = *calendar.makeInstant(c.year, c.month, c.day, 12, 0);

        EXPECT_EQ(calendar.makeInstant(c.year, c.month, c.day, c.hour, c.minute), expected);
        EXPECT_EQ(calendar.settingTime(noon, c.hour, c.minute), expected);
        // Three days before noon is later than the same weekday of the week before, so the first
        // match after it must be on the row's own day. The search backwards from three days after
        // noon works the same way, and both must land on the instant that makeInstant() gives.
        EXPECT_EQ(calendar.nextMatch(noon - 3 * 86400, weekday, c.hour, c.minute), expected);
        EXPECT_EQ(calendar.previousMatch(noon + 3 * 86400, weekday, c.hour, c.minute), expected);
    }
}

// A search that starts exactly on a match must step over it in both directions, so offset 0 gives
// the Mondays one week either side. A millisecond earlier, Monday itself is the next match; a
// millisecond later, it is the previous one.
TEST(CalendarSearch, MatchesAreStrictlyAfterOrBefore) {
    const Calendar madrid = Calendar::fixed("Europe/Madrid");
    const Timestamp monday = iso("2026-03-02T07:00+01:00");
    const Timestamp nextMonday = iso("2026-03-09T07:00+01:00");
    const Timestamp previousMonday = iso("2026-02-23T07:00+01:00");
    struct Case {
        double offset; // from Monday 07:00
        Timestamp next;
        Timestamp previous;
    };
    for (const Case& c : {Case{0, nextMonday, previousMonday}, Case{-0.001, monday, previousMonday},
                          Case{0.001, nextMonday, monday}, Case{-86400, monday, previousMonday},
                          Case{6 * 86400, nextMonday, monday}}) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(madrid.nextMatch(monday + c.offset, 2, 7, 0), c.next);
        EXPECT_EQ(madrid.previousMatch(monday + c.offset, 2, 7, 0), c.previous);
    }
}

// Weekdays run from 1 to 7, hours from 0 to 23 and minutes from 0 to 59. Each row puts one value
// one step outside its range, and the search must give nothing instead of carrying over, as 24:00
// would into the next day.
TEST(CalendarSearch, OutOfRangePatternsFindNothing) {
    const Calendar madrid = Calendar::fixed("Europe/Madrid");
    const Timestamp now = iso("2026-03-02T07:00+01:00");
    struct Case {
        Weekday weekday;
        int hour, minute;
    };
    for (const Case& c : {Case{0, 7, 0}, Case{8, 7, 0}, Case{2, 24, 0}, Case{2, -1, 0},
                          Case{2, 7, 60}, Case{2, 7, -1}}) {
        SCOPED_TRACE(testing::Message() << c.weekday << " " << c.hour << ":" << c.minute);
        EXPECT_FALSE(madrid.nextMatch(now, c.weekday, c.hour, c.minute));
        EXPECT_FALSE(madrid.previousMatch(now, c.weekday, c.hour, c.minute));
    }
    EXPECT_FALSE(madrid.settingTime(now, 24, 0));
}

// Local day and wall time of one whole UTC minute.
struct LocalMinute {
    // Day number of the local date, from civilDay(); the scan uses it to tell where one local day
    // ends and the next begins.
    long long day;
    Weekday weekday;
    // From 0 to 1439; 02:30 is 150.
    int minuteOfDay;
};

// The instants of a weekly pattern, found by walking every minute of every local day: the first
// minute showing the wall time, or, on a day that skips it, the first minute past it.
std::vector<Timestamp> scannedMatches(const std::vector<LocalMinute>& minutes, Timestamp first,
                                      Weekday weekday, int hour, int minute) {
    const int target = hour * 60 + minute;
    std::vector<Timestamp> matches;
    // The first and last days are cut by the scan's ends and are left out.
    std::size_t start = 0;
    while (start < minutes.size() && minutes[start].day == minutes.front().day) {
        ++start;
    }
    while (start < minutes.size()) {
        std::size_t end = start;
        // The day's length is found and not assumed, because clock changes make it shorter or
        // longer than 1440 minutes. When Santiago goes back from midnight to 23:00 the extra hour
        // still belongs to Saturday, so the minutes of a day stay in one run.
        while (end < minutes.size() && minutes[end].day == minutes[start].day) {
            ++end;
        }
        // Reaching the end of the data means this day may be incomplete, so it is not searched.
        if (end == minutes.size()) {
            break;
        }
        if (minutes[start].weekday == weekday) {
            std::optional<std::size_t> exact, past;
            for (std::size_t i = start; i < end; ++i) {
                // Keeping the first hit picks the first pass of a repeated hour.
                if (!exact && minutes[i].minuteOfDay == target) {
                    exact = i;
                }
                // On an ordinary day this is just the minute after the exact one and goes unused.
                // In Madrid on 29 March the minutes jump from 119 to 180, so a target of 150 has
                // no exact minute and this finds 03:00.
                if (!past && minutes[i].minuteOfDay > target) {
                    past = i;
                }
            }
            if (const auto found = exact ? exact : past) {
                // An index counts whole minutes of real time from the start of the scan, so it
                // turns into an instant without any zone arithmetic.
                matches.push_back(first + 60.0 * double(*found));
            }
        }
        start = end;
    }
    return matches;
}

// Compares both searches with a plain walk over the year in zones with one-hour, half-hour,
// midnight and no clock changes.
TEST(CalendarSearch, AgreesWithAMinuteByMinuteScanThroughAYear) {
    const Timestamp scanStart = iso("2025-12-20T00:00Z");
    // The scan extends 12 days beyond the year at both ends. A weekly pattern needs up to about a
    // week, plus the cut day that scannedMatches() drops, for every sample to have a match on
    // either side.
    const int scanMinutes = 389 * 1440; // to 2027-01-13
    const Timestamp yearStart = iso("2026-01-01T00:00Z");
    const Timestamp yearEnd = iso("2027-01-01T00:00Z");
    struct Pattern {
        Weekday weekday;
        int hour, minute;
    };
    // Times inside and at the edges of the gaps and repeats of the zones below.
    const Pattern patterns[] = {{1, 2, 30}, {1, 2, 0}, {1, 2, 15}, {1, 1, 30},
                                {1, 1, 45}, {1, 0, 0}, {1, 0, 30}, {7, 23, 30},
                                {7, 23, 0}, {1, 3, 0}, {2, 7, 0},  {4, 12, 59}};

    // A fixed seed makes a failure repeatable with the same standard library. The generator is
    // shared by the zones, so each one gets different samples.
    std::mt19937_64 random(20260329);
    for (const char* zone : {"Europe/Madrid", "America/New_York", "America/Santiago",
                             "Australia/Lord_Howe", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const Calendar calendar = Calendar::fixed(zone);
        std::vector<LocalMinute> minutes(static_cast<std::size_t>(scanMinutes));
        std::vector<Timestamp> transitions;
        for (int i = 0; i < scanMinutes; ++i) {
            const DateComponents local = calendar.components(scanStart + 60.0 * i);
            minutes[std::size_t(i)] = {civilDay(local.year, local.month, local.day), local.weekday,
                                       local.hour * 60 + local.minute};
            // A clock change shows as a minute that does not follow the one before it. The modulo
            // keeps the ordinary step from 23:59 to 00:00 from counting as one.
            if (i > 0 && minutes[std::size_t(i)].minuteOfDay !=
                             (minutes[std::size_t(i - 1)].minuteOfDay + 1) % 1440) {
                transitions.push_back(scanStart + 60.0 * i);
            }
        }
        // Tokyo has no clock changes; the other zones have two within the scan. A different count
        // would mean the patterns no longer meet the gaps and repeats they were chosen for.
        if (std::string(zone) != "Asia/Tokyo") {
            EXPECT_EQ(transitions.size(), 2u);
        }

        std::vector<Timestamp> randomSamples;
        // The bounds are raw Timestamp seconds because the samples are built from raw seconds
        // below; using toUnix() here could mix two starting points.
        std::uniform_real_distribution<double> within(yearStart.seconds, yearEnd.seconds);
        for (int i = 0; i < 300; ++i) {
            randomSamples.push_back(Timestamp{within(random)});
        }

        for (const Pattern& p : patterns) {
            SCOPED_TRACE(testing::Message()
                         << "weekday " << p.weekday << " " << p.hour << ":" << p.minute);
            const auto matches = scannedMatches(minutes, scanStart, p.weekday, p.hour, p.minute);
            std::vector<Timestamp> samples = randomSamples;
            for (Timestamp m : matches) {
                if (m > yearStart && m < yearEnd) {
                    // The match itself and half a second to each side show whether the searches
                    // exclude their starting instant.
                    samples.insert(samples.end(), {m, m - 0.5, m + 0.5});
                }
            }
            for (Timestamp t : transitions) {
                // The hour and half-hour steps reach the far edges of the zones' gaps and repeats,
                // and the one-second steps fall just beside the change.
                for (double delta : {-3600.0, -1800.0, -1.0, 0.0, 1.0, 1800.0, 3600.0}) {
                    samples.push_back(t + delta);
                }
            }
            int failures = 0;
            for (Timestamp sample : samples) {
                // The matches are in time order. upper_bound() gives the first one after the
                // sample, and the element before lower_bound() is the last one before it, so a
                // sample equal to a match skips that match in both directions.
                const auto next = std::ranges::upper_bound(matches, sample);
                const auto previous = std::ranges::lower_bound(matches, sample);
                // Both iterators are dereferenced below, so a sample without a match on each side
                // has to stop the test here.
                ASSERT_TRUE(next != matches.end() && previous != matches.begin());
                const auto foundNext = calendar.nextMatch(sample, p.weekday, p.hour, p.minute);
                const auto foundPrevious =
                    calendar.previousMatch(sample, p.weekday, p.hour, p.minute);
                // An empty result never equals a Timestamp, so a search that finds nothing is
                // reported as a failure too.
                if (foundNext != *next || foundPrevious != *std::prev(previous)) {
                    ADD_FAILURE() << "at " << describe(sample) << ": next " << describe(foundNext)
                                  << ", expected " << describe(*next) << "; previous "
                                  << describe(foundPrevious) << ", expected "
                                  << describe(*std::prev(previous));
                    // Five reports are enough to show a pattern's fault; the break leaves only
                    // this pattern's samples, and the next pattern still runs.
                    if (++failures == 5) {
                        break;
                    }
                }
            }
        }
    }
}

// Whether two instants share a day depends on the local date, not on the UTC date or on their
// distance.
TEST(CalendarDays, SameDayAndStartOfDayFollowTheLocalDay) {
    struct Case {
        const char* zone;
        const char* a;
        const char* b;
        bool sameDay;
        const char* startOfA;
    };
    for (const Case& c : {
             // One UTC day, two local days.
             Case{"Europe/Madrid", "2026-01-05T23:30+01:00", "2026-01-06T00:30+01:00", false,
                  "2026-01-05T00:00+01:00"},
             // Two UTC days, one local day.
             Case{"Asia/Tokyo", "2026-01-05T08:00+09:00", "2026-01-05T10:00+09:00", true,
                  "2026-01-05T00:00+09:00"},
             Case{"Europe/Madrid", "2026-03-29T23:59+02:00", "2026-03-29T00:00+01:00", true,
                  "2026-03-29T00:00+01:00"},
             Case{"America/Santiago", "2026-09-06T12:00-03:00", "2026-09-06T01:00-03:00", true,
                  "2026-09-06T01:00-03:00"},
             Case{"America/Santiago", "2026-09-05T23:59-04:00", "2026-09-06T01:00-03:00", false,
                  "2026-09-05T00:00-04:00"},
             // The second 23:30 of the repeated hour is still Saturday.
             Case{"America/Santiago", "2026-04-04T23:30-04:00", "2026-04-04T00:00-03:00", true,
                  "2026-04-04T00:00-03:00"},
             Case{"Australia/Lord_Howe", "2026-10-04T23:00+11:00", "2026-10-04T00:00+10:30", true,
                  "2026-10-04T00:00+10:30"},
         }) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.a << " " << c.b);
        const Calendar calendar = Calendar::fixed(c.zone);
        EXPECT_EQ(calendar.isSameDay(iso(c.a), iso(c.b)), c.sameDay);
        // The answer must not depend on which instant comes first.
        EXPECT_EQ(calendar.isSameDay(iso(c.b), iso(c.a)), c.sameDay);
        // The start is the first instant the day has, so it is 01:00 in Santiago on 6 September,
        // and it carries the offset in force at that moment, not the one at the instant asked
        // about.
        EXPECT_EQ(calendar.startOfDay(iso(c.a)), iso(c.startOfA));
    }
}

// The result is signed, from the first date to the second. Midnight on 28 March to midnight on 30
// March is 47 hours and counts 2, while one hour across midnight counts 1. The last minute of 25
// October is almost 25 hours after its start and still counts 0.
TEST(CalendarDays, DayDifferenceCountsCalendarDaysNotHours) {
    struct Case {
        const char* zone;
        const char* from;
        const char* to;
        int days;
    };
    for (const Case& c : {
             Case{"Europe/Madrid", "2026-03-28T00:00+01:00", "2026-03-30T00:00+02:00", 2},
             Case{"Europe/Madrid", "2026-03-30T00:00+02:00", "2026-03-28T00:00+01:00", -2},
             Case{"Europe/Madrid", "2026-03-28T23:30+01:00", "2026-03-29T00:30+01:00", 1},
             Case{"Europe/Madrid", "2026-10-25T00:00+02:00", "2026-10-25T23:59+01:00", 0},
             Case{"America/Santiago", "2026-09-05T00:00-04:00", "2026-09-06T01:00-03:00", 1},
             Case{"America/New_York", "2026-01-01T00:00-05:00", "2027-01-01T00:00-05:00", 365},
         }) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.from << " " << c.to);
        EXPECT_EQ(Calendar::fixed(c.zone).dayDifference(iso(c.from), iso(c.to)), c.days);
    }
}

TEST(CalendarDays, ComponentsAreTheLocalWallClock) {
    struct Case {
        const char* zone;
        const char* instant;
        // In order: year, month, day, weekday with Sunday as 1, hour, minute and second with its
        // fraction.
        DateComponents expected;
    };
    for (const Case& c : {
             // The first row is the second 02:30 of the repeated hour, and the Lord Howe row is
             // the very instant of the change, which must already show the later wall time.
             Case{"Europe/Madrid", "2026-10-25T02:30:15.25+01:00", {2026, 10, 25, 1, 2, 30, 15.25}},
             Case{"Europe/Madrid", "2025-12-31T23:00Z", {2026, 1, 1, 5, 0, 0, 0}},
             Case{"America/New_York", "2026-01-01T03:59:59Z", {2025, 12, 31, 4, 22, 59, 59}},
             Case{"Australia/Lord_Howe", "2026-10-03T15:30Z", {2026, 10, 4, 1, 2, 30, 0}},
         }) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.instant);
        EXPECT_EQ(Calendar::fixed(c.zone).components(iso(c.instant)), c.expected);
    }
}

// Days, months and years are added to the local date, not as seconds: noon on 28 March plus one
// day is only 23 hours later. A day the target month lacks becomes its last day, so 31 January
// plus one month is 28 February in 2026 and 29 February in 2024.
TEST(CalendarArithmetic, AddingKeepsTheWallTimeAndRespectsMonthLengths) {
    const Calendar madrid = Calendar::fixed("Europe/Madrid");
    enum class Unit { days, months, years };
    struct Case {
        const char* from;
        Unit unit;
        int amount;
        const char* expected;
    };
    for (const Case& c : {
             // 23 and 25 hour days.
             Case{"2026-03-28T12:00+01:00", Unit::days, 1, "2026-03-29T12:00+02:00"},
             Case{"2026-03-29T12:00+02:00", Unit::days, -1, "2026-03-28T12:00+01:00"},
             Case{"2026-10-24T08:00+02:00", Unit::days, 2, "2026-10-26T08:00+01:00"},
             // Into the gap: the first instant after it.
             Case{"2026-03-28T02:30+01:00", Unit::days, 1, "2026-03-29T03:00+02:00"},
             Case{"2026-01-31T09:00+01:00", Unit::months, 1, "2026-02-28T09:00+01:00"},
             Case{"2024-01-31T09:00+01:00", Unit::months, 1, "2024-02-29T09:00+01:00"},
             Case{"2026-03-31T09:00+02:00", Unit::months, -1, "2026-02-28T09:00+01:00"},
             Case{"2026-01-15T09:00+01:00", Unit::months, 12, "2027-01-15T09:00+01:00"},
             Case{"2024-02-29T09:00+01:00", Unit::years, 1, "2025-02-28T09:00+01:00"},
             Case{"2024-02-29T09:00+01:00", Unit::years, 4, "2028-02-29T09:00+01:00"},
         }) {
        SCOPED_TRACE(testing::Message() << c.from << " + " << c.amount);
        const Timestamp from = iso(c.from);
        const Timestamp result = c.unit == Unit::days     ? madrid.addingDays(from, c.amount)
                                 : c.unit == Unit::months ? madrid.addingMonths(from, c.amount)
                                                          : madrid.addingYears(from, c.amount);
        EXPECT_EQ(result, iso(c.expected));
    }
}

// The first weekday comes from the locale and not from the zone. Wednesday 7 January in Madrid
// belongs to the week of Monday the 5th under es_ES and to that of Sunday the 4th under es_MX. A
// week's own first instant belongs to that week, as the 12 January row shows.
TEST(CalendarIntervals, WeeksStartOnTheLocaleFirstWeekday) {
    struct Case {
        const char* zone;
        const char* locale;
        Weekday firstWeekday;
        const char* instant;
        const char* weekStart;
    };
    for (const Case& c : {
             Case{"Europe/Madrid", "es_ES", 2, "2026-01-07T15:00+01:00", "2026-01-05T00:00+01:00"},
             Case{"Europe/Madrid", "es_ES", 2, "2026-01-11T23:59+01:00", "2026-01-05T00:00+01:00"},
             Case{"Europe/Madrid", "es_ES", 2, "2026-01-12T00:00+01:00", "2026-01-12T00:00+01:00"},
             Case{"Europe/Madrid", "es_MX", 1, "2026-01-07T15:00+01:00", "2026-01-04T00:00+01:00"},
             Case{"America/New_York", "es_US", 1, "2026-01-10T23:00-05:00",
                  "2026-01-04T00:00-05:00"},
             // The week's first day begins after the skipped midnight.
             Case{"America/Santiago", "es_MX", 1, "2026-09-09T12:00-03:00",
                  "2026-09-06T01:00-03:00"},
             // Across the spring change: the week began in winter time.
             Case{"Europe/Madrid", "es_ES", 2, "2026-03-29T12:00+02:00", "2026-03-23T00:00+01:00"},
         }) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.locale << " " << c.instant);
        const Calendar calendar = Calendar::fixed(c.zone, c.locale);
        EXPECT_EQ(calendar.firstWeekday(), c.firstWeekday);
        EXPECT_EQ(calendar.startOfWeek(iso(c.instant)), iso(c.weekStart));
    }
}

// The start uses the offset valid on the first of the month: 30 April in Santiago is at -04:00,
// but 1 April was still at -03:00.
TEST(CalendarIntervals, MonthsStartOnTheFirstLocalDay) {
    struct Case {
        const char* zone;
        const char* instant;
        const char* monthStart;
    };
    for (const Case& c : {
             Case{"Europe/Madrid", "2026-03-31T23:30+02:00", "2026-03-01T00:00+01:00"},
             Case{"Europe/Madrid", "2026-03-01T00:00+01:00", "2026-03-01T00:00+01:00"},
             // Still January in UTC.
             Case{"Asia/Tokyo", "2026-02-01T05:00+09:00", "2026-02-01T00:00+09:00"},
             Case{"America/Santiago", "2026-04-30T10:00-04:00", "2026-04-01T00:00-03:00"},
         }) {
        SCOPED_TRACE(testing::Message() << c.zone << " " << c.instant);
        EXPECT_EQ(Calendar::fixed(c.zone).startOfMonth(iso(c.instant)), iso(c.monthStart));
    }
}

// Values that no calendar day or clock can show give nothing and are not carried over, so 30
// February does not become 2 March. A time skipped by a clock change is different: it moves
// forward, as the wall time table shows.
TEST(CalendarMakeInstant, ImpossibleDatesAndTimesAreAbsent) {
    const Calendar madrid = Calendar::fixed("Europe/Madrid");
    struct Case {
        int year, month, day, hour, minute;
        double second;
    };
    for (const Case& c :
         {Case{2026, 2, 30, 7, 0, 0}, Case{2026, 2, 29, 7, 0, 0}, Case{2026, 4, 31, 7, 0, 0},
          Case{2026, 13, 1, 7, 0, 0}, Case{2026, 0, 1, 7, 0, 0}, Case{2026, 1, 0, 7, 0, 0},
          Case{2026, 1, 1, 24, 0, 0}, Case{2026, 1, 1, 7, 60, 0}, Case{2026, 1, 1, 7, 0, 60},
          Case{2026, 1, 1, 7, 0, -0.5}}) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                        << ":" << c.minute << ":" << c.second);
        EXPECT_FALSE(madrid.makeInstant(c.year, c.month, c.day, c.hour, c.minute, c.second));
    }
    // The limits from the inside: 29 February exists in a leap year, and 59.5 seconds is accepted
    // with its fraction kept.
    EXPECT_EQ(madrid.makeInstant(2024, 2, 29, 7, 0), iso("2024-02-29T07:00+01:00"));
    EXPECT_EQ(madrid.makeInstant(2026, 12, 31, 23, 59, 59.5), iso("2026-12-31T23:59:59.5+01:00"));
}

TEST(CalendarFormatting, TextsFollowTheRegionLocale) {
    // The clock is the region's own: es_ES counts 24 hours; es_MX 24 on ICU 72 and 12 on ICU 76;
    // es_US 12, with day periods whose spaces change between ICU releases.
    for (const char* locale : {"es_ES", "es_MX", "es_US"}) {
        SCOPED_TRACE(locale);
        const Calendar calendar = Calendar::fixed("Europe/Madrid", locale);
        const Timestamp morning = iso("2026-01-05T07:05+01:00");
        const Timestamp afternoon = iso("2026-09-05T13:30+02:00");
        EXPECT_EQ(clockMismatch(calendar.hourText(morning), 7, -1, locale), "");
        EXPECT_EQ(clockMismatch(calendar.hourMinuteText(morning), 7, 5, locale), "");
        EXPECT_EQ(clockMismatch(calendar.shortTime(morning), 7, 5, locale), "");
        // An afternoon hour is needed as well, because only from 13:00 on do the 12 and 24 hour
        // clocks show different numbers.
        EXPECT_EQ(clockMismatch(calendar.hourMinuteText(afternoon), 13, 30, locale), "");
        EXPECT_EQ(clockMismatch(calendar.shortTime(afternoon), 13, 30, locale), "");

        // From here on the three locales share the same Spanish texts, so they are compared
        // literally.
        EXPECT_EQ(calendar.abbreviatedDate(morning), "5 ene 2026");
        EXPECT_EQ(calendar.weekdayName(morning, TextWidth::wide), "lunes");
        EXPECT_EQ(calendar.weekdayName(afternoon, TextWidth::abbreviated), "sáb");
        // Names can also be asked for by weekday number, and both ends are checked because a
        // numbering shifted by one would show there.
        EXPECT_EQ(calendar.weekdayName(Weekday(1), TextWidth::wide), "domingo");
        EXPECT_EQ(calendar.weekdayName(Weekday(7), TextWidth::wide), "sábado");
        EXPECT_EQ(calendar.monthName(morning, TextWidth::wide), "enero");
        EXPECT_EQ(calendar.monthName(afternoon, TextWidth::wide), "septiembre");
        EXPECT_EQ(calendar.dayOfMonthText(afternoon), "5");
        EXPECT_EQ(calendar.yearText(afternoon), "2026");
    }
}

// The instant is Monday evening in UTC, already 08:30 on Tuesday in Tokyo and still 18:30 in New
// York.
TEST(CalendarFormatting, TextsUseTheCalendarZone) {
    const Timestamp instant = iso("2026-01-05T23:30Z");
    EXPECT_EQ(Calendar::fixed("Asia/Tokyo").hourMinuteText(instant), "8:30");
    EXPECT_EQ(Calendar::fixed("Asia/Tokyo").weekdayName(instant, TextWidth::wide), "martes");
    EXPECT_EQ(Calendar::fixed("America/New_York").shortTime(instant), "18:30");
}

// Units are cut off, not rounded, and a second unit that would be zero is left out. 47 h 55 min is
// one day and 23 whole hours; 59 min 59 s stays at 59 minutes because below an hour only one unit
// is shown. Nine days give one week, with the two remaining days dropped.
TEST(CalendarFormatting, RelativeTimeCountsWholeUnitsAndTwoOfThemFromAnHourToAWeek) {
    const Calendar madrid = Calendar::fixed("Europe/Madrid");
    const Timestamp now = iso("2026-01-05T07:00+01:00");
    struct Case {
        // Seconds from now, positive for the future.
        double delta;
        const char* text;
    };
    for (const Case& c : {
             Case{5 * 3600, "dentro de 5 horas"},
             Case{-120, "hace 2 minutos"},
             Case{30, "dentro de 30 segundos"},
             Case{59 * 60 + 59, "dentro de 59 minutos"},
             Case{23 * 3600 + 59 * 60 + 30, "dentro de 23 horas y 59 minutos"},
             Case{3600 + 60, "dentro de 1 hora y 1 minuto"},
             Case{-(90 * 60), "hace 1 hora y 30 minutos"},
             Case{24 * 3600, "dentro de 1 día"},
             Case{47 * 3600 + 55 * 60, "dentro de 1 día y 23 horas"},
             Case{2 * 86400, "dentro de 2 días"},
             Case{6 * 86400 + 23 * 3600 + 59 * 60, "dentro de 6 días y 23 horas"},
             Case{9 * 86400, "dentro de 1 semana"},
         }) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(madrid.relativeTime(now + c.delta, now), c.text);
    }
}

TEST(CalendarCreation, UnknownZonesAndLocalesAreErrors) {
    EXPECT_FALSE(Calendar::create("Mars/Olympus_Mons"));
    EXPECT_FALSE(Calendar::create("Europe/Madrid", ""));
    // fixed() falls back to UTC where create() gives nothing, so a mistyped zone name in the
    // tables above would show up as wrong instants and not as an error.
    EXPECT_EQ(Calendar::fixed("Mars/Olympus_Mons").zoneId(), "UTC");

    const auto created = Calendar::create("America/Santiago", "es_MX");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->zoneId(), "America/Santiago");
    EXPECT_EQ(created->localeId(), "es_MX");
}

TEST(CalendarCreation, CopiesAndZoneChangesKeepWorkingOnTheirOwn) {
    const Timestamp instant = iso("2026-01-05T23:30Z");
    // Held in an optional so that it can be destroyed while the calendars made from it are still
    // in use.
    std::optional<Calendar> original = Calendar::fixed("Europe/Madrid", "es_US");
    const std::string halfPastMidnight = original->hourMinuteText(instant);
    EXPECT_EQ(clockMismatch(halfPastMidnight, 0, 30, "es_US"), "");
    const Calendar copy = *original;
    const Calendar tokyo = original->withZone("Asia/Tokyo");
    // From here the copy and the Tokyo calendar must work without the original; anything they
    // still borrowed from it would be gone.
    original.reset();

    EXPECT_EQ(copy.hourMinuteText(instant), halfPastMidnight);
    EXPECT_EQ(clockMismatch(tokyo.hourMinuteText(instant), 8, 30, "es_US"), "");
    // withZone() changes only the zone: the locale, and with it Sunday as the first weekday, stays
    // as it was.
    EXPECT_EQ(tokyo.localeId(), "es_US");
    EXPECT_EQ(tokyo.firstWeekday(), 1);
}

} // namespace
} // namespace albrisa
