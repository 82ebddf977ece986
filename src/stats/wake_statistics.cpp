/*
 * Turns wake history into samples, and samples into an average and percentiles. samples() filters
 * the records by period, notes the earliest and latest instants they hold, and converts them all
 * through one LocalTimeTable built over that span. summary() takes one measure from the samples:
 * durations are sorted and summarised as they are, while clock times go through circularSummary(),
 * which unwraps them around their mean direction, sorts and summarises them, and folds the figures
 * back into one day.
 */
#include "stats/wake_statistics.h"

#include "stats/local_time_table.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace albrisa::WakeStatistics {

namespace {

// Minutes from the first ring to completion, not wrapped at midnight; never negative.
double minutesBetween(Timestamp ring, Timestamp completed) {
    const double minutes = (completed - ring) / 60;
    // A NaN difference fails the comparison and becomes 0 as well.
    return minutes > 0 ? minutes : 0;
}

Timestamp ringTime(const WakeRecord& record) {
    return record.ringAt.value_or(record.occurrence);
}

// Divides by the size, so the list must not be empty; circularSummary() and summary() return early
// for that case.
double mean(std::span<const double> values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// Average and percentiles of a list already in ascending order.
WakeSummary summaryOfSorted(std::span<const double> sorted) {
    return WakeSummary{
        .average = mean(sorted),
        .p10 = percentile(sorted, percentile10),
        .p50 = percentile(sorted, percentile50),
        .p90 = percentile(sorted, percentile90),
        .count = int(sorted.size()),
    };
}

} // namespace

double minuteOfDay(Timestamp instant, const Calendar& calendar) {
    if (!std::isfinite(instant.seconds)) {
        return 0;
    }
    const DateComponents components = calendar.components(instant);
    return components.hour * 60 + components.minute + components.second / 60;
}

WakeSample sample(const WakeRecord& record, const Calendar& calendar) {
    const Timestamp ring = ringTime(record);
    return WakeSample{
        .day = calendar.startOfDay(record.occurrence),
        .weekday = calendar.components(record.occurrence).weekday,
        .alarmMinute = minuteOfDay(ring, calendar),
        .offMinute = minuteOfDay(record.completedAt, calendar),
        .minutesToOff = minutesBetween(ring, record.completedAt),
    };
}

std::vector<WakeSample> samples(std::span<const WakeRecord> history, StatsPeriod period,
                                Timestamp now, const Calendar& calendar) {
    const Timestamp start = startDate(period, now, calendar).value_or(Timestamp::distantPast());
    std::vector<const WakeRecord*> kept;
    double earliest = INFINITY;
    double latest = -INFINITY;
    for (const WakeRecord& record : history) {
        if (record.isTest || !(start <= record.occurrence && record.occurrence <= now)) {
            continue;
        }
        kept.push_back(&record);
        // All three instants widen the span because each is converted below. Non-finite ones are
        // left out so they cannot spoil the bounds; if none is finite, the bounds stay reversed,
        // the table stays empty and the calendar answers.
        for (const Timestamp t : {record.occurrence, ringTime(record), record.completedAt}) {
            if (std::isfinite(t.seconds)) {
                earliest = std::min(earliest, t.seconds);
                latest = std::max(latest, t.seconds);
            }
        }
    }
    if (kept.empty()) {
        return {};
    }
    // The same figures as sample(), without a calendar computation per instant.
    const LocalTimeTable local(calendar, Timestamp{earliest}, Timestamp{latest});
    std::vector<WakeSample> result;
    result.reserve(kept.size());
    for (const WakeRecord* record : kept) {
        const Timestamp ring = ringTime(*record);
        result.push_back(WakeSample{
            .day = local.startOfDay(record->occurrence),
            .weekday = local.weekday(record->occurrence),
            .alarmMinute = local.minuteOfDay(ring),
            .offMinute = local.minuteOfDay(record->completedAt),
            .minutesToOff = minutesBetween(ring, record->completedAt),
        });
    }
    // Stable, so wakes of the same day keep their order from the history.
    std::stable_sort(result.begin(), result.end(),
                     [](const WakeSample& a, const WakeSample& b) { return a.day < b.day; });
    return result;
}

double percentile(std::span<const double> sorted, double fraction) {
    if (sorted.empty()) {
        return 0;
    }
    const std::size_t last = sorted.size() - 1;
    // With five values and a fraction of 0.9 the position is 3.6, so the result is sorted[3] plus
    // 0.6 of the step to sorted[4]. The fraction must lie between 0 and 1 to stay inside the list.
    const double position = double(last) * fraction;
    const std::size_t lo = std::size_t(std::floor(position));
    // At the last rank there is no next value; the cap makes the difference 0 and returns the last
    // value itself.
    const std::size_t hi = std::min(lo + 1, last);
    return sorted[lo] + (position - double(lo)) * (sorted[hi] - sorted[lo]);
}

double foldedMinute(double minute) {
    // fmod keeps the sign of its input: 1450 gives 10, but -10 stays -10 and needs a day added to
    // become 1430.
    double folded = std::fmod(minute, minutesPerDay);
    if (folded < 0) {
        folded += minutesPerDay;
    }
    // A tiny negative remainder rounds up to a whole day, which is midnight again.
    if (folded >= minutesPerDay) {
        folded -= minutesPerDay;
    }
    return folded + 0.0; // no negative zero
}

std::vector<double> circularUnwrap(std::span<const double> minutes) {
    if (minutes.empty()) {
        return {};
    }
    constexpr double radiansPerMinute = 2 * std::numbers::pi / minutesPerDay;
    constexpr double halfDay = minutesPerDay / 2;
    constexpr double cancelledResultant = 1e-12; // per value: far above rounding, far below data
    double sines = 0;
    double cosines = 0;
    // Each minute is a unit vector on a 24-hour dial, and the direction of their sum is the
    // circular mean. This way 23:50 and 0:10 average to midnight, where a plain mean would give
    // noon.
    for (const double minute : minutes) {
        sines += std::sin(minute * radiansPerMinute);
        cosines += std::cos(minute * radiansPerMinute);
    }
    // Values evenly around the clock (two wakes twelve hours apart) have no mean direction:
    // sums that are 0 but for rounding count as 0, and atan2(0, 0) makes the mean midnight.
    if (std::hypot(sines, cosines) <= cancelledResultant * double(minutes.size())) {
        sines = 0;
        cosines = 0;
    }
    const double center = foldedMinute(std::atan2(sines, cosines) / radiansPerMinute);
    std::vector<double> unwrapped;
    unwrapped.reserve(minutes.size());
    for (const double minute : minutes) {
        // Wraps the distance from the center into half a day either way. With center 0 and minute
        // 1430, fmod(2150, 1440) is 710, and 710 - 720 puts the value at -10.
        double offset = std::fmod(minute - center + halfDay, minutesPerDay);
        if (offset < 0) {
            offset += minutesPerDay;
        }
        unwrapped.push_back(center + (offset - halfDay));
    }
    return unwrapped;
}

std::optional<WakeSummary> circularSummary(std::span<const double> minutes) {
    if (minutes.empty()) {
        return std::nullopt;
    }
    // Sorting has to follow unwrapping, since the percentiles need neighbours on the clock side by
    // side. 23:50 and 0:10 end up 20 minutes apart, so p10 lies 2 minutes after the earlier one,
    // at 23:52.
    std::vector<double> unwrapped = circularUnwrap(minutes);
    std::sort(unwrapped.begin(), unwrapped.end());
    WakeSummary result = summaryOfSorted(unwrapped);
    // Folded only now, because the unwrapped figures may lie below 0 or beyond 1440 and
    // interpolating between folded values would cross the whole day.
    for (double* figure : {&result.average, &result.p10, &result.p50, &result.p90}) {
        *figure = foldedMinute(*figure);
    }
    return result;
}

std::optional<WakeSummary> summary(std::span<const WakeSample> samples, WakeMeasure measure) {
    if (samples.empty()) {
        return std::nullopt;
    }
    std::vector<double> values;
    values.reserve(samples.size());
    for (const WakeSample& s : samples) {
        values.push_back(s.value(measure));
    }
    // Clock values are passed on unsorted: their order means nothing until they are unwrapped.
    if (isClockMeasure(measure)) {
        return circularSummary(values);
    }
    std::sort(values.begin(), values.end());
    return summaryOfSorted(values);
}

} // namespace albrisa::WakeStatistics
