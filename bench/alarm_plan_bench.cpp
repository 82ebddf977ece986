// The plan queries the controller runs on every clock tick and reconciliation.
#include "model/alarm_plan.h"
#include "platform/secure_random.h"

#include <benchmark/benchmark.h>

namespace {

using namespace albrisa;

// Seven days with their own times, an override, a dismissed occurrence, a wake in progress with
// its re-rings, and full bounded lists.
struct Scenario {
    Calendar calendar = Calendar::fixed("Europe/Madrid", "es_ES");
    AlbrisaState state;
    Timestamp now;

    Scenario() {
        auto at = [&](int day, int hour, int minute) {
            return *calendar.makeInstant(2026, 3, day, hour, minute);
        };
        AlarmSettings& settings = state.settings;
        settings.isEnabled = true;
        settings.sameTimeEveryDay = false;
        for (Weekday day = 1; day <= 7; ++day) {
            settings.dayTimes[day] = AlarmTime{5 + day / 2, 10 * (day % 6)};
        }
        settings.dayOverride = at(5, 6, 15); // Thursday
        state.armedSince = at(1, 12, 0);

        // Monday 2026-03-02 at 07:20, ten minutes into the wake of 07:10.
        now = at(2, 7, 20);
        const Timestamp ringing = at(2, 7, 10);
        for (int i = 0; i < 15; ++i) {
            state.retries.push_back(
                RetryRecord{randomUuid(), ringing, ringing + 60.0 * (i + 1) * (i + 2) / 2});
        }
        state.setFirstRing(ringing, ringing + 2);
        for (int i = 58; i >= 1; --i) {
            state.markCompleted(ringing - 86400.0 * i);
        }
        state.markCompleted(at(4, 7, 0)); // Wednesday dismissed in advance
        state.markCompleted(at(7, 7, 0)); // Saturday dismissed in advance
    }
};

void allPlanQueries(benchmark::State& run) {
    const Scenario s;
    for (auto _ : run) {
        benchmark::DoNotOptimize(plans(s.state, s.now, s.calendar));
        benchmark::DoNotOptimize(activeOverride(s.state, s.now));
        benchmark::DoNotOptimize(nextFireDate(s.state, s.now, s.calendar));
        benchmark::DoNotOptimize(nextDismissedOccurrence(s.state, s.now, s.calendar));
        benchmark::DoNotOptimize(activeSession(s.state, s.now, s.calendar));
        benchmark::DoNotOptimize(dismissableOccurrence(s.state, s.now, s.calendar));
    }
}
BENCHMARK(allPlanQueries)->Unit(benchmark::kMicrosecond);

void plansQuery(benchmark::State& run) {
    const Scenario s;
    for (auto _ : run) {
        benchmark::DoNotOptimize(plans(s.state, s.now, s.calendar));
    }
}
BENCHMARK(plansQuery)->Unit(benchmark::kMicrosecond);

void activeSessionQuery(benchmark::State& run) {
    const Scenario s;
    for (auto _ : run) {
        benchmark::DoNotOptimize(activeSession(s.state, s.now, s.calendar));
    }
}
BENCHMARK(activeSessionQuery)->Unit(benchmark::kMicrosecond);

void dismissableOccurrenceQuery(benchmark::State& run) {
    // Three hours before the next alarm, with no wake in progress: the full path.
    Scenario s;
    s.state.retries.clear();
    s.state.markCompleted(*s.calendar.makeInstant(2026, 3, 2, 7, 10));
    s.now = *s.calendar.makeInstant(2026, 3, 3, 4, 0);
    for (auto _ : run) {
        benchmark::DoNotOptimize(dismissableOccurrence(s.state, s.now, s.calendar));
    }
}
BENCHMARK(dismissableOccurrenceQuery)->Unit(benchmark::kMicrosecond);

void weeklySearch(benchmark::State& run) {
    const Scenario s;
    for (auto _ : run) {
        benchmark::DoNotOptimize(s.calendar.nextMatch(s.now, 5, 6, 30));
        benchmark::DoNotOptimize(s.calendar.previousMatch(s.now, 5, 6, 30));
    }
}
BENCHMARK(weeklySearch)->Unit(benchmark::kMicrosecond);

} // namespace
