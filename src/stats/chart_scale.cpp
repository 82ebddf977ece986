#include "stats/chart_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace albrisa::WakeStatistics {

namespace {

constexpr ChartScale emptyScale{.lower = 0, .upper = 60, .step = 15};

// Steps for durations, in minutes: the first that spans the values in four marks.
constexpr std::array<double, 7> durationSteps{1, 2, 5, 10, 15, 30, 60};
constexpr double marksPerSpan = 4;

double durationStep(double spread) {
    for (const double step : durationSteps) {
        if (spread <= marksPerSpan * step) {
            return step;
        }
    }
    // Whole hours, about four intervals.
    return std::ceil(spread / marksPerSpan / 60) * 60;
}

double clockStep(double spread) {
    if (spread <= 60) {
        return 15;
    }
    if (spread <= 180) {
        return 30;
    }
    return spread <= 480 ? 60 : 120;
}

} // namespace

ChartScale chartScale(std::span<const double> values, WakeMeasure measure) {
    // Values that are not numbers have no place on an axis.
    double lowest = INFINITY;
    double highest = -INFINITY;
    for (const double value : values) {
        if (std::isfinite(value)) {
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
    }
    if (lowest > highest) {
        return emptyScale;
    }
    const double spread = highest - lowest;
    const bool isDuration = !isClockMeasure(measure);
    const double step = isDuration ? durationStep(spread) : clockStep(spread);
    double lower = step * std::floor((lowest - step / 3) / step);
    if (isDuration && lower < 0) {
        lower = 0;
    }
    const double upper = step * std::ceil((highest + step / 3) / step);
    return ChartScale{.lower = lower + 0.0, .upper = upper, .step = step};
}

} // namespace albrisa::WakeStatistics
