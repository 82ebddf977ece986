// The statistics screen recomputes everything on each redraw (every 5 seconds): these measure
// that over the longest history the state keeps.
#include "model/albrisa_state.h"
#include "model/calendar.h"
#include "stats/chart_scale.h"
#include "stats/wake_statistics.h"
#include "stats/wake_trend.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace albrisa;

constexpr int wakes = int(AlbrisaState::maxOtherHistory); // 3700
// From March 2016 to March 2026 there are two leap days, so 10 * 365 + 2.
constexpr int days = 3652;                                // ten years

// Wakes spread over ten years, newest first, mostly between 06:00 and 08:00 with a few around
// midnight, first rings up to 90 s late and 1 to 30 minutes to switch off.
std::vector<WakeRecord> longHistory(const Calendar& calendar) {
    // The fixed seed gives the same history on each run of the same build, so timings can be
    // compared.
    std::mt19937 random(20260302);
    std::uniform_int_distribution<int> morning(360, 480);
    std::uniform_real_distribution<double> ringDelay(0, 90);
    std::uniform_real_distribution<double> toOff(1, 30);
    const Timestamp first = *calendar.makeInstant(2016, 3, 1, 12);
    std::vector<WakeRecord> history;
    history.reserve(wakes);
    for (int i = 0; i < wakes; ++i) {
        // Integer division spreads the wakes evenly. There are 48 more wakes than days, so some
        // days get two: i = 0 and i = 1 both fall on day 0, i = 2 on day 1. The product stays
        // below 14 million, well within an int.
        const Timestamp day = calendar.startOfDay(calendar.addingDays(first, i * days / wakes));
        // Every 25th wake goes around midnight. For multiples of 25, i % 20 is 0, 5, 10 or 15, so
        // the minute is 1430, 1435, 1440 or 1445: 23:50, 23:55, or 00:00 and 00:05 of the
        // following day.
        const int minute = i % 25 == 0 ? 1430 + i % 20 : morning(random);
        const Timestamp occurrence = day + minute * 60.0;
        const Timestamp ring = occurrence + ringDelay(random);
        history.push_back(WakeRecord{.occurrence = occurrence,
                                     .completedAt = ring + toOff(random) * 60,
                                     .solved = 12,
                                     .mistakes = 1,
                                     .isTest = false,
                                     .sound = "Amanecer",
                                     .ringAt = ring});
    }
    // Built from the earliest day to the latest, then reversed; Fixture relies on front() being
    // from the last day.
    std::reverse(history.begin(), history.end());
    return history;
}

// The order of the members matters: each initializer uses the ones declared above it, the history
// the calendar and now the history. now is an hour after the newest wake was switched off, so the
// periods are counted from the data and not from the machine's clock.
struct Fixture {
    Calendar calendar = Calendar::fixed("Europe/Madrid", "es_ES");
    std::vector<WakeRecord> history = longHistory(calendar);
    Timestamp now = history.front().completedAt + 3600;
};

// What one redraw of either view needs for one period.
void recompute(const Fixture& f, StatsPeriod period) {
    const auto samples = WakeStatistics::samples(f.history, period, f.now, f.calendar);
    benchmark::DoNotOptimize(samples.data());
    for (const WakeMeasure measure : allWakeMeasures) {
        benchmark::DoNotOptimize(WakeStatistics::summary(samples, measure));
        for (const StatsGrouping grouping : allStatsGroupings) {
            const WakeTrend trend = WakeStatistics::trend(samples, measure, grouping, f.calendar);
            // The scale takes plain minutes, so copying them out of the trend's points is part of
            // the measured time.
            std::vector<double> minutes;
            minutes.reserve(trend.points.size());
            for (const WakePoint& point : trend.points) {
                minutes.push_back(point.minute);
            }
            benchmark::DoNotOptimize(WakeStatistics::chartScale(minutes, measure));
        }
    }
}

// Every period: the samples, three summaries and three trends in both groupings.
void BM_FullRecomputeAllPeriods(benchmark::State& state) {
    const Fixture f;
    for (auto _ : state) {
        for (const StatsPeriod period : allStatsPeriods) {
            recompute(f, period);
        }
    }
}
BENCHMARK(BM_FullRecomputeAllPeriods)->Unit(benchmark::kMillisecond);

void BM_RecomputeOnePeriod(benchmark::State& state) {
    const Fixture f;
    // The benchmark's argument indexes this list directly, so the range in the registration below
    // must stay within its length.
    const StatsPeriod period = allStatsPeriods[std::size_t(state.range(0))];
    state.SetLabel(std::string(rawText(period)));
    for (auto _ : state) {
        recompute(f, period);
    }
}
BENCHMARK(BM_RecomputeOnePeriod)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_SamplesAlways(benchmark::State& state) {
    const Fixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            WakeStatistics::samples(f.history, StatsPeriod::always, f.now, f.calendar));
    }
}
BENCHMARK(BM_SamplesAlways)->Unit(benchmark::kMicrosecond);

void BM_MonthlyTrendByWeekday(benchmark::State& state) {
    const Fixture f;
    // Computed once outside the loop, which leaves only the trend in the measured time.
    const auto samples = WakeStatistics::samples(f.history, StatsPeriod::always, f.now, f.calendar);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WakeStatistics::trend(samples, WakeMeasure::offTime,
                                                       StatsGrouping::byWeekday, f.calendar));
    }
}
BENCHMARK(BM_MonthlyTrendByWeekday)->Unit(benchmark::kMicrosecond);

// The same samples without the offset table: one calendar computation per instant.
void BM_SamplesAlwaysRecordByRecord(benchmark::State& state) {
    const Fixture f;
    for (auto _ : state) {
        std::vector<WakeSample> samples;
        // Reserved up front so that growing the vector does not blur the comparison with
        // BM_SamplesAlways, which covers the same history.
        samples.reserve(f.history.size());
        for (const WakeRecord& record : f.history) {
            samples.push_back(WakeStatistics::sample(record, f.calendar));
        }
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_SamplesAlwaysRecordByRecord)->Unit(benchmark::kMicrosecond);

} // namespace
