// The alarm audio player on a private PulseAudio server: how soon a ring reaches the server,
// how much of a core the player takes while its sound loops, and how long its calls hold the
// caller's thread (the challenge screen's) while the server hangs.
#include "model/calendar.h"
#include "platform/virtual_clock.h"
#include "player/alarm_audio_player.h"
#include "sound/sound_library.h"
#include "support/monitor_recorder.h"
#include "support/pulse_client.h"
#include "support/pulse_server.h"
#include "support/scoped_environment.h"
#include "support/temporary_directory.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace albrisa;
using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "player_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

// A private server with a sound directory, this process's libpulse pointed at it.
class PrivateSoundServer {
public:
    bool start(benchmark::State& bench) {
        server_.emplace(directory_.path() / "pulse");
        if (!server_->start()) {
            bench.SkipWithError(("no private PulseAudio server: " + server_->failure()).c_str());
            return false;
        }
        environment_.emplace(std::initializer_list<std::pair<const char*, const char*>>{});
        test::pointClientsAt(*environment_, server_->address(), directory_.path());
        const auto sounds = directory_.path() / "sounds";
        std::filesystem::create_directories(sounds);
        if (!test::writeTone(sounds / "tono.caf", 3.0, 660)) {
            bench.SkipWithError("cannot write the sound");
            return false;
        }
        library_ = SoundLibrary::load(sounds);
        return true;
    }

    ~PrivateSoundServer() {
        environment_.reset();
        server_.reset();
    }

    std::string address() const { return server_->address(); }
    // Stops the server where it stands (a hung one), or lets it go on.
    bool pause(bool paused) { return server_->pause(paused); }
    const SoundLibrary& library() const { return library_; }

private:
    test::TemporaryDirectory directory_;
    std::optional<test::PulseServer> server_;
    std::optional<test::ScopedEnvironment> environment_;
    SoundLibrary library_;
};

bool heard(const test::MonitorRecorder& recorder) {
    for (const float sample : recorder.samples()) {
        if (std::fabs(sample) > 0.1f) {
            return true;
        }
    }
    return false;
}

// From ring() to its sound on the server: the call itself (it returns once the server has made
// the stream ready), and the first frames on the speaker's monitor, after the null sink has
// mixed them (an upper bound of when the server took them).
void BM_RingToFirstFrames(benchmark::State& bench) {
    application();
    PrivateSoundServer server;
    if (!server.start(bench)) {
        return;
    }
    VirtualClock clock(Timestamp{800000000}, Calendar::fixed("Europe/Madrid", "es_ES"));
    AlarmAudioPlayer player(server.library(), clock, 5s);
    double ringTotal = 0;
    double heardTotal = 0;
    double heardWorst = 0;
    for (auto _ : bench) {
        test::MonitorRecorder recorder;
        if (!recorder.start(server.address(), "speaker")) {
            bench.SkipWithError("cannot record the speaker");
            return;
        }
        clock.advance(2); // past the ring throttle
        const auto start = Steady::now();
        player.ring("tono.caf");
        const double ring = secondsSince(start);
        while (!heard(recorder) && secondsSince(start) < 5) {
            std::this_thread::sleep_for(200us);
        }
        const double heardAfter = secondsSince(start);
        bench.SetIterationTime(heardAfter);
        ringTotal += ring;
        heardTotal += heardAfter;
        heardWorst = std::max(heardWorst, heardAfter);
        player.stop();
        VirtualClock::settle();
    }
    const auto runs = static_cast<double>(bench.iterations());
    bench.counters["ring_call_ms"] = 1000 * ringTotal / runs;
    bench.counters["first_frames_ms"] = 1000 * heardTotal / runs;
    bench.counters["first_frames_worst_ms"] = 1000 * heardWorst;
}
BENCHMARK(BM_RingToFirstFrames)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// The challenge screen calls ring() on its 0.2 s tick while the alarm rings: with the server
// stopped (SIGSTOP) from before the first call, for 10 s, how long each call holds the screen's
// thread. The longest
// is a floor for the screen's longest frame gap.
void BM_RingCallsWhileTheServerHangs(benchmark::State& bench) {
    application();
    PrivateSoundServer server;
    if (!server.start(bench)) {
        return;
    }
    VirtualClock clock(Timestamp{800000000}, Calendar::fixed("Europe/Madrid", "es_ES"));
    AlarmAudioPlayer player(server.library(), clock);
    for (auto _ : bench) {
        // Hung before the ring starts, as when the grace period ends on a stuck server.
        server.pause(true);
        std::vector<double> calls;
        const auto start = Steady::now();
        while (secondsSince(start) < 10) {
            clock.advance(0.2);
            const auto before = Steady::now();
            player.ring("tono.caf");
            VirtualClock::settle();
            calls.push_back(1000 * secondsSince(before));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        server.pause(false);
        player.stop();
        std::sort(calls.begin(), calls.end());
        bench.counters["calls"] = double(calls.size());
        bench.counters["call_p50_ms"] = calls[calls.size() / 2];
        bench.counters["call_p99_ms"] = calls[std::min(calls.size() - 1, calls.size() * 99 / 100)];
        bench.counters["call_max_ms"] = calls.back();
    }
}
BENCHMARK(BM_RingCallsWhileTheServerHangs)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// CPU time of the whole process (the player's audio threads and its event loop) while a ring
// loops for ten seconds, as a share of one core.
void BM_LoopCpuShare(benchmark::State& bench) {
    application();
    PrivateSoundServer server;
    if (!server.start(bench)) {
        return;
    }
    VirtualClock clock(Timestamp{800000000}, Calendar::fixed("Europe/Madrid", "es_ES"));
    AlarmAudioPlayer player(server.library(), clock, 5s);
    for (auto _ : bench) {
        player.ring("tono.caf");
        VirtualClock::settle();
        const double cpuBefore = processCpuSeconds();
        const auto start = Steady::now();
        while (secondsSince(start) < 10) {
            std::this_thread::sleep_for(100ms);
            QCoreApplication::processEvents();
        }
        const double share = (processCpuSeconds() - cpuBefore) / secondsSince(start);
        bench.counters["cpu_percent"] = 100 * share;
        bench.counters["still_playing"] = player.playingFile() == "tono.caf" ? 1 : 0;
        player.stop();
    }
}
BENCHMARK(BM_LoopCpuShare)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
