/*
 * Drives a ChallengeState through answers, skips, ticks and restarts at chosen times and checks
 * the seconds it credits. Each call first credits the time since the last tick, but only the part
 * inside the grace window opened by the latest correct answer; penalties and the next problem
 * follow from that updated progress. The times are passed in and the seed is fixed, so every run
 * is repeatable. Expected problems come from replaying a copy of the random generator through the
 * same problem functions.
 */
#include "challenge/challenge_state.h"

#include "challenge/problem_generator.h"

#include <gtest/gtest.h>

#include <string>

namespace albrisa {
namespace {

constexpr Timestamp t0{800000000};
constexpr std::uint64_t seed = 0xA1B2C3D4;

class ChallengeStateTest : public testing::Test {
protected:
    ChallengeState state = ChallengeState::start(ChallengeDifficulty::twoDigits,
                                                 ChallengeDuration::oneMinute, t0, seed);

    // Reads the answer of the current problem, so it can be called repeatedly although each
    // correct answer brings a new one.
    AnswerOutcome answerRight(Timestamp now) {
        return state.submit(std::to_string(state.problem.answer), now);
    }
    // One more than the answer is a valid number that can't match, so it counts as a mistake and
    // isn't ignored as unreadable text.
    AnswerOutcome answerWrong(Timestamp now) {
        return state.submit(std::to_string(state.problem.answer + 1), now);
    }
};

TEST(ChallengeRules, GraceIsLongerOnlyForThreeDigits) {
    struct Case {
        ChallengeDifficulty difficulty;
        ChallengeDuration duration;
        double required;
        double grace;
    };
    for (const Case& c : {
             Case{ChallengeDifficulty::oneDigit, ChallengeDuration::fifteenSeconds, 15, 15},
             Case{ChallengeDifficulty::twoDigits, ChallengeDuration::oneMinute, 60, 15},
             Case{ChallengeDifficulty::threeDigits, ChallengeDuration::tenMinutes, 600, 25},
         }) {
        SCOPED_TRACE(static_cast<int>(c.difficulty));
        const ChallengeRules rules = ChallengeRules::make(c.difficulty, c.duration);
        // The two closing fives match the 5 s that a wrong answer and a skip each cost in the
        // tests below.
        EXPECT_EQ(rules, (ChallengeRules{c.difficulty, c.required, c.grace, 5, 5}));
    }
}

TEST_F(ChallengeStateTest, StartsWaitingOnALevelZeroProblemFromItsSeed) {
    // Drawing the first problem also advances this generator, so the equality with state.rng shows
    // that start() consumed exactly the same draws.
    SeededRandom rng(seed);
    EXPECT_EQ(state.problem, firstProblem(ChallengeDifficulty::twoDigits, rng));
    EXPECT_EQ(state.rng, rng);
    EXPECT_EQ(state.progress, 0);
    EXPECT_EQ(state.startedAt, t0);
    EXPECT_EQ(state.lastTick, t0);
    EXPECT_FALSE(state.lastCorrectAt);
    EXPECT_EQ(state.idleReference(), t0);
    EXPECT_EQ(state.remaining(), 60);
    EXPECT_FALSE(state.isRunning(t0));

    const auto other = ChallengeState::start(ChallengeDifficulty::oneDigit,
                                             ChallengeDuration::fifteenSeconds, t0, seed + 1);
    EXPECT_NE(other.rng, state.rng);
    EXPECT_EQ(other.rules.requiredSeconds, 15);
}

// Progress needs an open window, and only a correct answer opens one: 1000 s of waiting earn
// nothing. A wrong answer leaves the problem in place and doesn't move idleReference().
TEST_F(ChallengeStateTest, NothingCountsBeforeTheFirstCorrectAnswer) {
    const MathProblem problem = state.problem;
    state.tick(t0 + 1000);
    EXPECT_EQ(state.progress, 0);
    EXPECT_EQ(answerWrong(t0 + 1001), AnswerOutcome::wrong);
    EXPECT_EQ(state.mistakes, 1);
    EXPECT_EQ(state.progress, 0);
    EXPECT_EQ(state.problem, problem);
    EXPECT_FALSE(state.isRunning(t0 + 1001));
    EXPECT_EQ(state.idleReference(), t0);
}

TEST_F(ChallengeStateTest, CreditsOnlyTheGraceWindowAfterACorrectAnswer) {
    ASSERT_EQ(answerRight(t0), AnswerOutcome::correct);
    EXPECT_EQ(state.idleReference(), t0);
    EXPECT_TRUE(state.isRunning(t0 + 14.9));
    // The window's end is exclusive for isRunning(), although the time up to that end is credited
    // in full.
    EXPECT_FALSE(state.isRunning(t0 + 15));

    state.tick(t0 + 4);
    EXPECT_EQ(state.progress, 4);
    // From t0 + 4 to t0 + 30 only the 11 s up to the window's end at t0 + 15 count, giving 4 + 11
    // = 15.
    state.tick(t0 + 30);
    EXPECT_EQ(state.progress, 15);
    state.tick(t0 + 40);
    EXPECT_EQ(state.progress, 15);
    EXPECT_EQ(state.fraction(), 0.25);
    EXPECT_EQ(state.remaining(), 45);
}

TEST_F(ChallengeStateTest, AnswerAtTheDeadlineCreditsUpToItAndOpensANewWindow) {
    answerRight(t0);
    ASSERT_EQ(answerRight(t0 + 15), AnswerOutcome::correct);
    EXPECT_EQ(state.progress, 15);
    EXPECT_EQ(state.lastCorrectAt, t0 + 15);
    state.tick(t0 + 20);
    EXPECT_EQ(state.progress, 20);

    // Late: only the window's 15 s of the 40 s gap count.
    answerRight(t0 + 60);
    // Progress stood at 20 at t0 + 20 and the window closed at t0 + 30, so this answer adds 10.
    EXPECT_EQ(state.progress, 30);
    EXPECT_EQ(state.solved, 3);
}

TEST_F(ChallengeStateTest, PenaltiesStopAtZeroAndNeverExtendTheWindow) {
    answerRight(t0);
    ASSERT_EQ(answerWrong(t0 + 3), AnswerOutcome::wrong);
    EXPECT_EQ(state.progress, 0); // 3 − 5, held at 0

    // Correct at t0, so the window still closes at t0 + 15 despite the wrong answer at t0 + 10.
    answerWrong(t0 + 10);
    // Credit comes before the penalty: 0 + 7 s since t0 + 3, minus 5, leaves 2.
    EXPECT_EQ(state.progress, 2);
    state.tick(t0 + 20);
    // Only the 5 s from t0 + 10 to t0 + 15 are left in the window: 2 + 5 = 7.
    EXPECT_EQ(state.progress, 7);
    EXPECT_EQ(state.lastCorrectAt, t0);

    const MathProblem before = state.problem;
    state.skip(t0 + 21);
    // The window is closed, so the skip earns nothing and just costs its penalty: 7 − 5 = 2.
    EXPECT_EQ(state.progress, 2);
    EXPECT_EQ(state.skipped, 1);
    EXPECT_NE(state.problem, before);
    EXPECT_EQ(state.lastCorrectAt, t0);
    EXPECT_EQ(state.mistakes, 2);
    EXPECT_EQ(state.solved, 1);
}

TEST_F(ChallengeStateTest, SkipBeforeTheFirstAnswerDoesNotStartTheClock) {
    state.skip(t0 + 2);
    EXPECT_EQ(state.skipped, 1);
    EXPECT_FALSE(state.lastCorrectAt);
    state.tick(t0 + 10);
    EXPECT_EQ(state.progress, 0);
}

TEST_F(ChallengeStateTest, TextThatIsNotANumberOnlyMovesTheClock) {
    answerRight(t0);
    for (const char* text : {"", "+", "-", "7a", "12345678901234567890"}) {
        SCOPED_TRACE(text);
        // The copy receives just a tick, so full equality proves that ignored text changes no
        // counter, problem or generator. The first pass credits 5 s; later passes repeat the same
        // instant and add nothing.
        ChallengeState expected = state;
        expected.tick(t0 + 5);
        EXPECT_EQ(state.submit(text, t0 + 5), AnswerOutcome::ignored);
        EXPECT_EQ(state, expected);
    }
}

TEST_F(ChallengeStateTest, SignedAndPaddedTextsAnswer) {
    // The problem is set by hand to get a known answer, and again below because a correct answer
    // replaces it.
    state.problem = {"3 × 3 − 9 = ?", 0};
    EXPECT_EQ(state.submit("-0", t0), AnswerOutcome::correct);
    state.problem = {"7 + 8 = ?", 15};
    EXPECT_EQ(state.submit("+015", t0 + 1), AnswerOutcome::correct);
    EXPECT_EQ(state.solved, 2);
}

TEST(ChallengeState, FifteenSecondsOfSteadyAnswersComplete) {
    auto state = ChallengeState::start(ChallengeDifficulty::oneDigit,
                                       ChallengeDuration::fifteenSeconds, t0, seed);
    // Answers at 0, 3, 6, 9 and 12 s keep a window open throughout; the last one would run until
    // 27 s, so it is reaching the required 15 s that ends the challenge.
    for (int s = 0; s <= 12; s += 3) {
        ASSERT_EQ(state.submit(std::to_string(state.problem.answer), t0 + s),
                  AnswerOutcome::correct);
    }
    state.tick(t0 + 14.9);
    EXPECT_FALSE(state.isComplete());
    EXPECT_TRUE(state.isRunning(t0 + 14.9));
    state.tick(t0 + 15.1);
    EXPECT_TRUE(state.isComplete());
    // The tick at 15.1 s overshoots, and progress is held at the required time.
    EXPECT_EQ(state.progress, 15);
    EXPECT_FALSE(state.isRunning(t0 + 15.1));
    EXPECT_EQ(state.fraction(), 1);
    EXPECT_EQ(state.remaining(), 0);

    // A complete challenge only moves its clock.
    ChallengeState expected = state;
    expected.lastTick = t0 + 20;
    EXPECT_EQ(state.submit(std::to_string(state.problem.answer), t0 + 19),
              AnswerOutcome::alreadyComplete);
    // Completion takes precedence over reading the text, so even an empty one doesn't return
    // ignored.
    EXPECT_EQ(state.submit("", t0 + 19.5), AnswerOutcome::alreadyComplete);
    state.skip(t0 + 20);
    EXPECT_EQ(state, expected);
}

TEST_F(ChallengeStateTest, ClockGoingBackwardsCreditsNothingTwice) {
    answerRight(t0);
    state.tick(t0 + 10);
    state.tick(t0 + 5);
    EXPECT_EQ(state.progress, 10);
    // An earlier time leaves lastTick where it was. Had it dropped to t0 + 5, the next tick would
    // credit 7 s instead of 2.
    EXPECT_EQ(state.lastTick, t0 + 10);
    state.tick(t0 + 12);
    EXPECT_EQ(state.progress, 12);
}

TEST_F(ChallengeStateTest, NextLevelComesFromTheProgressAfterCreditOrPenalty) {
    answerRight(t0);
    answerRight(t0 + 14);
    answerRight(t0 + 28);
    // The answer at t0 + 42 first earns 14 s: 42 of 60 s (level 2 or 3), not 28 (level 1 or 2).
    SeededRandom rng = state.rng;
    // The generator and prompt are copied before the answer, since submitting it replaces both.
    // The replay then passes 42 / 60 = 0.7 as the fraction.
    const std::string prompt = state.problem.prompt;
    answerRight(t0 + 42);
    EXPECT_EQ(state.problem, nextProblem(ChallengeDifficulty::twoDigits, 0.7, prompt, rng));

    // The skip penalty lowers the fraction first: 42 + 8 − 5 = 45 s.
    rng = state.rng;
    const std::string skippedPrompt = state.problem.prompt;
    state.skip(t0 + 50);
    EXPECT_EQ(state.progress, 45);
    EXPECT_EQ(state.problem, nextProblem(ChallengeDifficulty::twoDigits, 0.75, skippedPrompt, rng));
}

TEST_F(ChallengeStateTest, RestartClearsTheClockAndKeepsCountersAndSequence) {
    answerRight(t0);
    answerRight(t0 + 2);
    answerWrong(t0 + 3);
    answerRight(t0 + 4);
    // Progress is 1 here: 2, then 3 − 5 held at 0, then one more second. Being above zero, it
    // gives restart() something to clear.
    ASSERT_GT(state.progress, 0);

    SeededRandom rng = state.rng;
    const std::string prompt = state.problem.prompt;
    state.restart(t0 + 100);
    EXPECT_EQ(state.solved, 3);
    EXPECT_EQ(state.mistakes, 1);
    EXPECT_EQ(state.progress, 0);
    EXPECT_FALSE(state.lastCorrectAt);
    EXPECT_EQ(state.startedAt, t0 + 100);
    EXPECT_EQ(state.lastTick, t0 + 100);
    EXPECT_EQ(state.idleReference(), t0 + 100);
    // The new problem is drawn at fraction 0 from the running generator, not from the original
    // seed, and the previous prompt is still handed over.
    EXPECT_EQ(state.problem, nextProblem(ChallengeDifficulty::twoDigits, 0, prompt, rng));
    EXPECT_EQ(state.rng, rng);

    // The old window doesn't survive the restart, so time counts again only after a new correct
    // answer.
    state.tick(t0 + 200);
    EXPECT_EQ(state.progress, 0);
}

} // namespace
} // namespace albrisa
