#include "sound/sound_cycle.h"

#include "challenge/seeded_random.h"

#include <utility>

namespace albrisa {

namespace {

SeededRandom generatorFor(std::int64_t cycle) {
    // Wrapping 64-bit arithmetic on the two's-complement value of the cycle.
    return SeededRandom(static_cast<std::uint64_t>(cycle) * 0x2545F4914F6CDD1DULL + 0x5EEDULL);
}

} // namespace

std::vector<std::size_t> soundCyclePermutation(std::int64_t cycle, std::size_t count) {
    std::vector<std::size_t> permutation(count);
    for (std::size_t i = 0; i < count; ++i) {
        permutation[i] = i;
    }
    SeededRandom random = generatorFor(cycle);
    for (std::size_t i = count; i-- > 1;) {
        // A plain remainder, not an unbiased bounded draw: the rotation depends on it.
        const std::size_t j = static_cast<std::size_t>(random.next() % (i + 1));
        if (j != i) {
            std::swap(permutation[i], permutation[j]);
        }
    }
    return permutation;
}

std::size_t soundCycleLastEntry(std::int64_t cycle, std::size_t count) {
    if (count <= 1) {
        return 0;
    }
    // The first step swaps position count − 1 with j of the identity; later steps stay below it.
    SeededRandom random = generatorFor(cycle);
    return static_cast<std::size_t>(random.next() % count);
}

} // namespace albrisa
