#pragma once

#include <cstdint>

namespace albrisa {

// SplitMix64: a small, fast generator seeded once per challenge. Every 64-bit seed is valid,
// zero included. A copy continues the same sequence independently of its original.
class SeededRandom {
public:
    SeededRandom() = default;
    explicit constexpr SeededRandom(std::uint64_t seed) : state(seed) {}

    // Advances the state and returns the mixed value.
    std::uint64_t next();
    // A value in 0 ... n - 1 without modulo bias (multiply-high with rejection). n must be at
    // least 1; the number of next() calls is usually one and occasionally more.
    std::uint64_t nextBelow(std::uint64_t n);
    // A value in lo ... hi, both included; lo must not exceed hi.
    std::int64_t nextInRange(std::int64_t lo, std::int64_t hi);
    // One next() call; true when bit 17 of its value is set.
    bool nextCoin();

    std::uint64_t state = 0;

    friend bool operator==(const SeededRandom&, const SeededRandom&) = default;
};

} // namespace albrisa
