#include "challenge/seeded_random.h"

namespace albrisa {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t increment = 0x9E3779B97F4A7C15;
constexpr int coinBit = 17;

} // namespace

std::uint64_t SeededRandom::next() {
    state += increment;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
    return z ^ (z >> 31);
}

std::uint64_t SeededRandom::nextBelow(std::uint64_t n) {
    // Lemire: the high half of x * n is uniform once the few biased low halves are rejected.
    // With n = 0 the product is always 0, so no division by zero is reached.
    Wide product = static_cast<Wide>(next()) * n;
    auto low = static_cast<std::uint64_t>(product);
    if (low < n) {
        const std::uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            product = static_cast<Wide>(next()) * n;
            low = static_cast<std::uint64_t>(product);
        }
    }
    return static_cast<std::uint64_t>(product >> 64);
}

std::int64_t SeededRandom::nextInRange(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + nextBelow(span));
}

bool SeededRandom::nextCoin() {
    return ((next() >> coinBit) & 1) != 0;
}

} // namespace albrisa
