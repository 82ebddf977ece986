#include "challenge/challenge_rules.h"

namespace albrisa {

namespace {

constexpr double standardGrace = 15;   // seconds
constexpr double threeDigitGrace = 25; // seconds: bigger numbers take longer to work out
constexpr double penalty = 5;          // seconds, for wrong answers and skips alike

} // namespace

ChallengeRules ChallengeRules::make(ChallengeDifficulty difficulty, ChallengeDuration duration) {
    return ChallengeRules{
        .difficulty = difficulty,
        .requiredSeconds = static_cast<double>(seconds(duration)),
        .graceSeconds =
            difficulty == ChallengeDifficulty::threeDigits ? threeDigitGrace : standardGrace,
        .wrongPenalty = penalty,
        .skipPenalty = penalty,
    };
}

} // namespace albrisa
