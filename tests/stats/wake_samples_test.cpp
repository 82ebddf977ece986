/*
 * Checks how wake records become samples and which records a period lets in. A single record is
 * turned into its local day, weekday, clock minutes and time to off; the windowed call drops test
 * wakes and occurrences outside the period, and returns the rest with the oldest day first. The
 * last test compares the two routes record by record over two years in four zones.
 */
#include "stats/wake_statistics.h"
#include "stats/wake_trend.h"
#include "stats_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace albrisa {
namespace {

using test::at;
using test::wake;

class WakeSamples : public ::testing::Test {
protected:
    const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");
};

TEST_F(WakeSamples, SampleMeasuresFromTheFirstRingAndDatesByTheOccurrence) {
    struct Case {
        const char* name;
        WakeRecord record;
        WakeSample expected;
    };
    const Timestamp monday = at(madrid, 2026, 3, 2);
    const Timestamp tuesday = at(madrid, 2026, 3, 3);
    // In the first row 07:00 plus 30 s is minute 420.5, and 9.5 minutes later is 430. Weekday 2 is
    // Monday. The clock minutes restart at midnight while the day stays that of the occurrence:
    // 23:59:50 plus 20 s rings at minute 1/6 but is still filed under Monday.
    const Case cases[] = {
        {"rang 30 s late, off 9.5 min later",
         wake(at(madrid, 2026, 3, 2, 7, 0), 30, 9.5),
         {monday, 2, 420.5, 430, 9.5}},
        {"no ring time measures from the occurrence",
         wake(at(madrid, 2026, 3, 2, 7, 0), {}, 4),
         {monday, 2, 420, 424, 4}},
        {"off after midnight is not wrapped",
         wake(at(madrid, 2026, 3, 2, 23, 55), {}, 12),
         {monday, 2, 1435, 7, 12}},
        {"ring on the next day still counts for the occurrence's day",
         wake(at(madrid, 2026, 3, 2, 23, 59, 50), 20, 1),
         {monday, 2, 1.0 / 6, 1 + 1.0 / 6, 1}},
        {"completion before the ring counts as 0",
         wake(at(madrid, 2026, 3, 3, 6, 30), 120, -1.5),
         {tuesday, 3, 392, 390.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WakeSample s = WakeStatistics::sample(c.record, madrid);
        EXPECT_EQ(s.day, c.expected.day);
        EXPECT_EQ(s.weekday, c.expected.weekday);
        EXPECT_NEAR(s.alarmMinute, c.expected.alarmMinute, 1e-9);
        EXPECT_NEAR(s.offMinute, c.expected.offMinute, 1e-9);
        EXPECT_NEAR(s.minutesToOff, c.expected.minutesToOff, 1e-9);
        // The window's samples are the same figures.
        const WakeRecord history[] = {c.record};
        // The comparison with s is exact, without a tolerance, so both routes must produce
        // identical doubles. Using the completion as now keeps every row in the window, even the
        // one completed before its ring.
        EXPECT_EQ(
            WakeStatistics::samples(history, StatsPeriod::always, c.record.completedAt, madrid),
            std::vector{s});
    }
}

TEST_F(WakeSamples, WindowIncludesBothEndsAndNothingASecondOutside) {
    const Timestamp now = at(madrid, 2026, 3, 9, 8, 0);
    const Timestamp start = at(madrid, 2026, 3, 2, 8, 0);
    struct Case {
        const char* name;
        Timestamp occurrence;
        bool kept;
    };
    const Case cases[] = {
        {"at now", now, true},
        {"a second after now", now + 1, false},
        {"at the window's start", start, true},
        {"a second before the start", start - 1, false},
        {"eight days ago at 07:00", at(madrid, 2026, 3, 1, 7, 0), false},
        {"seven days ago at 08:30", at(madrid, 2026, 3, 2, 8, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window is judged by the occurrence alone. The wake at now is completed three minutes
        // after now and still counts, while the one a second before the start rings four seconds
        // after it and is still dropped.
        const WakeRecord history[] = {wake(c.occurrence, 5, 3)};
        EXPECT_EQ(WakeStatistics::samples(history, StatsPeriod::week, now, madrid).size(),
                  c.kept ? 1u : 0u);
    }
}

TEST_F(WakeSamples, TestWakesNeverCount) {
    const Timestamp now = at(madrid, 2026, 3, 9, 8, 0);
    const std::vector<WakeRecord> history = {
        wake(at(madrid, 2026, 3, 9, 7, 0), 2, 3, true),
        wake(at(madrid, 2026, 3, 8, 7, 0), 2, 5, true),
    };
    // Both occurrences lie before now and the period has no start, so the test flag is the one
    // thing that can exclude them.
    const auto samples = WakeStatistics::samples(history, StatsPeriod::always, now, madrid);
    EXPECT_TRUE(samples.empty());
    for (const WakeMeasure measure : allWakeMeasures) {
        EXPECT_EQ(WakeStatistics::summary(samples, measure), std::nullopt);
        EXPECT_EQ(WakeStatistics::trend(samples, measure, StatsGrouping::wholeWeek, madrid),
                  WakeTrend{});
    }
    EXPECT_EQ(WakeTrend{}.resolution, WakeTrend::Resolution::day);
}

TEST_F(WakeSamples, OldestDayFirstFromANewestFirstHistory) {
    const Timestamp now = at(madrid, 2026, 3, 20, 12, 0);
    std::vector<WakeRecord> history;
    for (int day = 19; day >= 1; day -= 3) {
        // The minutes to off equal the day of the month, which lets the last check recognise the
        // wake of 1 March by its value of 1.
        history.push_back(wake(at(madrid, 2026, 3, day, 7, 0), 1, day));
    }
    const auto samples = WakeStatistics::samples(history, StatsPeriod::month, now, madrid);
    ASSERT_EQ(samples.size(), history.size());
    EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end(),
                               [](const auto& a, const auto& b) { return a.day < b.day; }));
    EXPECT_EQ(samples.front().day, at(madrid, 2026, 3, 1));
    EXPECT_NEAR(samples.front().minutesToOff, 1, 1e-9);
}

// The window's samples come from a table of the zone's offsets instead of a calendar
// computation per instant; they must be exactly the calendar's, on clock-change nights too.
TEST(WakeSamplesInZones, WindowSamplesEqualEachRecordsSample) {
    for (const char* zone :
         {"Europe/Madrid", "America/New_York", "America/Santiago", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zone);
        const auto calendar = Calendar::fixed(zone, "es_ES");
        // Wakes from midnight to 03:59 at odd seconds, rotating through the week, over two
        // years: every change of the clocks falls on one of them.
        std::vector<WakeRecord> history;
        // Counting days from noon avoids the midnights that Santiago skips; startOfDay then finds
        // the real beginning of the day.
        Timestamp day = at(calendar, 2025, 1, 1, 12);
        for (int i = 0; i < 730; ++i) {
            const Timestamp noon = calendar.addingDays(day, i);
            // The offset is added as elapsed seconds, so the instant exists even when the clocks
            // jump. Steps of 397 s wrap at four hours: day 37 gives 14689 - 14400 = 289 s after
            // the start of its day.
            const Timestamp occurrence = calendar.startOfDay(noon) + (i * 397) % (4 * 3600);
            history.push_back(wake(occurrence, i % 3 == 0 ? std::nullopt : std::optional(i % 90),
                                   (i % 50) * 0.731));
        }
        std::reverse(history.begin(), history.end());
        // After the reversal the front is the newest wake, so an hour past its completion leaves
        // no occurrence in the future.
        const Timestamp now = history.front().completedAt + 3600;

        std::vector<WakeSample> expected;
        for (const WakeRecord& record : history) {
            expected.push_back(WakeStatistics::sample(record, calendar));
        }
        // The expected list is built newest first, like the history, and sorted to match the order
        // of the windowed result. There is one wake per local day, so ties do not arise here.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.day < b.day; });
        EXPECT_EQ(WakeStatistics::samples(history, StatsPeriod::always, now, calendar), expected);
    }
}

} // namespace
} // namespace albrisa
