#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace albrisa {

// The order in which cycle `cycle` of `count` consecutive days plays the sounds: a Fisher-Yates
// shuffle of 0 … count − 1 driven by SeededRandom seeded from the cycle number. It does not include
// the swap that keeps two cycles from sharing a sound at their boundary (see
// SoundLibrary::soundIndex). `count` is at least 1.
std::vector<std::size_t> soundCyclePermutation(std::int64_t cycle, std::size_t count);

// The last entry of soundCyclePermutation(cycle, count), without building it: only the first
// draw of the shuffle ever touches the last position.
std::size_t soundCycleLastEntry(std::int64_t cycle, std::size_t count);

} // namespace albrisa
