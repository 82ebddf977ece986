#pragma once

#include "challenge/challenge_rules.h"
#include "challenge/math_problem.h"
#include "challenge/seeded_random.h"
#include "model/timestamp.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace albrisa {

enum class AnswerOutcome {
    correct,
    wrong,
    ignored, // empty, or not a whole number
    alreadyComplete,
};

// One running challenge. Time counts towards the goal only inside the grace window after a
// correct answer; wrong answers and skips take time off. Every operation takes the current time.
struct ChallengeState {
    ChallengeRules rules;
    double progress = 0; // seconds earned, 0 ... rules.requiredSeconds
    MathProblem problem;
    int solved = 0;                         // correct answers, kept across restarts
    int mistakes = 0;                       // wrong answers, kept across restarts
    int skipped = 0;                        // skipped problems, kept across restarts
    Timestamp startedAt;                    // start or last restart
    std::optional<Timestamp> lastCorrectAt; // absent until the first correct answer
    Timestamp lastTick;                     // the clock has been credited up to here
    SeededRandom rng;

    // A fresh challenge whose problems follow from `seed` (the app draws it from the secure
    // random source).
    static ChallengeState start(ChallengeDifficulty difficulty, ChallengeDuration duration,
                                Timestamp now, std::uint64_t seed);

    bool isComplete() const;
    // Share of the goal earned, 0 ... 1.
    double fraction() const;
    // Seconds still to earn, never negative.
    double remaining() const;
    // Whether the clock is counting at `now`.
    bool isRunning(Timestamp now) const;
    // Where the time without a correct answer is measured from: the last correct answer, or
    // the start when there has been none.
    Timestamp idleReference() const;

    // Credits the time up to `now` that lies inside the grace window, once, up to the goal.
    void tick(Timestamp now);
    AnswerOutcome submit(std::string_view text, Timestamp now);
    // Gives up the current problem for a penalty; allowed before the first correct answer.
    void skip(Timestamp now);
    // Starts over after the user left: no progress, clock stopped, counters and rng kept.
    void restart(Timestamp now);
    // Replaces the problem by one whose level follows the current fraction.
    void nextProblem();

    friend bool operator==(const ChallengeState&, const ChallengeState&) = default;
};

} // namespace albrisa
