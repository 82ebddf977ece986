/*
 * Builds arithmetic problems as a prompt with its answer, from a difficulty, a level and a
 * caller's random generator. nextProblem turns progress into a level, then makeProblem clamps it
 * and picks the one-digit shapes or the multi-digit shapes with one of two range tables. There is
 * no state here beyond the generator, which is passed by reference through each step. Adding,
 * removing or reordering a draw therefore changes the later problems of an existing seed.
 */
#include "challenge/problem_generator.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace albrisa {

namespace {

using Int = std::int64_t;

// The operators carry their own spaces, so prompts are joined by plain concatenation. Each chain
// starts with a std::string from text(), because two of these pointers cannot be added to each
// other.
constexpr const char* plus = " + ";
constexpr const char* times = " \u00D7 "; // multiplication sign
constexpr const char* minus = " \u2212 "; // minus sign, not the hyphen
constexpr const char* asks = " = ?";

std::string text(Int value) {
    return std::to_string(value);
}

// The operands are drawn into locals one by one: argument evaluation order is unspecified and
// the draw order decides the sequence.

MathProblem oneDigit(int level, SeededRandom& rng) {
    switch (level) {
    case 0: {
        const Int a = rng.nextInRange(2, 9);
        const Int b = rng.nextInRange(2, 9);
        return {text(a) + plus + text(b) + asks, a + b};
    }
    case 1: {
        const Int a = rng.nextInRange(3, 9);
        const Int b = rng.nextInRange(3, 9);
        return {text(a) + times + text(b) + asks, a * b};
    }
    case 2: {
        const Int a = rng.nextInRange(2, 9);
        const Int b = rng.nextInRange(2, 9);
        const Int c = rng.nextInRange(2, 9);
        return {text(a) + plus + text(b) + plus + text(c) + asks, a + b + c};
    }
    // The smallest product is 3 × 3 = 9 and c is at most 9, so the subtraction needs no ordering
    // check: its lowest answer is 9 - 9 = 0.
    case 3: {
        const Int a = rng.nextInRange(3, 9);
        const Int b = rng.nextInRange(3, 9);
        const Int c = rng.nextInRange(2, 9);
        const std::string product = text(a) + times + text(b);
        if (rng.nextCoin()) {
            return {product + minus + text(c) + asks, a * b - c};
        }
        return {product + plus + text(c) + asks, a * b + c};
    }
    // Level 4, since makeProblem clamps the level first. All four operands are drawn before the
    // coin that picks the operator.
    default: {
        const Int a = rng.nextInRange(2, 9);
        const Int b = rng.nextInRange(2, 9);
        const Int c = rng.nextInRange(2, 9);
        const Int d = rng.nextInRange(2, 9);
        const std::string first = text(a) + times + text(b);
        const std::string second = text(c) + times + text(d);
        if (rng.nextCoin()) {
            // The larger product goes first so the answer is never negative; equal products
            // keep their order.
            if (a * b < c * d) {
                // With 2, 3, 4, 5 drawn, 6 < 20 gives "4 × 5 − 2 × 3 = ?" and the answer 14.
                return {second + minus + first + asks, c * d - a * b};
            }
            return {first + minus + second + asks, a * b - c * d};
        }
        return {first + plus + second + asks, a * b + c * d};
    }
    }
}

// s, s + k, s + 2k, s + 3k, ? with the fifth term as the answer.
MathProblem sequence(Int s, Int k) {
    // With s = 5 and k = 4 the prompt is "5, 9, 13, 17, ?" and the answer 21.
    return {text(s) + ", " + text(s + k) + ", " + text(s + 2 * k) + ", " + text(s + 3 * k) + ", ?",
            s + 4 * k};
}

// Two and three digits share their shapes; only the ranges differ.
struct Range {
    Int lo, hi;
};

// Two dependent draws put conditions on a table, or nextInRange would get lo above hi: subA.lo -
// subGap must be at least subB, and 3 * difB.lo - 1 at least difC.lo.
struct Ranges {
    Range sumA, sumB;       // level 0: a + b
    Range subA;             // level 1: a - b ...
    Int subB, subGap;       // ... with b from subB to a - subGap
    Range mulB;             // level 2: (3...9) x b
    Range seqS, seqK;       // level 3, coin 1: s, s + k, s + 2k, s + 3k
    Range triA, triB, triC; // level 3, coin 0: a + b + c
    Range difB, difC;       // level 4: (3...9) x b - c, c also below the product
};

// The dependent ranges hold at their tightest: 42 - 11 = 31 is above subB 13, and 3 * 6 - 1 = 17
// is above difC.lo 10. The digits describe the operands, not the answers: 68 + 49 = 117.
constexpr Ranges twoDigitRanges{.sumA = {13, 68},
                                .sumB = {14, 49},
                                .subA = {42, 99},
                                .subB = 13,
                                .subGap = 11,
                                .mulB = {12, 29},
                                .seqS = {2, 40},
                                .seqK = {3, 14},
                                .triA = {12, 59},
                                .triB = {12, 49},
                                .triC = {6, 39},
                                .difB = {6, 14},
                                .difC = {10, 99}};

// Same checks as above: 420 - 110 = 310 is above 113, and 3 * 102 - 1 = 305 is above 100.
// Sequences end at 420 + 4 * 75 = 720 at most.
constexpr Ranges threeDigitRanges{.sumA = {125, 689},
                                  .sumB = {114, 499},
                                  .subA = {420, 999},
                                  .subB = 113,
                                  .subGap = 110,
                                  .mulB = {112, 249},
                                  .seqS = {102, 420},
                                  .seqK = {13, 75},
                                  .triA = {112, 499},
                                  .triB = {112, 399},
                                  .triC = {106, 299},
                                  .difB = {102, 199},
                                  .difC = {100, 999}};

Int draw(SeededRandom& rng, Range range) {
    return rng.nextInRange(range.lo, range.hi);
}

MathProblem multiDigit(const Ranges& r, int level, SeededRandom& rng) {
    switch (level) {
    case 0: {
        const Int a = draw(rng, r.sumA);
        const Int b = draw(rng, r.sumB);
        return {text(a) + plus + text(b) + asks, a + b};
    }
    case 1: {
        const Int a = draw(rng, r.subA);
        // The upper bound depends on a, so a must be drawn first. For a = 42 in the two-digit
        // table b lies in 13 ... 31, and the answer is never below subGap, here 11.
        const Int b = rng.nextInRange(r.subB, a - r.subGap);
        return {text(a) + minus + text(b) + asks, a - b};
    }
    case 2: {
        const Int a = rng.nextInRange(3, 9);
        const Int b = draw(rng, r.mulB);
        return {text(a) + times + text(b) + asks, a * b};
    }
    case 3: {
        // The coin comes before the operands because it decides which ranges are drawn, two for a
        // sequence and three for a sum.
        if (rng.nextCoin()) {
            const Int s = draw(rng, r.seqS);
            const Int k = draw(rng, r.seqK);
            return sequence(s, k);
        }
        const Int a = draw(rng, r.triA);
        const Int b = draw(rng, r.triB);
        const Int c = draw(rng, r.triC);
        return {text(a) + plus + text(b) + plus + text(c) + asks, a + b + c};
    }
    default: {
        const Int a = rng.nextInRange(3, 9);
        const Int b = draw(rng, r.difB);
        const Int p = a * b;
        // Capping c at p - 1 keeps the answer at 1 or more. For 3 × 6 = 18, c lies in 10 ... 17;
        // for 9 × 14 = 126 the cap is difC.hi, so c lies in 10 ... 99.
        const Int c = rng.nextInRange(r.difC.lo, std::min(p - 1, r.difC.hi));
        return {text(a) + times + text(b) + minus + text(c) + asks, p - c};
    }
    }
}

} // namespace

// The three-digit case leaves the switch for the final return, which also serves a value outside
// the enumerators, so each path returns a problem.
MathProblem makeProblem(ChallengeDifficulty difficulty, int level, SeededRandom& rng) {
    const int clamped = std::clamp(level, 0, maxProblemLevel);
    switch (difficulty) {
    case ChallengeDifficulty::oneDigit:
        return oneDigit(clamped, rng);
    case ChallengeDifficulty::twoDigits:
        return multiDigit(twoDigitRanges, clamped, rng);
    case ChallengeDifficulty::threeDigits:
        break;
    }
    return multiDigit(threeDigitRanges, clamped, rng);
}

MathProblem firstProblem(ChallengeDifficulty difficulty, SeededRandom& rng) {
    return makeProblem(difficulty, 0, rng);
}

int problemLevel(double progressFraction, SeededRandom& rng) {
    // Progress is never negative; a NaN reads as no progress rather than reaching the cast.
    const double f = progressFraction > 0 ? std::min(progressFraction, 1.0) : 0.0;
    // Truncation gives the fifth: 0.5 * 5 = 2.5 becomes 2, and the draw below makes it 2 or 1.
    // Full progress gives 5, one above the top, so that 5 and 4 both clamp to 4. At no progress 0
    // and -1 both clamp to 0.
    const int base = static_cast<int>(f * (maxProblemLevel + 1));
    const int level = base - static_cast<int>(rng.nextBelow(2));
    return std::clamp(level, 0, maxProblemLevel);
}

MathProblem nextProblem(ChallengeDifficulty difficulty, double progressFraction,
                        std::string_view currentPrompt, SeededRandom& rng) {
    const int level = problemLevel(progressFraction, rng);
    MathProblem problem = makeProblem(difficulty, level, rng);
    // One redraw, not a loop, keeps the number of draws bounded, so the new problem may still
    // equal the current one. Reusing the level avoids a second level draw.
    if (problem.prompt == currentPrompt) {
        problem = makeProblem(difficulty, level, rng);
    }
    return problem;
}

} // namespace albrisa
