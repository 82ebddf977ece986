// Settings edits, the settings lock, the next-alarm override, dismissal in advance and the
// test alarm.
#include "controller/alarm_controller.h"
#include "controller/controller_texts.h"

#include "model/alarm_plan.h"
#include "platform/clock.h"
#include "platform/secure_random.h"

#include <array>
#include <cmath>

namespace albrisa {

namespace {

constexpr double testDelay = 60; // seconds after the next whole second
constexpr std::array<double, 3> testRetryOffsets{60, 120, 180}; // seconds after the test fires

bool isValidTime(int hour, int minute) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59;
}

} // namespace

// Common path for edits that change the alarm plan. It refuses while an alarm rings or a wake is
// unfinished, applies the edit to a copy, and returns true only if something changed and was
// saved. The alarms themselves follow later, through the delayed reconcile.
bool AlarmController::updateSettings(const std::function<void(AlarmSettings&)>& edit) {
    setNow(clock_.now());
    refreshAlerting();
    if (hasAlertingAlarm_ || activeSession(state_, now_, clock_.calendar())) {
        return false;
    }
    AlarmSettings edited = state_.settings;
    edit(edited);
    // An edit that leaves no weekday keeps the previous ones, so clearing all days alone ends as
    // no change and returns false.
    if (edited.weekdays.empty()) {
        edited.weekdays = state_.settings.weekdays;
    }
    if (edited == state_.settings) {
        return false;
    }
    state_.settings = std::move(edited);
    state_.armedSince = now_;
    save();
    scheduleReconcile(planEditReconcileDelay);
    return true;
}

bool AlarmController::setEnabled(bool enabled) {
    return updateSettings([&](AlarmSettings& s) { s.isEnabled = enabled; });
}

bool AlarmController::setSameTimeEveryDay(bool same) {
    return updateSettings([&](AlarmSettings& s) { s.sameTimeEveryDay = same; });
}

// The weekday is checked only when it is used. A time for all days leaves the entries in
// `dayTimes` as they are.
bool AlarmController::setTime(Weekday weekday, bool appliesToAll, int hour, int minute) {
    if (!isValidTime(hour, minute) || (!appliesToAll && !isValidWeekday(weekday))) {
        return false;
    }
    return updateSettings([&](AlarmSettings& s) {
        if (appliesToAll) {
            s.hour = hour;
            s.minute = minute;
        } else {
            s.dayTimes[weekday] = AlarmTime{hour, minute};
        }
    });
}

// One invalid weekday rejects the whole set. An empty set passes this check and is dealt with in
// updateSettings().
bool AlarmController::setWeekdays(const std::set<Weekday>& weekdays) {
    if (!std::ranges::all_of(weekdays, isValidWeekday)) {
        return false;
    }
    return updateSettings([&](AlarmSettings& s) { s.weekdays = weekdays; });
}

bool AlarmController::clearDayOverride() {
    return updateSettings([](AlarmSettings& s) { s.dayOverride.reset(); });
}

QCoro::Task<> AlarmController::enable() {
    if (!co_await ensureAuthorization()) {
        setNotice(noPermissionNotice());
        co_return;
    }
    // The unlock window below is granted only if this call switched the alarm on, not if it was on
    // already or the edit was refused.
    if (state_.settings.isEnabled || !setEnabled(true)) {
        co_return;
    }
    const Timestamp t = clock_.now();
    state_.settingsUnlockedUntil = t + settingsUnlockWindow;
    setNow(t);
    save();
}

// Doesn't go through updateSettings(): difficulty is read when a challenge is made, so no alarm
// has to be rescheduled and `armedSince` stays.
void AlarmController::setDifficulty(ChallengeDifficulty difficulty) {
    setNow(clock_.now());
    refreshAlerting();
    if (isLocked() || isBusy() || state_.settings.difficulty == difficulty) {
        return;
    }
    state_.settings.difficulty = difficulty;
    save();
}

void AlarmController::setChallengeDuration(ChallengeDuration duration) {
    setNow(clock_.now());
    refreshAlerting();
    if (isLocked() || isBusy() || state_.settings.challengeDuration == duration) {
        return;
    }
    state_.settings.challengeDuration = duration;
    save();
}

void AlarmController::setLocksSettings(bool locks) {
    setNow(clock_.now());
    refreshAlerting();
    if (isLocked() || isBusy() || state_.settings.locksSettings == locks) {
        return;
    }
    state_.settings.locksSettings = locks;
    const Timestamp unlockedUntil = state_.settingsUnlockedUntil.value_or(Timestamp::distantPast());
    // Turning the lock on for an enabled alarm starts an unlock window if none is running. A
    // missing value counts as long expired, and a window still open isn't extended.
    if (locks && state_.settings.isEnabled && now_ >= unlockedUntil) {
        state_.settingsUnlockedUntil = now_ + settingsUnlockWindow;
    }
    save();
}

void AlarmController::requestUnlock() {
    setChallenge(ChallengeRequest::make(ChallengeRequest::UnlockSettings{}, state_.settings));
}

// Switching on starts the override at the next fire date, which setOverrideTime() can then move.
// An override already pending keeps its time.
void AlarmController::setOverrideEnabled(bool enabled) {
    if (!enabled) {
        if (!isLocked()) {
            clearDayOverride();
        }
        return;
    }
    if (pendingOverride()) {
        return;
    }
    const auto next = nextFireDate(state_, clock_.now(), clock_.calendar());
    if (next && !isLocked()) {
        updateSettings([&](AlarmSettings& s) { s.dayOverride = *next; });
    }
}

void AlarmController::setOverrideTime(int hour, int minute) {
    const auto pending = pendingOverride();
    if (!pending || !isValidTime(hour, minute)) {
        return;
    }
    const auto instant = clock_.calendar().settingTime(*pending, hour, minute);
    // The calendar may yield no instant for the requested time; the override then stays unchanged.
    if (instant && !isLocked()) {
        updateSettings([&](AlarmSettings& s) { s.dayOverride = *instant; });
    }
}

void AlarmController::requestDismissInAdvance() {
    setNow(clock_.now());
    refreshAlerting();
    const auto occurrence = dismissableOccurrence();
    if (!occurrence) {
        return;
    }
    // The request carries the occurrence found now, and complete() marks exactly that one, even if
    // another alarm has become the next by then.
    setChallenge(
        ChallengeRequest::make(ChallengeRequest::DismissInAdvance{*occurrence}, state_.settings));
}

// Runs through the queue so that it doesn't interleave with other queued alarm work.
void AlarmController::requestTest() {
    operations_.post([this] { return scheduleTest(); });
}

QCoro::Task<> AlarmController::scheduleTest() {
    if (!co_await ensureAuthorization()) {
        setNotice(noPermissionNotice());
        co_return;
    }
    cancelTest();
    const Timestamp t = clock_.now();
    // Rounds up to a whole second before adding the delay: at 100.3 the test fires at 161, and its
    // re-rings follow at 221, 281 and 341.
    const Timestamp fire = Timestamp{std::ceil(t.seconds)} + testDelay;
    const Calendar calendar = clock_.calendar();
    // Uses the sound of the next planned alarm, or the one for the current moment when none is
    // planned.
    const auto sound = soundFile(nextFireDate(state_, t, calendar).value_or(t), calendar);
    const Uuid id = randomUuid();
    const auto scheduled =
        co_await backend_.schedule(id, AlarmKind::test, FixedSchedule{fire}, sound);
    if (!scheduled) {
        reportScheduleError(scheduled.error());
        // The earlier test is already cancelled at this point, so its removal has to be saved even
        // though the new one failed.
        save();
        co_return;
    }
    // Set before the re-rings are scheduled, because scheduleRetries() saves and the stored
    // re-rings should have their test beside them.
    state_.test = TestRecord{id, fire, sound};
    std::vector<Timestamp> retries;
    for (double offset : testRetryOffsets) {
        retries.push_back(fire + offset);
    }
    co_await scheduleRetries(fire, std::move(retries), sound);
    setNotice(texts::testScheduled);
    save();
}

} // namespace albrisa
