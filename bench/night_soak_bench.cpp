// The simulated nights as a soak, outside CI: many seeds of a year each, or one seed over ten
// years. Counts the rules that did not hold (0 is the only good figure) and the time a year takes.
#include "simulation/night_simulation.h"
#include "support/private_bus.h"
#include "support/test_notification_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>

using namespace albrisa::test;

namespace {

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "night_soak_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Each iteration is one seed's run of `nights`; every broken rule is printed with its seed.
void runSeeds(benchmark::State& state, int nights) {
    application();
    qputenv("TZ", "Europe/Madrid");
    PrivateBus bus;
    TestNotificationServer server;
    FakeApp app;
    if (!server.registerOn(bus.connection()) || !app.registerOn(bus.connection())) {
        state.SkipWithError("no notification server on the private bus");
        return;
    }
    std::uint64_t seed = 1000;
    long long violations = 0;
    long long simulated = 0;
    long long rings = 0;
    for (auto _ : state) {
        server.clear();
        // Both halves of the service, a seed each in turn.
        ++seed;
        const SimulationReport report =
            simulateNights(seed, nights, bus, server, app,
                           seed % 2 == 0 ? ServiceFlavour::alarms : ServiceFlavour::notifications);
        simulated += report.nights;
        rings += report.rings;
        violations += static_cast<long long>(report.violations.size());
        for (const std::string& violation : report.violations) {
            std::fprintf(stderr, "seed %llu: %s\n", static_cast<unsigned long long>(seed),
                         violation.c_str());
        }
    }
    state.counters["seeds"] = static_cast<double>(state.iterations());
    state.counters["nights"] = static_cast<double>(simulated);
    state.counters["rings"] = static_cast<double>(rings);
    state.counters["violations"] = static_cast<double>(violations);
}

void BM_ManySeedsOfAYear(benchmark::State& state) {
    runSeeds(state, 365);
}
BENCHMARK(BM_ManySeedsOfAYear)->Iterations(40)->Unit(benchmark::kSecond);

void BM_TenYears(benchmark::State& state) {
    runSeeds(state, 3650);
}
BENCHMARK(BM_TenYears)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
