/*
 * Checks the period, grouping and metric choices of the statistics: their texts, the way back from
 * text to value, and the start date that a period gives for a certain moment. A known text must
 * survive the round trip, and an unknown one must give an empty optional.
 */
#include "stats/stats_grouping.h"
#include "stats/stats_metric.h"
#include "stats/stats_period.h"
#include "stats_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace albrisa {
namespace {

// The type of choice selects the rawText overload, so one helper serves the three enums. The
// result keeps the order of the array.
template <typename Choice, std::size_t N>
std::vector<std::string> rawTexts(const std::array<Choice, N>& all) {
    std::vector<std::string> texts;
    for (const Choice choice : all) {
        texts.emplace_back(rawText(choice));
    }
    return texts;
}

TEST(StatsChoices, RawTextsInDeclarationOrderAndReadBack) {
    // The texts are spelled out here because the round trips below would still pass if a text were
    // changed in both directions at once.
    EXPECT_EQ(rawTexts(allStatsPeriods),
              (std::vector<std::string>{"always", "year", "month", "week"}));
    EXPECT_EQ(rawTexts(allStatsGroupings), (std::vector<std::string>{"byWeekday", "wholeWeek"}));
    EXPECT_EQ(rawTexts(allStatsMetrics), (std::vector<std::string>{"average", "evolution"}));
    for (const StatsPeriod period : allStatsPeriods) {
        EXPECT_EQ(statsPeriodFromRaw(rawText(period)), period);
    }
    for (const StatsGrouping grouping : allStatsGroupings) {
        EXPECT_EQ(statsGroupingFromRaw(rawText(grouping)), grouping);
    }
    for (const StatsMetric metric : allStatsMetrics) {
        EXPECT_EQ(statsMetricFromRaw(rawText(metric)), metric);
    }
    EXPECT_LT(StatsPeriod::always, StatsPeriod::week);
}

TEST(StatsChoices, TextThatNamesNoCaseGivesNoValue) {
    // Matching is exact: capitals, a leading space, a plural or a number must not be accepted. No
    // entry is a valid text of one of the three enums, so one list can serve all three parsers.
    for (const char* text : {"", "Week", "weeks", "day", " month", "byweekday", "1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(statsPeriodFromRaw(text), std::nullopt);
        EXPECT_EQ(statsGroupingFromRaw(text), std::nullopt);
        EXPECT_EQ(statsMetricFromRaw(text), std::nullopt);
    }
}

TEST(StatsPeriodStart, StepsBackByCalendarUnitsKeepingTheWallTime) {
    const auto madrid = Calendar::fixed("Europe/Madrid", "es_ES");
    using test::at;
    struct Case {
        const char* name;
        StatsPeriod period;
        Timestamp now;
        std::optional<Timestamp> expected;
    };
    // Subtracting 7 * 24 hours from 2 April 08:00 would land on 07:00, because the clocks moved
    // forward in between. Where the target month lacks the day, its last day is used: 31 March
    // 2026 gives 28 February.
    const Case cases[] = {
        {"always has no start", StatsPeriod::always, at(madrid, 2026, 3, 2, 8), std::nullopt},
        {"a week is seven days", StatsPeriod::week, at(madrid, 2026, 3, 9, 8),
         at(madrid, 2026, 3, 2, 8)},
        // 167 hours across the spring change, still 08:00.
        {"a week across the clock change", StatsPeriod::week, at(madrid, 2026, 4, 2, 8),
         at(madrid, 2026, 3, 26, 8)},
        {"a month back from the 31st ends in February", StatsPeriod::month,
         at(madrid, 2026, 3, 31, 8), at(madrid, 2026, 2, 28, 8)},
        {"a month back in a leap year", StatsPeriod::month, at(madrid, 2024, 3, 30, 23, 59),
         at(madrid, 2024, 2, 29, 23, 59)},
        {"a year back from the 29th of February", StatsPeriod::year, at(madrid, 2024, 2, 29, 8),
         at(madrid, 2023, 2, 28, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startDate(c.period, c.now, madrid), c.expected);
    }
}

} // namespace
} // namespace albrisa
