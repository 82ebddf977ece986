/*
 * Pins the raw output sequence of the generator and the helpers that turn one output into a
 * bounded number, a range value or a coin. Each draw adds a fixed increment to the state, so the
 * tests count draws by comparing the state with the seed plus a multiple of that increment. The
 * number of draws matters as much as the values, because an extra one shifts everything that
 * follows it in a seeded run.
 */
#include "challenge/seeded_random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace albrisa {
namespace {

constexpr std::uint64_t increment = 0x9E3779B97F4A7C15;

// How many next() calls took `before` to `after`.
int stepsBetween(SeededRandom before, const SeededRandom& after) {
    int steps = 0;
    // before is a copy, so the caller's generator stays where it is. The limit of 1000 ends the
    // search when the two states do not meet.
    while (before.state != after.state && steps < 1000) {
        before.next();
        ++steps;
    }
    return steps;
}

TEST(SeededRandom, MatchesPublishedSplitMix64Outputs) {
    // Seed 0: the first state mixed is the increment itself.
    SeededRandom zero(0);
    for (const std::uint64_t expected :
         {0xE220A8397B1DCDAFull, 0x6E789E6AA1B965F4ull, 0x06C45D188009454Full,
          0xF88BB8A8724C81ECull, 0x1B39896A51A8749Bull}) {
        EXPECT_EQ(zero.next(), expected);
    }
    // The product wraps modulo 2^64, just as the state does.
    EXPECT_EQ(zero.state, 5 * increment);

    SeededRandom other(1234567);
    for (const std::uint64_t expected :
         {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
          4593380528125082431ull, 16408922859458223821ull}) {
        EXPECT_EQ(other.next(), expected);
    }
}

TEST(SeededRandom, CopyContinuesTheSameSequenceIndependently) {
    SeededRandom original(42);
    original.next();
    SeededRandom copy = original;
    const std::uint64_t fromOriginal = original.next();
    original.next();
    EXPECT_EQ(copy.next(), fromOriginal);
    // original has taken two draws since the copy and copy has taken one, so their states differ.
    EXPECT_NE(copy, original);
}

TEST(SeededRandom, NextBelowTakesTheHighHalfOfTheProduct) {
    // Multiply-high of the seed-0 outputs by 10, not their remainders (which start with 5).
    SeededRandom rng(0);
    // The first output, 0xE220…, is about 0.883 of 2^64; ten times that is 8.83, which gives 8.
    for (const std::uint64_t expected : {8, 4, 0, 9, 1}) {
        EXPECT_EQ(rng.nextBelow(10), expected);
    }
}

TEST(SeededRandom, NextBelowOneIsZeroAndStillConsumesOneDraw) {
    for (const std::uint64_t seed : {0ull, 1ull, 0xFFFFFFFFFFFFFFFFull}) {
        SeededRandom rng(seed);
        EXPECT_EQ(rng.nextBelow(1), 0u);
        // For the largest seed this sum wraps, which is well defined for unsigned numbers.
        EXPECT_EQ(rng.state, seed + increment);
    }
}

TEST(SeededRandom, NextBelowPowerOfTwoNeverRejects) {
    for (std::uint64_t seed = 0; seed < 2000; ++seed) {
        // 2^64 is a multiple of each of these bounds, so all outputs spread evenly and none needs
        // to be redrawn.
        for (const std::uint64_t n : {2ull, 1024ull, 1ull << 63}) {
            SeededRandom rng(seed);
            EXPECT_LT(rng.nextBelow(n), n);
            ASSERT_EQ(rng.state, seed + increment) << "seed " << seed << " n " << n;
        }
    }
}

TEST(SeededRandom, NextBelowRedrawsInTheRejectedZone) {
    // With n just above 2^63 almost half of the draws fall in the rejected zone.
    constexpr std::uint64_t n = (1ull << 63) + 1;
    struct Case {
        std::uint64_t seed;
        std::uint64_t value;
        int draws;
    };
    for (const Case& c : {Case{0, 243808509735772839ull, 3}, Case{1, 8955919645141445295ull, 3},
                          Case{4, 8231000348891568152ull, 2}, Case{6, 6823607562592055296ull, 1}}) {
        SCOPED_TRACE(c.seed);
        SeededRandom rng(c.seed);
        EXPECT_EQ(rng.nextBelow(n), c.value);
        EXPECT_EQ(stepsBetween(SeededRandom(c.seed), rng), c.draws);
    }
    SeededRandom rng(99);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_LT(rng.nextBelow(n), n);
        ASSERT_LT(rng.nextBelow(3), 3u);
        ASSERT_LT(rng.nextBelow(0xFFFFFFFFFFFFFFFFull), 0xFFFFFFFFFFFFFFFFull);
    }
}

TEST(SeededRandom, RangeCoversBothEndsAndNothingElse) {
    SeededRandom rng(7);
    std::array<int, 8> seen{};
    for (int i = 0; i < 4000; ++i) {
        const std::int64_t v = rng.nextInRange(2, 9);
        // These two fatal checks also keep the array index below within 0 to 7.
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 9);
        ++seen[static_cast<std::size_t>(v - 2)];
    }
    for (const int count : seen) {
        EXPECT_GT(count, 0);
    }
    EXPECT_EQ(rng.nextInRange(5, 5), 5);
}

TEST(SeededRandom, CoinReadsBit17OfOneDraw) {
    // Seed 0's first six outputs have bit 17 clear five times, then set (…747EA2EA).
    SeededRandom rng(0);
    // The first output ends in 7B1DCDAF. Its digit D holds bits 16 to 19 as 1101, so bit 17 is
    // clear, whereas the lowest bit would have given true.
    for (const bool expected : {false, false, false, false, false, true}) {
        EXPECT_EQ(rng.nextCoin(), expected);
    }
    EXPECT_EQ(rng.state, 6 * increment);

    SeededRandom other(1234567);
    for (const bool expected : {false, false, true, true, true, false, false, true}) {
        EXPECT_EQ(other.nextCoin(), expected);
    }
}

} // namespace
} // namespace albrisa
