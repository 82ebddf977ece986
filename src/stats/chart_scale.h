#pragma once

#include "stats/wake_measure.h"

#include <span>

namespace albrisa {

// The vertical axis of a trend chart: marks every `step` from `lower` to `upper`. Minutes of
// day for clock measures (unfolded, like the points), minutes for the time to switch off.
struct ChartScale {
    double lower = 0;
    double upper = 0;
    double step = 0;

    friend bool operator==(const ChartScale&, const ChartScale&) = default;
};

namespace WakeStatistics {

// Round steps around the values, with a third of a step of room above and below them.
ChartScale chartScale(std::span<const double> values, WakeMeasure measure);

} // namespace WakeStatistics

} // namespace albrisa
