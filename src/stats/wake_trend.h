#pragma once

#include "model/calendar.h"
#include "stats/stats_grouping.h"
#include "stats/wake_measure.h"
#include "stats/wake_point.h"
#include "stats/wake_sample.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace albrisa {

// How a measure evolved: averages per day, week or month.
struct WakeTrend {
    enum class Resolution : int {
        day = 0,
        week = 1,
        month = 2,
    };

    Resolution resolution = Resolution::day;
    std::vector<WakePoint> points; // by date, then weekday
    // Mean over all samples (not over points); unfolded for clock measures, like the points.
    std::optional<double> average;

    friend bool operator==(const WakeTrend&, const WakeTrend&) = default;
};

// "day", "week", "month".
constexpr std::string_view resolutionName(WakeTrend::Resolution resolution) {
    switch (resolution) {
    case WakeTrend::Resolution::day:
        return "day";
    case WakeTrend::Resolution::week:
        return "week";
    case WakeTrend::Resolution::month:
        return "month";
    }
    return {};
}

namespace WakeStatistics {

// Spans of days between the earliest and the latest sample from which points become weekly
// and monthly averages.
inline constexpr int weeklyFromSpan = 63;   // days
inline constexpr int monthlyFromSpan = 435; // days

// The resolution for samples whose days lie `span` calendar days apart (absent: unknown).
WakeTrend::Resolution resolutionForSpan(std::optional<int> span);

// One point per bucket (day, week or month by the spread of the samples' days; split by
// weekday when asked). Clock measures are unwrapped around their common circular mean first,
// so a line through wakes on both sides of midnight does not jump.
WakeTrend trend(std::span<const WakeSample> samples, WakeMeasure measure, StatsGrouping grouping,
                const Calendar& calendar);

} // namespace WakeStatistics

} // namespace albrisa
