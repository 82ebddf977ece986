// Ringing, re-rings while the user works on the challenge, and wake completion.
#include "controller/alarm_controller.h"

#include "model/alarm_plan.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace albrisa {

namespace {

constexpr double pushBackDelay = 75;           // seconds ahead the re-ring is moved
// Longer than pushBackDelay, so each push-back also clears the re-ring set by the one before.
constexpr double pushBackClearingWindow = 150; // seconds: re-rings due this soon are replaced
constexpr double pushBackTrigger = 45;         // seconds: push back when the next re-ring is nearer
constexpr double pushBackSpacing = 10;         // seconds between push-backs from answers
constexpr double watchdogWindowStart = 15;     // seconds (exclusive)
constexpr double watchdogWindowEnd = 90;       // seconds (inclusive)
// Lies inside the watchdog's window, so a check soon afterwards finds this re-ring and adds no
// second one.
constexpr double watchdogRetry = 60;           // seconds ahead the watchdog's re-ring rings
constexpr double watchdogLife = 7200;          // seconds after the occurrence it still acts
constexpr double testWatchdogLife = 600;       // the same for a test wake

const ChallengeRequest::Wake* wakeOf(const ChallengeRequest& request) {
    return std::get_if<ChallengeRequest::Wake>(&request.purpose);
}

} // namespace

void AlarmController::alarmsChanged(const std::vector<SystemAlarm>& alarms) {
    setNow(clock_.now());
    const bool alerting =
        std::ranges::any_of(alarms, [](const SystemAlarm& alarm) { return alarm.isAlerting; });
    setHasAlertingAlarm(alerting);
    if (alerting) {
        recordFirstRing();
        presentWakeChallenge();
    }
}

// A re-ring of the same occurrence leaves the running challenge alone, so progress isn't lost. A
// challenge for another occurrence or purpose is replaced by the wake.
void AlarmController::presentWakeChallenge() {
    const auto session = activeSession(state_, clock_.now(), clock_.calendar());
    if (!session) {
        return;
    }
    if (challenge_) {
        if (const auto* wake = wakeOf(*challenge_);
            wake && isSameOccurrence(wake->occurrence, session->occurrence)) {
            return;
        }
    }
    setChallenge(ChallengeRequest::make(
        ChallengeRequest::Wake{session->occurrence, session->isTest}, state_.settings));
}

void AlarmController::challengeStarted(const ChallengeRequest& request) {
    const auto* wake = wakeOf(request);
    if (!wake) {
        return;
    }
    // Counts as a push-back, so a correct answer within the next 10 seconds doesn't queue another
    // one.
    lastWatchdog_ = clock_.now();
    const Timestamp occurrence = wake->occurrence;
    // The occurrence is captured by value, as the work runs later, when `request` may be gone.
    operations_.post([this, occurrence] { return postpone(occurrence); });
}

// Finds the nearest future re-ring of this wake and moves it only when it is close. After a
// push-back at second 0 it is due at 75; an answer at second 31 finds it 44 seconds away and
// pushes it to 106. Answers before that only silence what is ringing.
void AlarmController::answeredCorrectly(const ChallengeRequest& request) {
    const auto* wake = wakeOf(request);
    if (!wake) {
        return;
    }
    const Timestamp t = clock_.now();
    const Timestamp occurrence = wake->occurrence;
    std::optional<Timestamp> nextRetry;
    for (const RetryRecord& retry : state_.retries) {
        if (isSameOccurrence(retry.occurrence, occurrence) && retry.fireDate > t &&
            (!nextRetry || retry.fireDate < *nextRetry)) {
            nextRetry = retry.fireDate;
        }
    }
    const bool retryTooNear = !nextRetry || *nextRetry - t < pushBackTrigger;
    if (retryTooNear && t - lastWatchdog_ > pushBackSpacing) {
        lastWatchdog_ = t;
        operations_.post([this, occurrence] { return postpone(occurrence); });
    } else {
        // This lambda is a coroutine, so its captured `this` lives in the queued work object,
        // which the queue holds until the task has ended.
        operations_.post([this]() -> QCoro::Task<> {
            silenceAlerting();
            co_return;
        });
    }
}

// Records the outcome and saves it at once; the alarm operations that follow from it are queued. A
// wake or a dismissal is therefore marked completed even if the app ends before the queue gets to
// it.
void AlarmController::complete(const ChallengeRequest& request, int solved, int mistakes) {
    const Timestamp t = clock_.now();
    if (const auto* wake = wakeOf(request)) {
        const Timestamp occurrence = wake->occurrence;
        // Goes before the search below, so a ring not yet stored still reaches the history. With
        // no ring known, `ringAt` stays empty.
        recordFirstRing(occurrence);
        std::optional<Timestamp> ringAt;
        for (const FirstRing& ring : state_.firstRings) {
            if (isSameOccurrence(ring.occurrence, occurrence)) {
                ringAt = ring.ringAt;
                break;
            }
        }
        state_.markCompleted(occurrence);
        state_.appendHistory(WakeRecord{.occurrence = occurrence,
                                        .completedAt = t,
                                        .solved = solved,
                                        .mistakes = mistakes,
                                        .isTest = wake->isTest,
                                        .sound = soundTitle(occurrence, wake->isTest),
                                        .ringAt = ringAt});
        save();
        const bool isTest = wake->isTest;
        operations_.post([this, occurrence, isTest] { return finishWake(occurrence, isTest); });
    } else if (const auto* dismissal =
                   std::get_if<ChallengeRequest::DismissInAdvance>(&request.purpose)) {
        const Timestamp occurrence = dismissal->occurrence;
        state_.markCompleted(occurrence);
        setNow(t);
        save();
        operations_.post([this, occurrence] { return finishDismissal(occurrence); });
    } else {
        // What remains is an unlock request, which changes no alarm and so needs no reconcile.
        state_.settingsUnlockedUntil = t + settingsUnlockWindow;
        setNow(t);
        save();
    }
}

void AlarmController::closeChallenge() {
    setChallenge(std::nullopt);
}

// Silences before reconciling, because reconcile() leaves ringing alarms alone. Reconciling
// afterwards, with the occurrence already marked completed, sets up the next one and its re-rings.
QCoro::Task<> AlarmController::finishWake(Timestamp occurrence, bool isTest) {
    silenceAlerting();
    removeRetries(
        [&](const RetryRecord& retry) { return isSameOccurrence(retry.occurrence, occurrence); });
    if (isTest) {
        cancelTest();
    }
    co_await reconcile();
}

// The main alarm for the dismissed occurrence isn't cancelled here; reconcile() replans it from
// the completed mark saved by complete().
QCoro::Task<> AlarmController::finishDismissal(Timestamp occurrence) {
    removeRetries(
        [&](const RetryRecord& retry) { return isSameOccurrence(retry.occurrence, occurrence); });
    co_await reconcile();
}

// Stops what is ringing and drops the record of a stopped re-ring. Main, override and test records
// stay for reconcile() to judge. If the alarms can't be read, nothing is stopped.
void AlarmController::silenceAlerting() {
    const auto listed = backend_.alarms();
    if (!listed) {
        return;
    }
    for (const SystemAlarm& alarm : *listed) {
        if (alarm.isAlerting) {
            backend_.stop(alarm.id);
            std::erase_if(state_.retries,
                          [&](const RetryRecord& retry) { return retry.id == alarm.id; });
        }
    }
    save();
}

// Clears the near re-rings, then sets a single one. With re-rings due in 30, 120 and 180 seconds,
// the first two give way to one in 75 and the last stays. Scheduling first would let the clearing
// remove the new one as well.
QCoro::Task<> AlarmController::postpone(Timestamp occurrence) {
    const Timestamp t = clock_.now();
    silenceAlerting();
    removeRetries([&](const RetryRecord& retry) {
        return isSameOccurrence(retry.occurrence, occurrence) &&
               retry.fireDate <= t + pushBackClearingWindow;
    });
    co_await scheduleRetries(occurrence, std::vector<Timestamp>(1, t + pushBackDelay),
                             soundFile(occurrence, clock_.calendar()));
}

// Makes sure an unfinished wake has a re-ring coming soon. It acts only while the session is
// younger than its limit, so a wake never completed stops getting new re-rings from here after two
// hours, or ten minutes for a test.
QCoro::Task<> AlarmController::watchdog() {
    loadState();
    const Timestamp t = clock_.now();
    if (!isStateLoaded_) {
        co_return;
    }
    const Calendar calendar = clock_.calendar();
    const auto session = activeSession(state_, t, calendar);
    if (!session ||
        t - session->occurrence >= (session->isTest ? testWatchdogLife : watchdogLife)) {
        co_return;
    }
    // A re-ring due in 15 seconds or less doesn't count, nor does one more than 90 seconds away;
    // in both cases another is scheduled a minute ahead.
    const bool retryDue = std::ranges::any_of(state_.retries, [&](const RetryRecord& retry) {
        return isSameOccurrence(retry.occurrence, session->occurrence) &&
               retry.fireDate > t + watchdogWindowStart && retry.fireDate <= t + watchdogWindowEnd;
    });
    if (retryDue) {
        co_return;
    }
    co_await scheduleRetries(session->occurrence, std::vector<Timestamp>(1, t + watchdogRetry),
                             soundFile(session->occurrence, calendar));
}

} // namespace albrisa
