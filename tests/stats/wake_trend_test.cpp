/*
 * Checks how WakeStatistics::trend turns wake samples into dated points and one average. The trend
 * tests build samples on known dates, ask for a trend by measure and grouping, and compare the
 * result with values worked out by hand. The days between the first and last sample choose daily,
 * weekly or monthly points, so some tests add a far sample to get the resolution they need.
 * Weekdays count from 1 for Sunday, and a WakePoint lists date, minute, weekday and count in that
 * order.
 */
#include "stats/clock_text.h"
#include "stats/wake_statistics.h"
#include "stats/wake_trend.h"
#include "stats_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace albrisa {
namespace {

using test::at;
using Resolution = WakeTrend::Resolution;

class WakeTrendTest : public ::testing::Test {
protected:
    const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");

    // A sample on a local date with the same value for every measure.
    WakeSample on(int year, int month, int day, double minute,
                  const Calendar* calendar = nullptr) const {
        const Calendar& c = calendar ? *calendar : madrid;
        // Noon picks out the date well away from midnight and clock changes. The weekday is then
        // read from the start of that same day, so date and weekday agree in any calendar.
        const Timestamp start = c.startOfDay(at(c, year, month, day, 12));
        return WakeSample{.day = start,
                          .weekday = c.components(start).weekday,
                          .alarmMinute = minute,
                          .offMinute = minute,
                          .minutesToOff = minute};
    }
};

TEST_F(WakeTrendTest, ResolutionFollowsTheSpreadOfTheDays) {
    struct Case {
        int span; // calendar days from the first sample to the last
        Resolution expected;
    };
    // The pairs sit on both sides of each limit: 62 days is the last daily span and 63 the first
    // weekly one, 434 the last weekly and 435 the first monthly.
    const Case cases[] = {{0, Resolution::day},     {62, Resolution::day},
                          {63, Resolution::week},   {434, Resolution::week},
                          {435, Resolution::month}, {3650, Resolution::month}};
    const Timestamp first = at(madrid, 2025, 1, 10, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_EQ(WakeStatistics::resolutionForSpan(c.span), c.expected);
        // The span is counted in calendar days, so the spring change does not shorten it.
        const Timestamp last = madrid.addingDays(first, c.span);
        // Only the dates matter here. The weekdays stay 6 and 1 whatever day the span lands on,
        // since the grouping is the whole week and just the resolution is checked.
        const std::vector<WakeSample> samples = {
            {.day = madrid.startOfDay(first),
             .weekday = 6,
             .alarmMinute = 420,
             .offMinute = 425,
             .minutesToOff = 5},
            {.day = madrid.startOfDay(last),
             .weekday = 1,
             .alarmMinute = 420,
             .offMinute = 425,
             .minutesToOff = 5},
        };
        EXPECT_EQ(
            WakeStatistics::trend(samples, WakeMeasure::timeToOff, StatsGrouping::wholeWeek, madrid)
                .resolution,
            c.expected);
    }
    EXPECT_EQ(WakeStatistics::resolutionForSpan(std::nullopt), Resolution::day);
}

TEST_F(WakeTrendTest, DailyPointsCarryTheWeekdayOnlyWhenSplit) {
    const std::vector<WakeSample> samples = {on(2026, 3, 2, 10), on(2026, 3, 2, 20),
                                             on(2026, 3, 3, 5), on(2026, 3, 8, 7)};
    const WakeTrend split =
        WakeStatistics::trend(samples, WakeMeasure::timeToOff, StatsGrouping::byWeekday, madrid);
    // 2 March 2026 is a Monday, so its samples of 10 and 20 become one point of 15 with weekday 2
    // and count 2.
    const std::vector<WakePoint> expected = {
        {at(madrid, 2026, 3, 2), 15, 2, 2},
        {at(madrid, 2026, 3, 3), 5, 3, 1},
        {at(madrid, 2026, 3, 8), 7, 1, 1},
    };
    EXPECT_EQ(split.resolution, Resolution::day);
    EXPECT_EQ(split.points, expected);

    const WakeTrend whole =
        WakeStatistics::trend(samples, WakeMeasure::timeToOff, StatsGrouping::wholeWeek, madrid);
    ASSERT_EQ(whole.points.size(), 3u);
    for (std::size_t i = 0; i < whole.points.size(); ++i) {
        EXPECT_EQ(whole.points[i].weekday, std::nullopt);
        EXPECT_EQ(whole.points[i].date, expected[i].date);
        EXPECT_EQ(whole.points[i].count, expected[i].count);
    }
}

TEST_F(WakeTrendTest, AverageIsOverSamplesNotOverPoints) {
    const std::vector<WakeSample> samples = {on(2026, 3, 2, 10), on(2026, 3, 2, 10),
                                             on(2026, 3, 2, 10), on(2026, 3, 3, 30)};
    const WakeTrend trend =
        WakeStatistics::trend(samples, WakeMeasure::timeToOff, StatsGrouping::wholeWeek, madrid);
    ASSERT_EQ(trend.points.size(), 2u);
    // (10 + 10 + 10 + 30) / 4 is 15, while the mean of the two daily points, 10 and 30, would be
    // 20.
    EXPECT_NEAR(*trend.average, 15, 1e-9);
}

TEST_F(WakeTrendTest, RingsAroundMidnightStayTwentyMinutesApart) {
    // 23:50 one night, 00:10 the next.
    const std::vector<WakeSample> samples = {on(2026, 3, 2, 1430), on(2026, 3, 3, 10)};
    for (const StatsGrouping grouping : allStatsGroupings) {
        SCOPED_TRACE(rawText(grouping));
        const WakeTrend trend =
            WakeStatistics::trend(samples, WakeMeasure::alarmTime, grouping, madrid);
        ASSERT_EQ(trend.points.size(), 2u);
        // The plain difference of 10 and 1430 is -1420. To come out 20 apart, one time has to move
        // by a day of 1440 minutes, so a point's minute can lie outside 0 to 1439 and clockText
        // has to wrap it.
        EXPECT_NEAR(trend.points[1].minute - trend.points[0].minute, 20, 1e-9);
        EXPECT_EQ(clockText(trend.points[0].minute, madrid), "23:50");
        EXPECT_EQ(clockText(trend.points[1].minute, madrid), "0:10");
        // The plain mean (1430 + 10) / 2 is 720, which would read as noon.
        EXPECT_EQ(clockText(*trend.average, madrid), "0:00");
    }
    // The duration measure is used as it is.
    const WakeTrend durations =
        WakeStatistics::trend(samples, WakeMeasure::timeToOff, StatsGrouping::wholeWeek, madrid);
    EXPECT_EQ(durations.points[0].minute, 1430);
    EXPECT_EQ(durations.points[1].minute, 10);
}

TEST_F(WakeTrendTest, WeeksStartOnTheLocalesFirstWeekday) {
    // 1 March 2026 is a Sunday. A sample in May stretches the span to weekly points.
    const auto mexico = Calendar::fixed("America/Mexico_City", "es_MX");
    struct Case {
        const Calendar* calendar;
        int expectedFirstWeekPoints; // points before May
    };
    // In Madrid's Monday-first week the Sunday belongs to the week of 23 February and the Monday
    // to that of 2 March: two points. In Mexico's Sunday-first week both belong to the week of 1
    // March: one point. The 80 days to 20 May are past the 63 that bring weekly points.
    for (const Case& c : {Case{&madrid, 2}, Case{&mexico, 1}}) {
        SCOPED_TRACE(c.calendar->localeId());
        const std::vector<WakeSample> samples = {on(2026, 3, 1, 6, c.calendar),
                                                 on(2026, 3, 2, 8, c.calendar),
                                                 on(2026, 5, 20, 9, c.calendar)};
        const WakeTrend trend = WakeStatistics::trend(samples, WakeMeasure::timeToOff,
                                                      StatsGrouping::wholeWeek, *c.calendar);
        ASSERT_EQ(trend.resolution, Resolution::week);
        ASSERT_EQ(int(trend.points.size()), c.expectedFirstWeekPoints + 1);
        for (const WakePoint& point : trend.points) {
            EXPECT_EQ(point.date, c.calendar->startOfWeek(point.date));
            EXPECT_EQ(c.calendar->components(point.date).weekday, c.calendar->firstWeekday());
        }
    }
}

TEST_F(WakeTrendTest, WeeklyPointsAcrossTheSpringChangeStartAtLocalMidnight) {
    // The clocks go forward on Sunday 29 March 2026; its week began on Monday the 23rd.
    const std::vector<WakeSample> samples = {on(2026, 1, 5, 1), on(2026, 3, 29, 2),
                                             on(2026, 3, 30, 3), on(2026, 4, 5, 4)};
    const WakeTrend trend =
        WakeStatistics::trend(samples, WakeMeasure::timeToOff, StatsGrouping::byWeekday, madrid);
    ASSERT_EQ(trend.resolution, Resolution::week);
    // The week of 23 March is an hour short. Stepping 168 hours from its start would reach 01:00
    // on the 30th, so the expected dates come from the calendar.
    const std::vector<WakePoint> expected = {
        {at(madrid, 2026, 1, 5), 1, 2, 1},
        {at(madrid, 2026, 3, 23), 2, 1, 1},
        // Sunday (1) before Monday (2) in the same week.
        {at(madrid, 2026, 3, 30), 4, 1, 1},
        {at(madrid, 2026, 3, 30), 3, 2, 1},
    };
    EXPECT_EQ(trend.points, expected);
}

TEST_F(WakeTrendTest, MonthlyPointsSplitByWeekday) {
    const std::vector<WakeSample> samples = {
        on(2025, 1, 6, 10),  // Monday
        on(2025, 1, 13, 20), // Monday
        on(2025, 1, 14, 6),  // Tuesday
        on(2025, 2, 28, 1),  // Friday
        on(2026, 3, 31, 2),  // Tuesday, 449 days after the first
    };
    const WakeTrend trend =
        WakeStatistics::trend(samples, WakeMeasure::timeToOff, StatsGrouping::byWeekday, madrid);
    ASSERT_EQ(trend.resolution, Resolution::month);
    const std::vector<WakePoint> expected = {
        {at(madrid, 2025, 1, 1), 15, 2, 2},
        {at(madrid, 2025, 1, 1), 6, 3, 1},
        {at(madrid, 2025, 2, 1), 1, 6, 1},
        {at(madrid, 2026, 3, 1), 2, 3, 1},
    };
    EXPECT_EQ(trend.points, expected);
    // 39 / 5 is 7.8 over the samples; the four points alone would average 24 / 4, or 6.
    EXPECT_NEAR(*trend.average, 39.0 / 5, 1e-9);

    std::set<std::string> identities;
    for (const WakePoint& point : trend.points) {
        identities.insert(point.identity());
    }
    // The two January points share their date, so the weekday has to be part of the identity to
    // tell them apart.
    EXPECT_EQ(identities.size(), trend.points.size());
}

// The weekday is written as 0 when there is none. Whole seconds carry no decimals, and a negative
// date keeps its sign after the separating dash, hence the two dashes in the last case.
TEST(WakePointIdentity, WeekdayAndDateSeconds) {
    EXPECT_EQ((WakePoint{Timestamp{794012400}, 420, std::nullopt, 1}).identity(), "0-794012400");
    EXPECT_EQ((WakePoint{Timestamp{794012400}, 420, 3, 1}).identity(), "3-794012400");
    EXPECT_EQ((WakePoint{Timestamp{-1.5}, 420, 7, 1}).identity(), "7--1.5");
}

} // namespace
} // namespace albrisa
