/*
 * Names the ways to group statistics and converts them to stored text and back. Reading searches
 * the list through rawText(), so both directions share one set of strings.
 */
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace albrisa {

// Whether trends and summaries are split by weekday; stored as its raw text.
enum class StatsGrouping : int {
    byWeekday = 0,
    wholeWeek = 1,
};

// A new enumerator must be added here too, or its text could not be read back.
inline constexpr std::array<StatsGrouping, 2> allStatsGroupings{StatsGrouping::byWeekday,
                                                                StatsGrouping::wholeWeek};

// "byWeekday", "wholeWeek".
constexpr std::string_view rawText(StatsGrouping grouping) {
    switch (grouping) {
    case StatsGrouping::byWeekday:
        return "byWeekday";
    case StatsGrouping::wholeWeek:
        return "wholeWeek";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

constexpr std::optional<StatsGrouping> statsGroupingFromRaw(std::string_view raw) {
    for (StatsGrouping grouping : allStatsGroupings) {
        if (rawText(grouping) == raw) {
            return grouping;
        }
    }
    return std::nullopt;
}

} // namespace albrisa
