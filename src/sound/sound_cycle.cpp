#include "sound_cycle.h"

#include <utility>

namespace albrisa {

namespace {

// SplitMix64, the same generator as the challenge's seeded random.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

SplitMix64 generatorFor(std::int64_t cycle) {
    // Wrapping 64-bit arithmetic on the two's-complement value of the cycle.
    return SplitMix64(static_cast<std::uint64_t>(cycle) * 0x2545F4914F6CDD1DULL + 0x5EEDULL);
}

} // namespace

std::vector<std::size_t> soundCyclePermutation(std::int64_t cycle, std::size_t count) {
    std::vector<std::size_t> permutation(count);
    for (std::size_t i = 0; i < count; ++i) {
        permutation[i] = i;
    }
    SplitMix64 random = generatorFor(cycle);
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
    SplitMix64 random = generatorFor(cycle);
    return static_cast<std::size_t>(random.next() % count);
}

} // namespace albrisa
