/*
 * Checks the figures that summarise samples: percentiles, averages, and the treatment of clock
 * times as points on a circle of 1440 minutes. Clock values are first unwrapped onto a line where
 * neighbours across midnight sit side by side, then averaged and ranked there, and the results are
 * folded back into one day. Durations skip the unwrapping and folding.
 */
#include "stats/clock_text.h"
#include "stats/wake_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace albrisa {
namespace {

using WakeStatistics::circularSummary;
using WakeStatistics::circularUnwrap;
using WakeStatistics::percentile;

TEST(Percentile, InterpolatesBetweenClosestRanks) {
    struct Case {
        std::vector<double> sorted;
        double fraction;
        double expected;
    };
    // The rank is fraction * (n - 1). For 1, 2, 3, 10 at 0.9 it is 2.7, so the result lies 0.7 of
    // the way from 3 to 10, which is 7.9. Input must already be sorted; an empty list gives 0, and
    // fraction 1.0 lands on the last value, with no neighbour above it.
    const Case cases[] = {
        {{}, 0.5, 0},
        {{7}, 0.1, 7},
        {{7}, 0.9, 7},
        {{4, 10}, 0.1, 4.6},
        {{4, 10}, 0.5, 7},
        {{4, 10}, 0.9, 9.4},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0.1, 2},
        {{1, 2, 3, 10}, 0.5, 2.5},
        {{1, 2, 3, 10}, 0.9, 7.9},
        {{1, 2, 3, 10}, 1.0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sorted) + " at " + std::to_string(c.fraction));
        EXPECT_NEAR(percentile(c.sorted, c.fraction), c.expected, 1e-9);
    }
}

TEST(CircularUnwrap, PutsValuesOnBothSidesOfMidnightNextToEachOtherInInputOrder) {
    EXPECT_TRUE(circularUnwrap({}).empty());
    // Either -10, 10, -5, 30 or the same values a day later would pass: the checks fix the gaps
    // and the whole-day shifts, not the day chosen.
    const std::vector<double> minutes = {1430, 10, 1435, 30};
    const std::vector<double> unwrapped = circularUnwrap(minutes);
    ASSERT_EQ(unwrapped.size(), minutes.size());
    // Whole days apart from the input, and all within a few minutes of each other.
    for (std::size_t i = 0; i < minutes.size(); ++i) {
        const double days = (unwrapped[i] - minutes[i]) / 1440;
        EXPECT_NEAR(days, std::round(days), 1e-9);
    }
    EXPECT_NEAR(unwrapped[1] - unwrapped[0], 20, 1e-9);
    EXPECT_NEAR(unwrapped[3] - unwrapped[2], 35, 1e-9);
    // Opposite values have no mean direction: the mean is midnight, whatever the rounding.
    for (const std::vector<double>& opposite :
         {std::vector<double>{0, 720}, {300, 1020}, {0, 480, 960}, {1439, 719}}) {
        SCOPED_TRACE(::testing::PrintToString(opposite));
        // With midnight as the mean, results lie from -720 up to but not including 720. The pair
        // 300 and 1020 becomes 300 and -420, and adding 1440 to -420 gives 1020 again.
        const std::vector<double> result = circularUnwrap(opposite);
        for (std::size_t i = 0; i < opposite.size(); ++i) {
            EXPECT_GE(result[i], -720);
            EXPECT_LT(result[i], 720);
            EXPECT_NEAR(std::fmod(result[i] + 1440, 1440), opposite[i], 1e-9);
        }
    }
    // Values away from midnight are left where they are.
    const std::vector<double> morning = {400, 430, 415};
    EXPECT_EQ(circularUnwrap(morning).size(), 3u);
    for (std::size_t i = 0; i < morning.size(); ++i) {
        EXPECT_NEAR(circularUnwrap(morning)[i], morning[i], 1e-9);
    }
}

TEST(CircularSummary, AveragesAroundMidnightNotNoon) {
    const auto madrid = Calendar::fixed("Europe/Madrid", "es_ES");
    {
        const std::vector<double> offs = {1430, 10}; // 23:50 and 00:10
        const auto summary = circularSummary(offs);
        ASSERT_TRUE(summary);
        EXPECT_EQ(clockText(summary->average, madrid), "0:00");
        // Rounding may leave the average a hair above 0 or a hair below 1440. Both are next to
        // midnight, so the shorter way round is measured.
        EXPECT_LT(std::min(summary->average, 1440 - summary->average), 1e-6);
        EXPECT_EQ(summary->count, 2);
    }
    {
        const std::vector<double> offs = {1380, 1410, 30}; // 23:00, 23:30, 00:30
        const auto summary = circularSummary(offs);
        ASSERT_TRUE(summary);
        // Unwrapped, the values are 1380, 1410 and 1470. Their plain mean is 4260 / 3 = 1420, and
        // the 10th percentile is 1380 + 0.2 * 30 = 1386.
        EXPECT_NEAR(summary->average, 1420, 1e-9);
        EXPECT_NEAR(summary->p50, 1410, 1e-9);
        EXPECT_NEAR(summary->p10, 1386, 1e-9);
        // 1458 (00:18) on the unwrapped line, folded back into the day.
        EXPECT_NEAR(summary->p90, 18, 1e-9);
        EXPECT_EQ(summary->count, 3);
    }
}

TEST(CircularSummary, FiguresAreFoldedIntoOneDay) {
    for (const std::vector<double>& offs :
         {std::vector<double>{1439.9, 0.2}, {0, 1439.999999}, {720}, {0}, {1439.5, 1439.7}}) {
        SCOPED_TRACE(::testing::PrintToString(offs));
        const auto summary = circularSummary(offs);
        ASSERT_TRUE(summary);
        for (const double figure : {summary->average, summary->p10, summary->p50, summary->p90}) {
            EXPECT_GE(figure, 0);
            // Adding 1440 to a tiny negative number can round to exactly 1440, which is outside
            // the day. The sign check after this one catches -0.0, which passes the comparison
            // with 0.
            EXPECT_LT(figure, 1440);
            EXPECT_FALSE(std::signbit(figure));
        }
    }
}

TEST(Summary, OneSampleIsItsOwnAverageAndEveryPercentile) {
    const WakeSample one{
        .day = {}, .weekday = 2, .alarmMinute = 421, .offMinute = 1439.5, .minutesToOff = 18.5};
    const WakeSample samples[] = {one};
    for (const WakeMeasure measure : allWakeMeasures) {
        SCOPED_TRACE(measureName(measure));
        const auto summary = WakeStatistics::summary(samples, measure);
        ASSERT_TRUE(summary);
        const double value = one.value(measure);
        // The equality is exact, so a lone value such as 1439.5 must come through without rounding
        // noise from the circular arithmetic.
        EXPECT_EQ(*summary, (WakeSummary{value, value, value, value, 1}));
    }
}

TEST(Summary, TimeToOffIsAPlainDurationAndClockMeasuresAreCircular) {
    const std::vector<WakeSample> samples = {
        {.day = {}, .weekday = 2, .alarmMinute = 1430, .offMinute = 1434, .minutesToOff = 4},
        {.day = {}, .weekday = 3, .alarmMinute = 10, .offMinute = 20, .minutesToOff = 10},
    };
    const auto toOff = WakeStatistics::summary(samples, WakeMeasure::timeToOff);
    ASSERT_TRUE(toOff);
    EXPECT_NEAR(toOff->average, 7, 1e-9);
    EXPECT_NEAR(toOff->p10, 4.6, 1e-9);
    EXPECT_NEAR(toOff->p50, 7, 1e-9);
    EXPECT_NEAR(toOff->p90, 9.4, 1e-9);
    EXPECT_EQ(toOff->count, 2);

    const auto ring = WakeStatistics::summary(samples, WakeMeasure::alarmTime);
    ASSERT_TRUE(ring);
    EXPECT_LT(std::min(ring->average, 1440 - ring->average), 1e-6);
    const auto off = WakeStatistics::summary(samples, WakeMeasure::offTime);
    ASSERT_TRUE(off);
    // Minutes 1434 and 20 unwrap to -6 and 20, whose mean is 7; a plain mean would give 727, just
    // after noon.
    EXPECT_NEAR(off->average, 7, 1e-6);

    // Long durations are not folded into a day.
    const WakeSample slow[] = {
        {.day = {}, .weekday = 1, .alarmMinute = 0, .offMinute = 0, .minutesToOff = 2000}};
    // Folding would turn 2000 into 560.
    EXPECT_NEAR(WakeStatistics::summary(slow, WakeMeasure::timeToOff)->average, 2000, 1e-9);
}

} // namespace
} // namespace albrisa
