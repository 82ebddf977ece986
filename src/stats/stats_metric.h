#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace albrisa {

// Which view the statistics screen shows: summaries or trend charts; stored as its raw text.
enum class StatsMetric : int {
    average = 0,
    evolution = 1,
};

inline constexpr std::array<StatsMetric, 2> allStatsMetrics{StatsMetric::average,
                                                            StatsMetric::evolution};

// "average", "evolution".
constexpr std::string_view rawText(StatsMetric metric) {
    switch (metric) {
    case StatsMetric::average:
        return "average";
    case StatsMetric::evolution:
        return "evolution";
    }
    return {};
}

constexpr std::optional<StatsMetric> statsMetricFromRaw(std::string_view raw) {
    for (StatsMetric metric : allStatsMetrics) {
        if (rawText(metric) == raw) {
            return metric;
        }
    }
    return std::nullopt;
}

} // namespace albrisa
