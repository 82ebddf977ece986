/*
 * Checks the problem generator against fixed tables, against answer ranges gathered over many
 * seeds, and against its own order of random draws. The prompt parser recomputes an answer from
 * the text alone, so a prompt and its stored answer are compared without trusting either. Several
 * tests start two generators from one seed and replay on one the draws the other should make;
 * equal results and equal final states then show that the same number of draws was used. The
 * literal tables depend on that order, so an added, dropped or swapped draw in the generator
 * changes them.
 */
#include "challenge/problem_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace albrisa {
namespace {

const auto oneDigit = ChallengeDifficulty::oneDigit;
const auto twoDigits = ChallengeDifficulty::twoDigits;
const auto threeDigits = ChallengeDifficulty::threeDigits;

// The value a prompt asks for, worked out from its text alone: "a × b − c = ?" with the usual
// precedence, or the fifth term of "s, s + k, s + 2k, s + 3k, ?". Fails the test on any other
// shape, on a hyphen or "x" as operator, and on signed or padded numbers.
std::int64_t valueOfPrompt(const std::string& prompt) {
    // These expectations are non-fatal, so parsing goes on after a bad token. An empty token is
    // turned into 0 because std::stoll would throw on it.
    const auto number = [&](const std::string& token) -> std::int64_t {
        EXPECT_FALSE(token.empty()) << prompt;
        EXPECT_TRUE(token.find_first_not_of("0123456789") == std::string::npos) << prompt;
        EXPECT_TRUE(token.size() == 1 || token[0] != '0') << prompt;
        return token.empty() ? 0 : std::stoll(token);
    };
    if (prompt.ends_with(", ?")) {
        std::vector<std::int64_t> terms;
        std::size_t start = 0;
        // Each pass stops at the next separator and moves start past it, so after the last pass
        // start points at what follows the final ", ", which has to be the question mark.
        for (std::size_t comma; (comma = prompt.find(", ", start)) != std::string::npos;
             start = comma + 2) {
            terms.push_back(number(prompt.substr(start, comma - start)));
        }
        EXPECT_EQ(terms.size(), 4u) << prompt;
        EXPECT_EQ(prompt.substr(start), "?") << prompt;
        // The differences below index four terms, so a sequence of another length has to leave
        // here.
        if (terms.size() != 4) {
            return -1;
        }
        // For "33, 40, 47, 54, ?" the step k is 7, both later gaps must match it, and the answer
        // is 54 + 7 = 61.
        const std::int64_t k = terms[1] - terms[0];
        EXPECT_GT(k, 0) << prompt;
        EXPECT_EQ(terms[2] - terms[1], k) << prompt;
        EXPECT_EQ(terms[3] - terms[2], k) << prompt;
        return terms[3] + k;
    }
    EXPECT_TRUE(prompt.ends_with(" = ?")) << prompt;
    // Cuts off the four bytes of " = ?". For a prompt shorter than that the count wraps round to a
    // huge value, which substr limits to the whole text.
    std::istringstream tokens(prompt.substr(0, prompt.size() - 4));
    std::string token;
    // total holds the finished terms, while term is the product still being built and sign says
    // how it will be added. In "8 × 5 − 3" term grows to 40, the minus moves it into total and
    // sets sign to -1, term becomes 3, and the result is 40 - 3 = 37.
    std::int64_t total = 0;
    std::int64_t sign = 1;
    tokens >> token;
    std::int64_t term = number(token);
    while (tokens >> token) {
        std::string operand;
        tokens >> operand;
        // A multiplication extends the current term and leaves total alone, which is what gives it
        // precedence over plus and minus.
        if (token == "\u00D7") {
            term *= number(operand);
            continue;
        }
        EXPECT_TRUE(token == "+" || token == "\u2212") << prompt;
        total += sign * term;
        // Any operator other than plus is counted as a minus here; the expectation above has
        // already failed the test for an unknown one.
        sign = token == "+" ? 1 : -1;
        term = number(operand);
    }
    // Stream extraction skips runs of spaces, so doubled spaces would go unnoticed without this
    // separate search.
    EXPECT_EQ(prompt.find("  "), std::string::npos) << prompt;
    return total + sign * term;
}

// The generator is carried from step to step, so each expected row also depends on how many draws
// the earlier rows used. Levels 3 and 4 come back several times because one level can give
// different shapes: at two digits, level 3 yields two sequences and then the sum "40 + 36 + 28 =
// ?".
TEST(ProblemGenerator, FamiliesFollowTheirDrawOrder) {
    // One generator through levels 0, 1, 2, 3, 4, 3, 4, 3, 4 of each difficulty.
    const std::vector<int> levels{0, 1, 2, 3, 4, 3, 4, 3, 4};
    struct Case {
        ChallengeDifficulty difficulty;
        std::vector<MathProblem> expected;
    };
    const std::vector<Case> cases{
        {oneDigit,
         {{"8 + 5 = ?", 13},
          {"7 × 5 = ?", 35},
          {"8 + 7 + 9 = ?", 24},
          {"8 × 5 − 3 = ?", 37},
          {"9 × 4 + 4 × 7 = ?", 64},
          {"4 × 5 − 6 = ?", 14},
          {"7 × 7 + 7 × 3 = ?", 70},
          {"6 × 7 + 9 = ?", 51},
          {"8 × 5 + 5 × 5 = ?", 65}}},
        {twoDigits,
         {{"61 + 30 = ?", 91},
          {"80 − 34 = ?", 46},
          {"8 × 25 = ?", 200},
          {"33, 40, 47, 54, ?", 61},
          {"4 × 9 − 33 = ?", 3},
          {"12, 22, 32, 42, ?", 52},
          {"4 × 8 − 16 = ?", 16},
          {"40 + 36 + 28 = ?", 104},
          {"7 × 7 − 25 = ?", 24}}},
        {threeDigits,
         {{"609 + 296 = ?", 905},
          {"807 − 338 = ?", 469},
          {"8 × 212 = ?", 1696},
          {"358, 392, 426, 460, ?", 494},
          {"4 × 134 − 493 = ?", 43},
          {"191, 244, 297, 350, ?", 403},
          {"4 × 124 − 223 = ?", 273},
          {"338 + 295 + 232 = ?", 865},
          {"7 × 116 − 389 = ?", 423}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.difficulty));
        // A new generator for each difficulty keeps the three tables independent of each other.
        SeededRandom rng(2026);
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(makeProblem(c.difficulty, levels[i], rng), c.expected[i]) << "step " << i;
        }
    }
}

TEST(ProblemGenerator, SameSeedAndCallsGiveTheSameRun) {
    const std::vector<double> fractions{0, 0.25, 0.5, 0.75, 1};
    struct Case {
        ChallengeDifficulty difficulty;
        std::vector<MathProblem> expected; // the first problem, then one per fraction
    };
    const std::vector<Case> cases{
        {oneDigit,
         {{"2 + 4 = ?", 6},
          {"5 + 2 = ?", 7},
          {"4 × 3 = ?", 12},
          {"4 × 5 = ?", 20},
          {"3 × 4 + 7 = ?", 19},
          {"7 × 8 − 2 × 4 = ?", 48}}},
        {twoDigits,
         {{"15 + 25 = ?", 40},
          {"37 + 15 = ?", 52},
          {"51 − 15 = ?", 36},
          {"56 − 24 = ?", 32},
          {"8, 19, 30, 41, ?", 52},
          {"9 × 6 − 22 = ?", 32}}},
        {threeDigits,
         {{"146 + 242 = ?", 388},
          {"374 + 132 = ?", 506},
          {"513 − 134 = ?", 379},
          {"562 − 230 = ?", 332},
          {"158, 213, 268, 323, ?", 378},
          {"9 × 109 − 347 = ?", 634}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.difficulty));
        // The second run starts again from the same seed, so anything remembered outside the
        // SeededRandom object would show up as a difference.
        for (int run = 0; run < 2; ++run) {
            SeededRandom rng(0x5EED);
            MathProblem problem = firstProblem(c.difficulty, rng);
            EXPECT_EQ(problem, c.expected[0]);
            for (std::size_t i = 0; i < fractions.size(); ++i) {
                // The previous prompt is passed on because nextProblem compares against it and
                // draws again on a repeat, which would shift every later row.
                problem = nextProblem(c.difficulty, fractions[i], problem.prompt, rng);
                // Offset by one because entry 0 belongs to firstProblem.
                EXPECT_EQ(problem, c.expected[i + 1]) << "fraction " << fractions[i];
            }
        }
    }
}

TEST(ProblemGenerator, AnswersStayWithinEachFamilyOverManySeeds) {
    struct Case {
        ChallengeDifficulty difficulty;
        int level;
        std::int64_t lowest;  // no answer below
        std::int64_t highest; // no answer above
    };
    // The bounds follow from the operand ranges. At one digit and level 4 the operands run from 2
    // to 9, so the largest answer is 9 × 9 + 9 × 9 = 162.
    const std::vector<Case> cases{
        {oneDigit, 0, 4, 18},        {oneDigit, 1, 9, 81},        {oneDigit, 2, 6, 27},
        {oneDigit, 3, 0, 90},        {oneDigit, 4, 0, 162},       {twoDigits, 0, 27, 117},
        {twoDigits, 1, 11, 86},      {twoDigits, 2, 36, 261},     {twoDigits, 3, 14, 147},
        {twoDigits, 4, 1, 116},      {threeDigits, 0, 239, 1188}, {threeDigits, 1, 110, 886},
        {threeDigits, 2, 336, 2241}, {threeDigits, 3, 154, 1197}, {threeDigits, 4, 1, 1691},
    };
    // The extremes that must actually occur: zero answers at one digit, the smallest
    // subtraction and level-4 answers, and the largest answer of each difficulty.
    const std::set<std::tuple<ChallengeDifficulty, int, std::int64_t>> reached{
        {oneDigit, 3, 0},      {oneDigit, 4, 0},       {oneDigit, 4, 162},
        {twoDigits, 1, 11},    {twoDigits, 2, 261},    {twoDigits, 4, 1},
        {threeDigits, 1, 110}, {threeDigits, 2, 2241}, {threeDigits, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.difficulty) << " level " << c.level);
        // The set is ordered, so its first and last elements are the smallest and largest answers
        // seen.
        std::set<std::int64_t> answers;
        for (std::uint64_t seed = 0; seed < 100000; ++seed) {
            SeededRandom rng(seed);
            const MathProblem problem = makeProblem(c.difficulty, c.level, rng);
            answers.insert(problem.answer);
            // The text is parsed for the first 2000 seeds of a case, while the range check below
            // uses the answers of all 100000.
            if (seed < 2000) {
                ASSERT_EQ(valueOfPrompt(problem.prompt), problem.answer) << problem.prompt;
            }
        }
        EXPECT_GE(*answers.begin(), c.lowest);
        EXPECT_LE(*answers.rbegin(), c.highest);
        // Picks the extremes that belong to this case. An entry whose difficulty and level match
        // no row of the case table would never be checked.
        for (const auto& [difficulty, level, value] : reached) {
            if (difficulty == c.difficulty && level == c.level) {
                EXPECT_TRUE(answers.contains(value)) << value;
            }
        }
    }
}

TEST(ProblemGenerator, EqualProductsKeepTheFirstPairFirst) {
    // Search for a one-digit level-4 difference of equal but different products, such as
    // 4 × 6 − 3 × 8 (an identical pair reads the same either way round).
    bool found = false;
    for (std::uint64_t seed = 0; seed < 20000 && !found; ++seed) {
        SeededRandom rng(seed);
        // Replays the operands from the same seed. This works as long as makeProblem draws a, b, c
        // and d first, in this order and from 2 to 9; another draw before them would break the
        // comparison.
        SeededRandom operands(seed);
        const MathProblem problem = makeProblem(oneDigit, 4, rng);
        const std::int64_t a = operands.nextInRange(2, 9);
        const std::int64_t b = operands.nextInRange(2, 9);
        const std::int64_t c = operands.nextInRange(2, 9);
        const std::int64_t d = operands.nextInRange(2, 9);
        // A zero answer has to be a difference, since a sum of two products is at least 8. With
        // equal products, a == c would also mean b == d, and such a pair cannot show which one was
        // put first.
        if (problem.answer != 0 || a == c) {
            continue;
        }
        EXPECT_EQ(problem.prompt, std::to_string(a) + " × " + std::to_string(b) + " − " +
                                      std::to_string(c) + " × " + std::to_string(d) + " = ?");
        found = true;
    }
    // Without this the test would pass when no seed gave a suitable pair.
    EXPECT_TRUE(found);
}

TEST(ProblemGenerator, LevelFollowsEachFifthOfProgress) {
    struct Case {
        double fraction;
        std::set<int> levels;
    };
    // The expected sets allow the fifth that the fraction lies in, counted from 0, or the one
    // below it: 0.5 is in fifth 2 and gives 1 or 2. Both ends are clamped, so 0 gives level 0 and
    // anything from 1 upwards gives level 4.
    for (const Case& c :
         {Case{0, {0}}, Case{0.1999, {0}}, Case{0.2, {0, 1}}, Case{0.5, {1, 2}}, Case{0.6, {2, 3}},
          Case{0.8, {3, 4}}, Case{0.9999, {3, 4}}, Case{1, {4}}, Case{3.5, {4}}}) {
        SCOPED_TRACE(c.fraction);
        std::set<int> seen;
        for (std::uint64_t seed = 0; seed < 200; ++seed) {
            SeededRandom rng(seed);
            seen.insert(problemLevel(c.fraction, rng));
            // The level draw happens even when only one level is possible.
            ASSERT_EQ(rng.state, seed + 0x9E3779B97F4A7C15);
        }
        // Equality asks for both directions: no level outside the set, and each allowed level seen
        // at least once in 200 seeds.
        EXPECT_EQ(seen, c.levels);
    }
}

TEST(ProblemGenerator, RepeatedPromptIsDrawnAgainOnceAtTheSameLevel) {
    for (std::uint64_t seed = 0; seed < 50; ++seed) {
        SCOPED_TRACE(seed);
        // probe performs by hand the draws nextProblem should make: one for the level, then a
        // problem, then a second problem without drawing the level again.
        SeededRandom probe(seed);
        const int level = problemLevel(0.5, probe);
        const MathProblem first = makeProblem(twoDigits, level, probe);
        const MathProblem second = makeProblem(twoDigits, level, probe);

        SeededRandom fresh(seed);
        // This prompt cannot come up here: fraction 0.5 gives level 1 or 2, whose two-digit
        // answers start at 11, so the first draw is kept.
        EXPECT_EQ(nextProblem(twoDigits, 0.5, "1 + 1 = ?", fresh), first);

        SeededRandom repeating(seed);
        EXPECT_EQ(nextProblem(twoDigits, 0.5, first.prompt, repeating), second);
        // Equal states prove that a repeat costs exactly one more problem and no second level
        // draw.
        EXPECT_EQ(repeating, probe);
    }
}

TEST(ProblemGenerator, SecondRepeatIsUsedAllTheSame) {
    // Level 0 of one digit has only 64 prompts, so both draws soon agree.
    bool found = false;
    for (std::uint64_t seed = 0; seed < 5000 && !found; ++seed) {
        SeededRandom probe(seed);
        // The returned level is known to be 0, but its draw must still be taken or probe would
        // fall out of step with nextProblem.
        problemLevel(0, probe);
        const MathProblem first = makeProblem(oneDigit, 0, probe);
        // This comparison also draws the second problem, so afterwards probe stands where
        // nextProblem should stop.
        if (makeProblem(oneDigit, 0, probe) != first) {
            continue;
        }
        SeededRandom rng(seed);
        EXPECT_EQ(nextProblem(oneDigit, 0, first.prompt, rng), first);
        // A third attempt would have moved rng past probe.
        EXPECT_EQ(rng, probe);
        found = true;
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace albrisa
