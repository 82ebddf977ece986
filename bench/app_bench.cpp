// Cold start of the app's window to its first frame on the home screen, beside a minimal Qt
// Quick window measured in the same run, and the memory held with the home screen shown. Each
// start is a fresh process (app_start_probe) under the offscreen platform. Then the system calls
// of the app idle on its home screen, counted by strace.
#include <benchmark/benchmark.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int starts = 15;

struct Start {
    double milliseconds = -1; // from before the fork to the first frame's report
    long residentKilobytes = -1;
};

// Starts the probe in `mode`, its output on a pipe: the child's pid and the pipe's read end,
// or -1 for both.
std::pair<pid_t, int> startProbe(const char* mode) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {-1, -1};
    }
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
    return {child, pipeEnds[0]};
}

Start startOnce(const char* mode) {
    const auto before = std::chrono::steady_clock::now();
    const auto [child, output] = startProbe(mode);
    if (child < 0) {
        return {};
    }
    FILE* report = fdopen(output, "r");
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

// A probe that shows the home screen and stays; its pid once its first frame is drawn, or -1.
pid_t startIdle() {
    const auto [child, output] = startProbe("idle");
    if (child < 0) {
        return -1;
    }
    char line[128] = {};
    const bool shown = read(output, line, sizeof line - 1) > 0;
    close(output);
    if (!shown) {
        waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

// The system calls of `pid` and all its threads over `window`, from strace's summary; -1 when
// strace is missing or reports none.
long systemCalls(pid_t pid, std::chrono::seconds window) {
    const std::string report = "/tmp/app_bench_strace_" + std::to_string(getpid());
    const std::string target = std::to_string(pid);
    const pid_t tracer = fork();
    if (tracer == 0) {
        execlp("strace", "strace", "-f", "-c", "-q", "-o", report.c_str(), "-p", target.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(window);
    kill(tracer, SIGINT);
    int status = 0;
    waitpid(tracer, &status, 0);
    std::ifstream summary(report);
    std::string line;
    long calls = -1;
    while (std::getline(summary, line)) {
        if (line.ends_with(" total")) {
            std::istringstream fields(line);
            std::string percent, seconds, perCall;
            fields >> percent >> seconds >> perCall >> calls;
        }
    }
    std::remove(report.c_str());
    return calls;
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

// The app on its home screen, left alone: what it asks of the system in a minute.
void BM_IdleSystemCalls(benchmark::State& state) {
    for (auto _ : state) {
        const pid_t app = startIdle();
        if (app < 0) {
            state.SkipWithError("the app did not reach its first frame");
            return;
        }
        // Past the start's own work.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const long calls = systemCalls(app, std::chrono::seconds(60));
        kill(app, SIGTERM);
        waitpid(app, nullptr, 0);
        if (calls < 0) {
            state.SkipWithError("strace could not count the app's system calls");
            return;
        }
        state.counters["calls_per_min"] = double(calls);
    }
}
BENCHMARK(BM_IdleSystemCalls)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
