// Reading and writing the largest state document the bounds allow.
#include "model/state_document.h"

#include <benchmark/benchmark.h>

namespace {

using namespace albrisa;

Uuid identifier(int n) {
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first byte is n * 31 modulo 256, and 31 is odd, so two numbers give different
        // identifiers unless they differ by a multiple of 256. The ones used below (1 to 7, 100,
        // 201 to 215 and 300) do not. For n = 1 the bytes begin 31, 48, 65.
        bytes[i] = static_cast<std::uint8_t>(n * 31 + static_cast<int>(i) * 17);
    }
    return Uuid(bytes);
}

// 10 test and 3700 other history entries, 60 completed occurrences, 60 first rings, 7 main
// alarms, 15 re-rings, a test alarm and an override alarm.
AlbrisaState largestState() {
    const Timestamp start{789284700};
    constexpr double day = 86400;
    AlbrisaState state;
    state.settings.isEnabled = true;
    state.settings.sameTimeEveryDay = false;
    for (Weekday weekday = 1; weekday <= 7; ++weekday) {
        state.settings.dayTimes[weekday] = AlarmTime{6, 15 + weekday};
        // Each main alarm repeats its weekday's time from the settings, 6:16 for weekday 1 up to
        // 6:22 for weekday 7.
        state.mains.push_back({identifier(weekday), weekday, 6, 15 + weekday, "amanecer.caf",
                               start + weekday * day, false});
    }
    state.settings.dayOverride = start + 0.5 * day;
    state.armedSince = start - 3.25;
    state.dayOverrideAlarm = DayOverrideRecord{identifier(100), start + 0.5 * day};
    for (int i = 1; i <= 15; ++i) {
        // Re-rings four minutes apart, the fifteenth an hour after the start.
        state.retries.push_back({identifier(200 + i), start, start + i * 240.0});
    }
    state.test = TestRecord{identifier(300), start + 60, "campanas.caf"};
    for (int i = 0; i < 60; ++i) {
        // Oldest first, from 60 days before the start to one day before it; the history below runs
        // the other way, newest first.
        state.completedOccurrences.push_back(start - (60 - i) * day);
        state.firstRings.push_back({start - (60 - i) * day, start - (60 - i) * day + 0.731});
    }
    for (int i = 0; i < 3710; ++i) {
        const Timestamp occurrence = start - i * day;
        state.history.push_back({occurrence, occurrence + 127.364 + i % 90, 10 + i % 20, i % 4,
                                 i < 10, "Amanecer en la sierra", occurrence + 0.25});
    }
    return state;
}

void BM_DecodeLargestDocument(benchmark::State& bench) {
    // Encoded once outside the loop, so only decoding is timed; the text's size also gives the
    // throughput.
    const std::string text = encodeStateDocument(largestState());
    for (auto _ : bench) {
        auto state = decodeStateDocument(text);
        benchmark::DoNotOptimize(state);
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    bench.counters["documentBytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeLargestDocument)->Unit(benchmark::kMillisecond);

void BM_EncodeLargestDocument(benchmark::State& bench) {
    const AlbrisaState state = largestState();
    for (auto _ : bench) {
        auto text = encodeStateDocument(state);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_EncodeLargestDocument)->Unit(benchmark::kMillisecond);

} // namespace
