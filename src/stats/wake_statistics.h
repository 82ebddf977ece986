#pragma once

#include "model/alarm_records.h"
#include "model/calendar.h"
#include "stats/stats_period.h"
#include "stats/wake_measure.h"
#include "stats/wake_sample.h"
#include "stats/wake_summary.h"

#include <optional>
#include <span>
#include <vector>

namespace albrisa::WakeStatistics {

inline constexpr double minutesPerDay = 1440;
inline constexpr double percentile10 = 0.1;
inline constexpr double percentile50 = 0.5;
inline constexpr double percentile90 = 0.9;

// hour * 60 + minute + second / 60 of the instant in the calendar; 0 for an instant the
// calendar cannot place.
double minuteOfDay(Timestamp instant, const Calendar& calendar);

// The sample of one completed wake. Its day and weekday follow the occurrence; the ring time
// is the first ring when known, else the occurrence.
WakeSample sample(const WakeRecord& record, const Calendar& calendar);

// The samples of the non-test wakes whose occurrence lies in the period's window ending at
// `now` (both ends included), oldest day first.
std::vector<WakeSample> samples(std::span<const WakeRecord> history, StatsPeriod period,
                                Timestamp now, const Calendar& calendar);

// Linear interpolation between closest ranks of an ascending list; 0 for an empty one.
double percentile(std::span<const double> sorted, double fraction);

// Minutes of day moved by whole days to within half a day of their circular mean, in input
// order: values on both sides of midnight end up next to each other.
std::vector<double> circularUnwrap(std::span<const double> minutes);

// Average and percentiles of minutes of day on the circle, folded back into [0, 1440).
std::optional<WakeSummary> circularSummary(std::span<const double> minutes);

// The summary of one measure over the samples; absent for no samples.
std::optional<WakeSummary> summary(std::span<const WakeSample> samples, WakeMeasure measure);

// A minute value folded into [0, 1440).
double foldedMinute(double minute);

} // namespace albrisa::WakeStatistics
