/*
 * Runs a timed challenge in which a correct answer opens a grace window and the time passing
 * inside it is earned as progress. submit() and skip() call tick() first, so elapsed time is
 * credited before an answer moves the window or a penalty is taken. Once the goal is reached, both
 * leave the state's progress and counters alone until restart().
 */
#include "challenge/challenge_state.h"

#include "challenge/answer_number.h"
#include "challenge/problem_generator.h"

#include <algorithm>

namespace albrisa {

ChallengeState ChallengeState::start(ChallengeDifficulty difficulty, ChallengeDuration duration,
                                     Timestamp now, std::uint64_t seed) {
    ChallengeState state;
    state.rules = ChallengeRules::make(difficulty, duration);
    state.startedAt = now;
    state.lastTick = now;
    state.rng = SeededRandom(seed);
    state.problem = firstProblem(difficulty, state.rng);
    return state;
}

bool ChallengeState::isComplete() const {
    return progress >= rules.requiredSeconds;
}

double ChallengeState::fraction() const {
    return std::min(progress / rules.requiredSeconds, 1.0);
}

double ChallengeState::remaining() const {
    return std::max(rules.requiredSeconds - progress, 0.0);
}

bool ChallengeState::isRunning(Timestamp now) const {
    return !isComplete() && lastCorrectAt && now - *lastCorrectAt < rules.graceSeconds;
}

Timestamp ChallengeState::idleReference() const {
    return lastCorrectAt.value_or(startedAt);
}

void ChallengeState::tick(Timestamp now) {
    if (progress < rules.requiredSeconds && lastCorrectAt) {
        const Timestamp deadline = *lastCorrectAt + rules.graceSeconds;
        // With 15 seconds of grace, an answer at 100 and ticks at 110 and 120 credit 10 seconds,
        // then 5, as the end is capped at 115.
        const Timestamp end = deadline < now ? deadline : now;
        if (end > lastTick) {
            progress = std::min(progress + (end - lastTick), rules.requiredSeconds);
        }
    }
    // A clock that goes backwards credits nothing until it passes lastTick again.
    lastTick = std::max(lastTick, now);
}

AnswerOutcome ChallengeState::submit(std::string_view text, Timestamp now) {
    tick(now);
    if (isComplete()) {
        return AnswerOutcome::alreadyComplete;
    }
    const auto number = parseAnswerNumber(text);
    if (!number) {
        return AnswerOutcome::ignored;
    }
    if (*number == problem.answer) {
        ++solved;
        lastCorrectAt = now;
        nextProblem();
        return AnswerOutcome::correct;
    }
    ++mistakes;
    // The problem and the window stay, so the user can retry while the clock runs; with 3 seconds
    // earned, a penalty of 5 leaves 0.
    progress = std::max(progress - rules.wrongPenalty, 0.0);
    return AnswerOutcome::wrong;
}

void ChallengeState::skip(Timestamp now) {
    tick(now);
    if (isComplete()) {
        return;
    }
    ++skipped;
    progress = std::max(progress - rules.skipPenalty, 0.0);
    nextProblem();
}

void ChallengeState::restart(Timestamp now) {
    progress = 0;
    lastCorrectAt.reset();
    startedAt = now;
    lastTick = now;
    nextProblem();
}

void ChallengeState::nextProblem() {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments.
    problem = albrisa::nextProblem(rules.difficulty, fraction(), problem.prompt, rng);
}

} // namespace albrisa
