// Reconciliation: makes the alarms the service holds match the plan, and the alarm operations
// it shares with ringing and the test alarm.
#include "controller/alarm_controller.h"
#include "controller/controller_texts.h"

#include "model/alarm_plan.h"
#include "platform/clock.h"
#include "platform/secure_random.h"

#include <algorithm>
#include <array>

namespace albrisa {

namespace {

// Re-rings pre-scheduled after the next occurrence, in minutes.
constexpr std::array<int, 15> retryOffsets{1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 20, 30, 45, 60};
constexpr double retryNearFuture = 5;     // seconds: re-rings due sooner are skipped
constexpr double retryCleanupGrace = 120; // seconds a past re-ring of a kept wake survives
constexpr double soundChangeCutoff = 120; // seconds before firing an alarm is left alone

} // namespace

// Works from one snapshot of the service's alarms, `picture`, taken at the start and not updated
// by what the pass cancels or schedules. Stale re-rings and tests go first, then the main alarms
// and the override are matched, then missing re-rings are added, and last come the alarms no
// record names. Without loaded state or permission nothing is touched.
QCoro::Task<> AlarmController::reconcile() {
    loadState();
    setNow(clock_.now());
    co_await backend_.refresh();
    setAuthorization(backend_.authorization());
    if (!isStateLoaded_ || authorization_ != AlarmAuthorization::authorized) {
        co_return;
    }

    // A failed read ends the pass. Going on with an empty picture would make each record look
    // gone, and all of them would be dropped or scheduled again.
    const auto listed = backend_.alarms();
    if (!listed) {
        setNotice(texts::alarmsUnreadable(listed.error().localizedDescription));
        co_return;
    }
    std::map<Uuid, SystemAlarm> picture;
    for (const SystemAlarm& alarm : *listed) {
        picture.insert_or_assign(alarm.id, alarm);
    }
    setHasAlertingAlarm(
        std::ranges::any_of(*listed, [](const SystemAlarm& alarm) { return alarm.isAlerting; }));

    recordFirstRing();

    const Calendar calendar = clock_.calendar();
    const Timestamp t = clock_.now();
    const auto session = activeSession(state_, t, calendar);
    const auto next = nextFireDate(state_, t, calendar);

    // Re-rings the service no longer holds have rung or were removed from outside.
    std::erase_if(state_.retries,
                  [&](const RetryRecord& retry) { return !picture.contains(retry.id); });

    // A test whose time has passed stays only while it is the active session, since its re-rings
    // are still wanted then. A session of an ordinary alarm doesn't protect it.
    if (state_.test && state_.test->occurrence < t && !(session && session->isTest)) {
        cancelTest();
    }

    // Occurrences whose re-rings may stay: the one being woken for, the next one and the test.
    // Filled after the stale test is cancelled, so that test's re-rings aren't held back here.
    std::vector<Timestamp> keep;
    if (session) {
        keep.push_back(session->occurrence);
    }
    if (next) {
        keep.push_back(*next);
    }
    if (state_.test) {
        keep.push_back(state_.test->occurrence);
    }
    removeRetries([&](const RetryRecord& retry) {
        // Cancelling a re-ring that is sounding would cut it off, so it stays whatever its
        // occurrence.
        if (const auto it = picture.find(retry.id); it != picture.end() && it->second.isAlerting) {
            return false;
        }
        const bool kept = std::ranges::any_of(keep, [&](Timestamp occurrence) {
            return isSameOccurrence(occurrence, retry.occurrence);
        });
        // With t = 1000, a kept wake's re-ring due at 880 survives and one due at 879 is removed.
        return !kept || retry.fireDate < t - retryCleanupGrace;
    });

    co_await reconcileMains(picture, t, calendar);
    co_await reconcileOverride(picture, t, calendar);

    // Only an occurrence with no re-rings at all gets them; a partial set isn't topped up. For an
    // alarm at 07:00 the offsets give 07:01 to 07:08 each minute, then 07:10, 07:12, 07:15, 07:20,
    // 07:30, 07:45 and 08:00.
    if (next && std::ranges::none_of(state_.retries, [&](const RetryRecord& retry) {
            return isSameOccurrence(retry.occurrence, *next);
        })) {
        std::vector<Timestamp> instants;
        for (int minutes : retryOffsets) {
            instants.push_back(*next + minutes * 60.0);
        }
        co_await scheduleRetries(*next, std::move(instants), soundFile(*next, calendar));
    }

    // Alarms scheduled during this pass aren't in `picture`, so they can't be taken for orphans.
    // This comes after the records are final, because it compares against them.
    cancelOrphans(picture);
    save();
}

// Works in two passes: the first keeps or cancels each recorded alarm, the second schedules one
// for each planned weekday left uncovered. `covered` holds the weekdays already served, so
// changing an alarm means cancelling it in the first pass and leaving its weekday out of
// `covered`.
QCoro::Task<> AlarmController::reconcileMains(const std::map<Uuid, SystemAlarm>& picture,
                                              Timestamp t, const Calendar& calendar) {
    const auto planned = plans(state_, t, calendar);
    std::vector<MainAlarmRecord> kept;
    std::set<Weekday> covered;

    for (const MainAlarmRecord& record : std::vector<MainAlarmRecord>(state_.mains)) {
        const auto listed = picture.find(record.id);
        // An alarm the service no longer lists loses its record, and its weekday is scheduled anew
        // below if it is still planned.
        if (listed == picture.end()) {
            continue;
        }
        const bool alerting = listed->second.isAlerting;
        const auto plan = planned.find(record.weekday);
        // The `covered` test makes a second record for the same weekday count as a mismatch, so
        // duplicates are cancelled.
        const bool matches = plan != planned.end() && plan->second.time.hour == record.hour &&
                             plan->second.time.minute == record.minute &&
                             !covered.contains(record.weekday);
        if (!matches) {
            // A ringing alarm that no longer fits the plan keeps its record but doesn't cover its
            // weekday, so the new alarm is still scheduled beside it.
            if (alerting) {
                kept.push_back(record);
            } else {
                backend_.cancel(record.id);
            }
            continue;
        }
        if (alerting) {
            kept.push_back(record);
            covered.insert(record.weekday);
            continue;
        }
        const MainAlarmPlan& wanted = plan->second;
        // True at 119 seconds before firing, false at 120. Replacing an alarm this late could cost
        // the ring if scheduling failed.
        const bool nearFiring = wanted.fireDate - t < soundChangeCutoff;
        bool keepRecord = false;
        // A one-shot must match the planned occurrence. Once the plan has no `skipped` value it
        // gives way to a weekly alarm, unless it is about to fire. Records without the flag count
        // as weekly.
        if (record.isOneShot.value_or(false)) {
            if (!isSameOccurrence(record.nextFire, wanted.fireDate)) {
                keepRecord = false;
            } else {
                keepRecord = wanted.skipped.has_value() || nearFiring;
            }
        } else if (wanted.skipped) {
            // A plan with `skipped` set needs a fixed date, which a weekly alarm can't give, so it
            // is replaced even just before firing.
            keepRecord = false;
        } else {
            // The sound is chosen by fire date, so a weekly alarm is replaced when its next
            // occurrence calls for another file.
            keepRecord = record.sound == soundFile(wanted.fireDate, calendar) || nearFiring;
        }
        if (keepRecord) {
            MainAlarmRecord updated = record;
            // A kept weekly alarm moves on to its next occurrence, so the stored date has to
            // follow.
            updated.nextFire = wanted.fireDate;
            kept.push_back(std::move(updated));
            covered.insert(record.weekday);
        } else {
            backend_.cancel(record.id);
        }
    }

    for (const auto& [weekday, plan] : planned) {
        if (covered.contains(weekday)) {
            continue;
        }
        const auto sound = soundFile(plan.fireDate, calendar);
        const AlarmSchedule schedule = plan.skipped
                                           ? AlarmSchedule{FixedSchedule{plan.fireDate}}
                                           : AlarmSchedule{WeeklySchedule{weekday, plan.time}};
        const Uuid id = randomUuid();
        const auto scheduled = co_await backend_.schedule(id, AlarmKind::main, schedule, sound);
        if (scheduled) {
            kept.push_back(MainAlarmRecord{.id = id,
                                           .weekday = weekday,
                                           .hour = plan.time.hour,
                                           .minute = plan.time.minute,
                                           .sound = sound,
                                           .nextFire = plan.fireDate,
                                           .isOneShot = plan.skipped.has_value()});
        } else {
            // One failure doesn't stop the other weekdays. This one is left without a record, so
            // the next reconcile tries again.
            reportScheduleError(scheduled.error());
        }
    }
    state_.mains = std::move(kept);
}

// Keeps at most one override alarm. A listed one stays if it is ringing or already set for the
// wanted occurrence; otherwise it is cancelled and its record cleared before a new one is
// scheduled. After a failure no record remains, so the next reconcile retries.
QCoro::Task<> AlarmController::reconcileOverride(const std::map<Uuid, SystemAlarm>& picture,
                                                 Timestamp t, const Calendar& calendar) {
    const auto wanted = activeOverride(state_, t);
    if (const auto& record = state_.dayOverrideAlarm) {
        if (const auto listed = picture.find(record->id); listed != picture.end()) {
            if (listed->second.isAlerting ||
                (wanted && isSameOccurrence(*wanted, record->occurrence))) {
                co_return;
            }
            backend_.cancel(record->id);
        }
    }
    state_.dayOverrideAlarm.reset();
    if (!wanted) {
        co_return;
    }
    const Uuid id = randomUuid();
    const auto scheduled = co_await backend_.schedule(id, AlarmKind::main, FixedSchedule{*wanted},
                                                      soundFile(*wanted, calendar));
    if (scheduled) {
        state_.dayOverrideAlarm = DayOverrideRecord{id, *wanted};
    } else {
        reportScheduleError(scheduled.error());
    }
}

// Gathers the ids from all four places that record alarms. A new kind of record must be added here
// too, or its alarms would be cancelled at the next reconcile. Ringing alarms are spared even when
// unknown.
void AlarmController::cancelOrphans(const std::map<Uuid, SystemAlarm>& picture) {
    std::set<Uuid> known;
    for (const MainAlarmRecord& record : state_.mains) {
        known.insert(record.id);
    }
    for (const RetryRecord& record : state_.retries) {
        known.insert(record.id);
    }
    if (state_.test) {
        known.insert(state_.test->id);
    }
    if (state_.dayOverrideAlarm) {
        known.insert(state_.dayOverrideAlarm->id);
    }
    for (const auto& [id, alarm] : picture) {
        if (!known.contains(id) && !alarm.isAlerting) {
            backend_.cancel(id);
        }
    }
}

// Selects first, then cancels, then erases, so the predicate sees the list unchanged. An id
// recorded twice is cancelled once. The state isn't saved here.
void AlarmController::removeRetries(const std::function<bool(const RetryRecord&)>& predicate) {
    std::set<Uuid> selected;
    std::vector<Uuid> order;
    for (const RetryRecord& retry : state_.retries) {
        if (predicate(retry) && selected.insert(retry.id).second) {
            order.push_back(retry.id);
        }
    }
    if (selected.empty()) {
        return;
    }
    for (const Uuid& id : order) {
        backend_.cancel(id);
    }
    std::erase_if(state_.retries,
                  [&](const RetryRecord& retry) { return selected.contains(retry.id); });
}

void AlarmController::reportScheduleError(const BackendError& error) {
    if (backend_.isLimitError(error)) {
        setNotice(texts::alarmLimitReached);
    } else {
        setNotice(texts::scheduleFailed(error.localizedDescription));
    }
}

// Stops at the first failure but keeps and saves the re-rings made until then, so callers pass the
// instants in order of importance, earliest first. The arguments are taken by value because they
// must outlive the suspensions.
QCoro::Task<> AlarmController::scheduleRetries(Timestamp occurrence,
                                               std::vector<Timestamp> instants,
                                               std::optional<std::string> sound) {
    const Timestamp cutoff = clock_.now() + retryNearFuture;
    for (const Timestamp instant : instants) {
        if (instant <= cutoff) {
            continue;
        }
        const Uuid id = randomUuid();
        const auto scheduled =
            co_await backend_.schedule(id, AlarmKind::retry, FixedSchedule{instant}, sound);
        if (!scheduled) {
            reportScheduleError(scheduled.error());
            break;
        }
        // Recorded only after the service has accepted the alarm, so a failed attempt leaves no
        // record behind.
        state_.retries.push_back(RetryRecord{id, occurrence, instant});
    }
    save();
}

void AlarmController::recordFirstRing() {
    if (const auto session = activeSession(state_, clock_.now(), clock_.calendar())) {
        recordFirstRing(session->occurrence);
    }
}

// Takes the earliest reported ring that isn't too early for the occurrence. For an occurrence at
// 1000, rings at 979, 985 and 1060 give 985, as 979 lies before the limit of 980.
void AlarmController::recordFirstRing(Timestamp occurrence) {
    constexpr double tolerance = 20; // seconds a ring may come before its occurrence
    std::optional<Timestamp> earliest;
    for (const auto& [id, ringAt] : backend_.lastRings()) {
        if (ringAt >= occurrence - tolerance && (!earliest || ringAt < *earliest)) {
            earliest = ringAt;
        }
    }
    if (!earliest) {
        return;
    }
    const auto existing = std::ranges::find_if(state_.firstRings, [&](const FirstRing& ring) {
        return isSameOccurrence(ring.occurrence, occurrence);
    });
    // A stored ring is replaced only by an earlier one, so later re-rings don't move it and
    // repeated calls don't save again.
    if (existing == state_.firstRings.end() || existing->ringAt > *earliest) {
        state_.setFirstRing(occurrence, *earliest);
        save();
    }
}

// Re-rings carry no link to the test's id and are found by its occurrence, so the record is copied
// before it is cleared. Saving is left to the callers.
void AlarmController::cancelTest() {
    if (!state_.test) {
        return;
    }
    const TestRecord test = *state_.test;
    backend_.cancel(test.id);
    removeRetries([&](const RetryRecord& retry) {
        return isSameOccurrence(retry.occurrence, test.occurrence);
    });
    state_.test.reset();
}

} // namespace albrisa
