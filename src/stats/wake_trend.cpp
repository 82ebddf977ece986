#include "stats/wake_trend.h"

#include "stats/bucket_key.h"
#include "stats/local_time_table.h"
#include "stats/wake_statistics.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

namespace albrisa::WakeStatistics {

namespace {

constexpr double secondsPerDay = 86400;
// From the start of a week or month, an instant well inside the next one.
constexpr double intoNextWeek = 7.5 * secondsPerDay;
constexpr double intoNextMonth = 32 * secondsPerDay;
// Week and month starts lie at most this far before a sample's day.
constexpr double longestBucket = 31 * secondsPerDay;

struct Bucket {
    double sum = 0;
    int count = 0;
};

// The week or month that holds each day. Samples come mostly in day order, so the last range
// found usually holds the next day too.
class BucketRanges {
public:
    BucketRanges(WakeTrend::Resolution resolution, const LocalTimeTable& local)
        : resolution_(resolution), local_(local) {}

    Timestamp startFor(Timestamp day) {
        if (!(start_ <= day && day < end_)) {
            if (resolution_ == WakeTrend::Resolution::week) {
                start_ = local_.startOfWeek(day);
                end_ = local_.startOfWeek(start_ + intoNextWeek);
            } else {
                start_ = local_.startOfMonth(day);
                end_ = local_.startOfMonth(start_ + intoNextMonth);
            }
            // A range that does not hold the day (should the calendar misplace it) is not kept.
            if (!(start_ <= day && day < end_)) {
                const Timestamp start = start_;
                start_ = end_ = Timestamp{};
                return start;
            }
        }
        return start_;
    }

private:
    WakeTrend::Resolution resolution_;
    const LocalTimeTable& local_;
    Timestamp start_;
    Timestamp end_;
};

} // namespace

WakeTrend::Resolution resolutionForSpan(std::optional<int> span) {
    if (!span || *span < weeklyFromSpan) {
        return WakeTrend::Resolution::day;
    }
    return *span < monthlyFromSpan ? WakeTrend::Resolution::week : WakeTrend::Resolution::month;
}

WakeTrend trend(std::span<const WakeSample> samples, WakeMeasure measure, StatsGrouping grouping,
                const Calendar& calendar) {
    if (samples.empty()) {
        return WakeTrend{};
    }
    const auto [earliest, latest] =
        std::minmax_element(samples.begin(), samples.end(),
                            [](const WakeSample& a, const WakeSample& b) { return a.day < b.day; });
    const WakeTrend::Resolution resolution =
        resolutionForSpan(calendar.dayDifference(earliest->day, latest->day));

    std::vector<double> values;
    values.reserve(samples.size());
    for (const WakeSample& s : samples) {
        values.push_back(s.value(measure));
    }
    if (isClockMeasure(measure)) {
        values = circularUnwrap(values);
    }

    std::optional<LocalTimeTable> local;
    std::optional<BucketRanges> ranges;
    if (resolution != WakeTrend::Resolution::day) {
        local.emplace(calendar, earliest->day - longestBucket, latest->day + intoNextMonth);
        ranges.emplace(resolution, *local);
    }
    std::unordered_map<BucketKey, Bucket> buckets;
    std::array<std::pair<BucketKey, Bucket*>, 8> recent{};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const WakeSample& s = samples[i];
        const BucketKey key{
            .date = ranges ? ranges->startFor(s.day) : s.day,
            .weekday =
                grouping == StatsGrouping::byWeekday ? std::optional(s.weekday) : std::nullopt,
        };
        // Samples in day order mostly fall in the bucket the last one of their weekday used
        // (slot 0 without a weekday); elements of the map stay put as it grows.
        Bucket* bucket = nullptr;
        if (const int slot = key.weekday.value_or(0); slot >= 0 && slot < int(recent.size())) {
            auto& [recentKey, recentBucket] = recent[std::size_t(slot)];
            if (recentBucket == nullptr || !(recentKey == key)) {
                recentKey = key;
                recentBucket = &buckets[key];
            }
            bucket = recentBucket;
        } else {
            bucket = &buckets[key];
        }
        bucket->sum += values[i];
        ++bucket->count;
    }

    WakeTrend result;
    result.resolution = resolution;
    result.points.reserve(buckets.size());
    for (const auto& [key, bucket] : buckets) {
        result.points.push_back(WakePoint{
            .date = key.date,
            .minute = bucket.sum / bucket.count,
            .weekday = key.weekday,
            .count = bucket.count,
        });
    }
    std::sort(result.points.begin(), result.points.end(),
              [](const WakePoint& a, const WakePoint& b) {
                  if (a.date != b.date) {
                      return a.date < b.date;
                  }
                  return a.weekday.value_or(0) < b.weekday.value_or(0);
              });
    result.average = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    return result;
}

} // namespace albrisa::WakeStatistics
