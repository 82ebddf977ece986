#pragma once

#include "model/challenge_settings.h"

namespace albrisa {

// The fixed rules of one challenge, made from the user's two challenge settings.
struct ChallengeRules {
    ChallengeDifficulty difficulty = ChallengeDifficulty::twoDigits;
    double requiredSeconds = 60; // seconds of earned time that complete the challenge
    double graceSeconds = 15;    // seconds the clock runs after each correct answer
    double wrongPenalty = 5;     // seconds taken off earned time by a wrong answer
    double skipPenalty = 5;      // seconds taken off earned time by a skipped problem

    static ChallengeRules make(ChallengeDifficulty difficulty, ChallengeDuration duration);

    friend bool operator==(const ChallengeRules&, const ChallengeRules&) = default;
};

} // namespace albrisa
