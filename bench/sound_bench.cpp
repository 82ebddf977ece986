/*
 * Measures what it costs to pick a day's sound from lists of 14 and 60 entries, first through the
 * library's lookup with a date and a Madrid calendar, then through the index computation alone, so
 * that the difference shows the calendar's share.
 */
#include "sound/sound_library.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

albrisa::SoundLibrary libraryOf(int count) {
    std::vector<albrisa::SoundInfo> sounds;
    for (int i = 0; i < count; ++i) {
        sounds.push_back({"sonido_" + std::to_string(i) + ".caf", "Sonido " + std::to_string(i)});
    }
    return albrisa::SoundLibrary({}, std::move(sounds));
}

// The day's sound as the controller asks for it: a new day on every call.
void BM_SoundForDate(benchmark::State& state) {
    const albrisa::SoundLibrary library = libraryOf(static_cast<int>(state.range(0)));
    const albrisa::Calendar madrid = albrisa::Calendar::fixed("Europe/Madrid", "es_ES");
    albrisa::Timestamp date = *madrid.makeInstant(2026, 1, 5, 7, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(library.sound(date, madrid));
        // Adds elapsed seconds, not a calendar day: 07:00 in winter becomes 08:00 in summer, still
        // well inside the next day.
        date = date + 86400;
    }
}
BENCHMARK(BM_SoundForDate)->Arg(14)->Arg(60);

// The rotation alone, without the calendar.
void BM_SoundIndex(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::int64_t day = 400;
    for (auto _ : state) {
        benchmark::DoNotOptimize(albrisa::SoundLibrary::soundIndex(day++, count));
    }
}
BENCHMARK(BM_SoundIndex)->Arg(14)->Arg(60);

} // namespace
