// The real albrisa-alarmd on a private bus: how late its alarms ring, against a bare timerfd,
// how much memory it holds with a hundred alarms, how often it wakes while idle, and how fast it
// answers while its sound server hangs.
#include "support/pulse_server.h"
#include "support/service_harness.h"
#include "support/temporary_directory.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimeZone>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace albrisa::test;

// The idle schedule halves this, so it should stay even; the runs that load it pass a limit of 200
// to the service, which must stay above it.
constexpr int alarmCount = 100;
constexpr double spacing = 0.050;               // seconds between instants
// Added to an instant built from now() before it is compared with unixNow(), since the alarms are
// scheduled in seconds from 2001 and the receipt times are Unix seconds.
constexpr double referenceOffset = 978307200.0; // 2001-01-01 in Unix seconds

// The first call builds the one application object and later calls return it. QCoreApplication
// keeps references to argc and argv, so they are static too and outlive it. Each benchmark calls
// this before it touches the bus or an event loop.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "service_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

double unixNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

// Runs the event loop for `milliseconds`, or until `loop` is quit.
void runFor(QEventLoop& loop, int milliseconds) {
    // The loop is the timer's context object, so a timer still pending after an early quit goes
    // away with the loop. Running the same loop a second time would let that old timer cut the
    // second run short.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void spin(int milliseconds) {
    QEventLoop loop;
    runFor(loop, milliseconds);
}

// Nearest-rank percentile, with no interpolation. For 100 values, p = 0.50 takes sorted index 49,
// p = 0.99 index 98 (the second largest) and p = 1.0 index 99, the maximum. p must be above 0,
// because the index is unsigned and has 1 taken off. The vector is taken by value, so sorting
// leaves the caller's order alone.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) {
        return NAN;
    }
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(p * double(values.size()))) - 1;
    return values[std::min(index, values.size() - 1)];
}

bool waitAll(std::vector<QDBusPendingCall>& calls) {
    bool ok = true;
    for (QDBusPendingCall& call : calls) {
        // Waits before looking at the result, so after a failure the remaining calls are still
        // waited for and none is left in flight when this returns.
        call.waitForFinished();
        ok = ok && !call.isError();
    }
    return ok;
}

// A started, authorized service that may hold all the alarms.
bool startService(ServiceHarness& harness, benchmark::State& bench) {
    // On failure the benchmark is already marked as skipped, so callers only have to return.
    // Authorization comes after the start because it needs the running service.
    if (!harness.start()) {
        bench.SkipWithError("the service did not start");
        return false;
    }
    harness.authorize();
    return true;
}

qint64 servicePid(const PrivateBus& bus) {
    // Asks the bus which process owns the service's name, so it only works while the service holds
    // that name; an error reply gives -1.
    const auto reply =
        bus.connection().interface()->servicePid(QStringLiteral("app.albrisa.AlarmService"));
    return reply.isValid() ? qint64(reply.value()) : -1;
}

// One field of a /proc status file, as a number; -1 when absent.
std::int64_t statusField(const std::filesystem::path& status, const std::string& field) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line)) {
        // The colon keeps a field from matching a longer name that begins the same way: "Pss" must
        // not take the "Pss_Anon:" line. strtoll then skips the padding and stops at the unit, so
        // "VmRSS:   5120 kB" gives 5120.
        if (line.starts_with(field + ":")) {
            return std::strtoll(line.c_str() + field.size() + 1, nullptr, 10);
        }
    }
    return -1;
}

// Voluntary and involuntary context switches of all the process's threads.
std::int64_t contextSwitches(qint64 pid) {
    std::int64_t total = 0;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    // With the error code, a process that is gone gives an empty iteration instead of an
    // exception, and the total stays 0, which BM_IdleWakeups reports as a failure.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const auto status = task.path() / "status";
        // A thread may end between the listing and the reading; its -1 is raised to 0 so that it
        // does not lower the sum.
        total += std::max<std::int64_t>(0, statusField(status, "voluntary_ctxt_switches"));
        total += std::max<std::int64_t>(0, statusField(status, "nonvoluntary_ctxt_switches"));
    }
    return total;
}

// Fifty fixed alarms from an hour ahead and fifty weekly ones at least two days ahead.
bool scheduleIdleAlarms(ServiceHarness& harness) {
    std::vector<QDBusPendingCall> calls;
    // The first fixed alarm is an hour away and the others follow a minute apart, so none rings
    // within the default idle window of 60 s.
    const double start = now() + 3600;
    for (int i = 0; i < alarmCount / 2; ++i) {
        calls.push_back(harness.manager.ScheduleFixed(alarmId(i), QStringLiteral("main"),
                                                      start + 60.0 * i, QString()));
    }
    const QDate today =
        QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Madrid")).date();
    for (int i = alarmCount / 2; i < alarmCount; ++i) {
        // i % 5 spreads the alarms over the days from 2 to 6 ahead, leaving out today and
        // tomorrow. Qt counts from Monday = 1 and the service from Sunday = 1: Wednesday goes from
        // 3 to 3 % 7 + 1 = 4, and Sunday from 7 to 1.
        const int dayOfWeek = today.addDays(2 + i % 5).dayOfWeek(); // 1 = Monday
        const auto weekday = uchar(dayOfWeek % 7 + 1);              // 1 = Sunday
        calls.push_back(harness.manager.ScheduleWeekly(alarmId(i), QStringLiteral("main"), weekday,
                                                       uchar(i % 24), uchar(i % 60), QString()));
    }
    // Accepted calls are not enough: the service must also list all the alarms, or the figures
    // would be for a smaller load.
    return waitAll(calls) && harness.alarms().size() == alarmCount;
}

void BM_RingLatency(benchmark::State& bench) {
    application();
    for (auto _ : bench) {
        PrivateBus bus;
        ServiceHarness harness(bus, {QStringLiteral("--max-alarms"), QStringLiteral("200")});
        if (!startService(harness, bench)) {
            return;
        }

        // Receipt time of each alarm's ring.
        std::map<QString, double> received;
        QEventLoop loop;
        // Connected before anything is scheduled, so that no ring can come before there is a
        // listener.
        QObject::connect(&harness.manager, &AlarmManagerProxy::RingStarted, &loop,
                         [&](const QString& id) {
                             // try_emplace keeps the first receipt, so a repeated signal for the
                             // same alarm changes neither its time nor the count. The loop
                             // therefore quits early only once every distinct alarm has rung.
                             received.try_emplace(id, unixNow());
                             if (std::ssize(received) == alarmCount) {
                                 loop.quit();
                             }
                         });

        std::map<QString, double> instants; // Unix seconds
        // The lead of one second has to cover all the scheduling calls, which are sent together
        // and then waited for.
        const double first = now() + 1.0;
        std::vector<QDBusPendingCall> calls;
        for (int i = 0; i < alarmCount; ++i) {
            const double at = first + spacing * i;
            instants[alarmId(i)] = at + referenceOffset;
            calls.push_back(
                harness.manager.ScheduleFixed(alarmId(i), QStringLiteral("main"), at, QString()));
        }
        if (!waitAll(calls)) {
            bench.SkipWithError("scheduling failed");
            return;
        }
        // Past the first instant, an alarm may have been scheduled too late or its signal may have
        // waited while this thread was outside the event loop. Either delay would be counted as
        // the service's lateness, so the run is dropped.
        if (now() >= first) {
            bench.SkipWithError("scheduling took longer than the lead time");
            return;
        }
        // An upper bound only: what is left of the lead, 5 s of alarms and 10 s of grace, about 16
        // s in all. The handler normally ends the wait at the last ring.
        runFor(loop, int((first - now() + spacing * alarmCount) * 1000) + 10000);
        if (std::ssize(received) != alarmCount) {
            bench.SkipWithError("not every alarm rang");
            return;
        }
        std::vector<double> service;
        for (const auto& [id, at] : received) {
            // Milliseconds from the intended instant to the signal's arrival here, so the trip
            // over the bus is included.
            service.push_back((at - instants.at(id)) * 1000);
        }

        // The same instants with a bare timerfd.
        std::vector<double> bare;
        // The same wall clock as unixNow(), which lets the absolute expiry and the measured time
        // be subtracted directly.
        const int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
        const double start = unixNow() + 1.0;
        for (int i = 0; i < alarmCount; ++i) {
            const double at = start + spacing * i;
            itimerspec spec{};
            // The instant is split into whole seconds and the rest: 1700000000.25 becomes
            // 1700000000 s and 250000000 ns.
            spec.it_value.tv_sec = time_t(at);
            spec.it_value.tv_nsec = long((at - std::floor(at)) * 1e9);
            std::uint64_t expirations = 0;
            // The blocking read returns when the timer expires, and only then is the next one
            // armed. An instant already past expires at once, so a slow round shows up as lateness
            // and does not hang.
            if (timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0 ||
                read(fd, &expirations, sizeof expirations) != sizeof expirations) {
                close(fd);
                bench.SkipWithError("timerfd failed");
                return;
            }
            bare.push_back((unixNow() - at) * 1000);
        }
        close(fd);

        // Counters are assigned and not added up, which fits the single iteration this benchmark
        // is registered with.
        bench.counters["service_p50_ms"] = percentile(service, 0.50);
        bench.counters["service_p99_ms"] = percentile(service, 0.99);
        bench.counters["service_max_ms"] = percentile(service, 1.0);
        bench.counters["timerfd_p50_ms"] = percentile(bare, 0.50);
        bench.counters["timerfd_p99_ms"] = percentile(bare, 0.99);
        bench.counters["timerfd_max_ms"] = percentile(bare, 1.0);
    }
}
BENCHMARK(BM_RingLatency)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ServiceMemory(benchmark::State& bench) {
    application();
    for (auto _ : bench) {
        PrivateBus bus;
        ServiceHarness harness(bus, {QStringLiteral("--max-alarms"), QStringLiteral("200")});
        if (!startService(harness, bench)) {
            return;
        }
        if (!scheduleIdleAlarms(harness)) {
            bench.SkipWithError("scheduling failed");
            return;
        }
        spin(500);
        const qint64 pid = servicePid(bus);
        const std::int64_t kilobytes =
            statusField("/proc/" + std::to_string(pid) + "/status", "VmRSS");
        // One check covers both failures: without a pid the path is /proc/-1/status, which cannot
        // be opened, and statusField gives -1.
        if (pid <= 0 || kilobytes < 0) {
            bench.SkipWithError("cannot read the service's memory");
            return;
        }
        // /proc gives kB, so 51200 becomes 50.
        bench.counters["rss_MB"] = double(kilobytes) / 1024.0;
        // Most of the RSS is shared libraries' pages (Qt, ICU, libstdc++) that every Qt process
        // shares; the proportional and private figures tell what the service itself costs.
        const std::string rollup = "/proc/" + std::to_string(pid) + "/smaps_rollup";
        bench.counters["pss_MB"] = double(statusField(rollup, "Pss")) / 1024.0;
        bench.counters["private_MB"] =
            double(statusField(rollup, "Private_Clean") + statusField(rollup, "Private_Dirty")) /
            1024.0;
    }
}
BENCHMARK(BM_ServiceMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

int idleSeconds() {
    const char* value = std::getenv("ALBRISA_IDLE_SECONDS");
    // atoi gives 0 for text that is not a number, so an unset, non-numeric, zero or negative value
    // falls back to 60 s; "300" gives 300.
    const int seconds = value ? std::atoi(value) : 0;
    return seconds > 0 ? seconds : 60;
}

void BM_IdleWakeups(benchmark::State& bench) {
    application();
    const int seconds = idleSeconds();
    for (auto _ : bench) {
        PrivateBus bus;
        ServiceHarness harness(bus, {QStringLiteral("--max-alarms"), QStringLiteral("200")});
        if (!startService(harness, bench)) {
            return;
        }
        if (!scheduleIdleAlarms(harness)) {
            bench.SkipWithError("scheduling failed");
            return;
        }
        const qint64 pid = servicePid(bus);
        if (pid <= 0) {
            bench.SkipWithError("cannot find the service's pid");
            return;
        }
        // Lets the switches caused by the scheduling calls fall before the first reading.
        spin(1000);
        const std::int64_t before = contextSwitches(pid);
        // A running process has been switched at least once, so a total of 0 means that its
        // threads could not be read.
        if (before <= 0) {
            bench.SkipWithError("cannot read the service's context switches");
            return;
        }
        spin(seconds * 1000);
        const std::int64_t after = contextSwitches(pid);
        bench.counters["window_s"] = seconds;
        bench.counters["wakeups"] = double(after - before);
        // The kernel's counts run from each thread's start, so the difference belongs to the
        // window: 30 switches in 120 s make 15 per minute.
        bench.counters["wakeups_per_min"] = double(after - before) * 60.0 / seconds;
    }
}
BENCHMARK(BM_IdleWakeups)->Iterations(1)->Unit(benchmark::kSecond);

// Milliseconds one call takes to come back.
template <typename Call> double answerTime(Call call) {
    QElapsedTimer timer;
    timer.start();
    auto reply = call();
    // Blocks until the reply or an error is in, so the time covers sending, the service's work and
    // the way back. An error reply is timed like any other.
    reply.waitForFinished();
    return double(timer.nsecsElapsed()) / 1e6;
}

// An alarm rings while its private sound server is stopped (SIGSTOP, a hung server): the answer
// times of Alarms() and of Stop() for an alarm the service does not hold, one of each every
// 20 ms for 10 s from a second before the ring.
void BM_AnswersWhileTheSoundServerHangs(benchmark::State& bench) {
    application();
    for (auto _ : bench) {
        TemporaryDirectory audio;
        PulseServer server(audio.path() / "pulse");
        if (!server.start()) {
            bench.SkipWithError(("no private sound server: " + server.failure()).c_str());
            return;
        }
        // Set before the service is started, so that the private server's address is already in
        // the environment by then.
        qputenv("PULSE_SERVER", QByteArray::fromStdString(server.address()));
        PrivateBus bus;
        ServiceHarness harness(bus);
        harness.service.enableSound();
        if (!startService(harness, bench)) {
            return;
        }
        // Hung before the ring: every attempt to start the sound meets it.
        server.pause(true);
        harness.scheduleFixed(alarmId(1), QStringLiteral("main"), now() + 1,
                              QStringLiteral("sonar.caf"));
        std::vector<double> alarms;
        std::vector<double> stops;
        QElapsedTimer window;
        window.start();
        // The window is fixed and the number of samples is not: each round costs two answers and
        // 20 ms, so there are at most about 500. One answer blocked for 3 s is a single sample
        // that takes the place of many quick ones, so it shows in the maximum and hardly in the
        // median.
        while (window.elapsed() < 10000) {
            alarms.push_back(answerTime([&] { return harness.manager.Alarms(); }));
            stops.push_back(answerTime([&] { return harness.manager.Stop(alarmId(99)); }));
            spin(20);
        }
        // Resumed before the destructors run at the end of the iteration, since a stopped process
        // does not act on an ordinary termination signal until it continues.
        server.pause(false);
        qunsetenv("PULSE_SERVER");
        // Counts rounds, each with one Alarms() and one Stop() call.
        bench.counters["calls"] = double(alarms.size());
        bench.counters["alarms_p50_ms"] = percentile(alarms, 0.50);
        bench.counters["alarms_p99_ms"] = percentile(alarms, 0.99);
        bench.counters["alarms_max_ms"] = percentile(alarms, 1.0);
        bench.counters["stop_p50_ms"] = percentile(stops, 0.50);
        bench.counters["stop_p99_ms"] = percentile(stops, 0.99);
        bench.counters["stop_max_ms"] = percentile(stops, 1.0);
    }
}
BENCHMARK(BM_AnswersWhileTheSoundServerHangs)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
