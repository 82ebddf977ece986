// Cold start of the app's window to its first frame on the home screen, beside a minimal Qt
// Quick window measured in the same run, and the memory held with the home screen shown. Each
// start is a fresh process (app_start_probe) under the offscreen platform.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int starts = 15;

struct Start {
    double milliseconds = -1; // from before the fork to the first frame's report
    long residentKilobytes = -1;
};

Start startOnce(const char* mode) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
    }
    const auto before = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("PULSE_SERVER", "unix:/nonexistent", 1);
        execl(APP_START_PROBE, APP_START_PROBE, mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    FILE* report = fdopen(pipeEnds[0], "r");
    Start start;
    char line[128] = {};
    if (report && std::fgets(line, sizeof line, report)) {
        start.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
                .count();
        std::sscanf(line, "frame %ld", &start.residentKilobytes);
    }
    if (report) {
        std::fclose(report);
    }
    waitpid(child, nullptr, 0);
    return start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_ColdStartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> home;
        std::vector<double> minimal;
        long homeResident = 0;
        for (int i = 0; i < starts; ++i) {
            // Interleaved, so both see the same machine.
            const Start m = startOnce("minimal");
            const Start h = startOnce("home");
            if (m.milliseconds < 0 || h.milliseconds < 0) {
                state.SkipWithError("a start did not reach its first frame");
                return;
            }
            minimal.push_back(m.milliseconds);
            home.push_back(h.milliseconds);
            homeResident = std::max(homeResident, h.residentKilobytes);
        }
        state.counters["home_ms"] = median(home);
        state.counters["minimal_ms"] = median(minimal);
        state.counters["ratio"] = median(home) / median(minimal);
        state.counters["home_rss_MB"] = double(homeResident) / 1024.0;
    }
}
BENCHMARK(BM_ColdStartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
