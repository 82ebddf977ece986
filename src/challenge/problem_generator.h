#pragma once

#include "challenge/math_problem.h"
#include "challenge/seeded_random.h"
#include "model/challenge_settings.h"

#include <string_view>

namespace albrisa {

// Problem families run from level 0 (easiest) to maxProblemLevel (hardest).
inline constexpr int maxProblemLevel = 4;

// A problem of the family for the difficulty and level (clamped to 0 ... 4). Draws from `rng`
// in a fixed order, so a seed always yields the same problems.
MathProblem makeProblem(ChallengeDifficulty difficulty, int level, SeededRandom& rng);

// The opening problem of a challenge: level 0, with no level draw.
MathProblem firstProblem(ChallengeDifficulty difficulty, SeededRandom& rng);

// The level for the next problem: one level per fifth of progress, one lower on an even coin
// (one nextBelow(2) draw). A fraction of 1 or more always gives the top level.
int problemLevel(double progressFraction, SeededRandom& rng);

// The problem that follows `currentPrompt`, harder as progressFraction (0 ... 1) grows. A
// prompt that repeats the current one is drawn again once, at the same level.
MathProblem nextProblem(ChallengeDifficulty difficulty, double progressFraction,
                        std::string_view currentPrompt, SeededRandom& rng);

} // namespace albrisa
