// Controller time of one reconciliation with everything already in place: seven weekly
// alarms, an override, fifteen re-rings and a test, against the in-memory alarm service.
#include "support/fake_alarm_backend.h"

#include "controller/alarm_controller.h"
#include "platform/memory_key_value_store.h"
#include "platform/virtual_clock.h"
#include "sound/sound_library.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace albrisa;

// Gives up after 100 rounds, so a controller that never falls idle cannot hang the set-up; the
// state check before the timed loop then decides whether the benchmark runs.
void settle(AlarmController& controller) {
    for (int i = 0; i < 100 && !controller.isIdle(); ++i) {
        VirtualClock::settle();
    }
}

void BM_ReconcileSteadyState(benchmark::State& bench) {
    // QCoreApplication keeps a reference to argc, so it must outlive the application.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");
    VirtualClock clock(*madrid.makeInstant(2026, 3, 2, 6, 0), madrid);
    FakeAlarmBackend backend;
    MemoryKeyValueStore store;
    std::vector<SoundInfo> catalogue;
    for (int i = 0; i < 14; ++i) {
        catalogue.push_back({"sonido" + std::to_string(i) + ".caf", "Sonido " + std::to_string(i)});
    }
    const SoundLibrary sounds("/nonexistent", catalogue);
    AlarmController controller(backend, store, clock, sounds);

    controller.activate();
    settle(controller);
    controller.setSameTimeEveryDay(false);
    for (Weekday day = 1; day <= 7; ++day) {
        // Gives the days different times: day 1 gets 7 and 5, day 2 gets 8 and 10, day 3 gets 6
        // and 15, day 7 gets 7 and 35.
        controller.setTime(day, false, 6 + day % 3, 5 * day);
    }
    QCoro::waitFor(controller.enable());
    controller.setOverrideEnabled(true);
    controller.requestTest();
    clock.advance(1);
    settle(controller);
    // With any of these absent, reconcile() would have less to go through and the figure would
    // look better than it is.
    if (controller.state().mains.size() != 7 || !controller.state().dayOverrideAlarm ||
        !controller.state().test || controller.state().retries.size() < 15) {
        bench.SkipWithError("set-up did not reach the expected state");
        return;
    }

    for (auto _ : bench) {
        auto task = controller.reconcile();
        // A task not finished when the call returns is still waiting for something, and the loop
        // would have timed only part of its work.
        if (!task.isReady()) {
            bench.SkipWithError("reconciliation suspended");
            return;
        }
    }
    bench.counters["schedules"] = backend.count("schedule");
}
BENCHMARK(BM_ReconcileSteadyState)->Unit(benchmark::kMicrosecond);

} // namespace
