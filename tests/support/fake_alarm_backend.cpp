/*
 * Plays the alarm service in memory, so that a test decides what it holds, when it rings and how
 * it fails. Scheduling, cancelling and stopping change the list of held alarms and are logged in
 * calls_, which count() searches. No alarm rings by itself: the test calls ring() or a notify
 * function, which runs the callback registered through observe() or observeAuthorization() before
 * it returns. schedule() can also be held midway until resumeSchedules() lets it go on.
 */
#include "support/fake_alarm_backend.h"

#include <algorithm>

namespace albrisa {

FakeAlarmBackend::FakeAlarmBackend(AlarmAuthorization authorization)
    : authorization_(authorization) {}

QCoro::Task<AlarmAuthorization> FakeAlarmBackend::currentAuthorization() {
    co_return authorization_;
}

QCoro::Task<AlarmAuthorization> FakeAlarmBackend::requestAuthorization() {
    calls_.push_back(Call{"requestAuthorization", {}, {}, {}, {}});
    // Only an open question is settled here; an earlier refusal stays a refusal.
    if (authorization_ == AlarmAuthorization::notDetermined) {
        // The user allows it at the prompt.
        authorization_ = AlarmAuthorization::authorized;
    }
    co_return authorization_;
}

BackendResult<std::vector<SystemAlarm>> FakeAlarmBackend::alarms() const {
    if (alarmsFailure_) {
        return std::unexpected(*alarmsFailure_);
    }
    std::vector<SystemAlarm> listed;
    for (const Alarm& alarm : alarms_) {
        listed.push_back(SystemAlarm{alarm.id, alarm.isAlerting});
    }
    return listed;
}

QCoro::Task<> FakeAlarmBackend::refresh() {
    calls_.push_back(Call{"refresh", {}, {}, {}, {}});
    co_return;
}

QCoro::Task<BackendResult<void>> FakeAlarmBackend::schedule(Uuid id, AlarmKind kind,
                                                            AlarmSchedule schedule,
                                                            std::optional<std::string> sound) {
    // Logged before any suspension or failure, so count("schedule") includes calls that never
    // added an alarm.
    calls_.push_back(Call{"schedule", id, kind, schedule, sound});
    // Taken before the suspension, so the index follows the order of the calls, from 0, and not
    // the order in which they resume.
    const int index = scheduleCalls_++;
    if (suspendSchedules_) {
        // Lives in the coroutine's frame, so its address in suspendedCalls_ stays valid while the
        // call is suspended.
        SleepLatch resumed;
        ++suspended_;
        suspendedCalls_.push_back(&resumed);
        co_await resumed.wait();
        --suspended_;
    }
    if (scheduleFailure_) {
        // An error for index 1 alone refuses the second call, while the first and third add their
        // alarms.
        if (auto error = scheduleFailure_(index)) {
            co_return std::unexpected(*error);
        }
    }
    alarms_.push_back(Alarm{id, kind, schedule, std::move(sound), false});
    co_return BackendResult<void>{};
}

void FakeAlarmBackend::cancel(const Uuid& id) {
    calls_.push_back(Call{"cancel", id, {}, {}, {}});
    // An unknown id removes nothing, but the call is still logged.
    std::erase_if(alarms_, [&](const Alarm& alarm) { return alarm.id == id; });
}

void FakeAlarmBackend::stop(const Uuid& id) {
    calls_.push_back(Call{"stop", id, {}, {}, {}});
    // A stopped weekly alarm waits for next week; a stopped one-off alarm is gone.
    for (auto it = alarms_.begin(); it != alarms_.end(); ++it) {
        if (it->id == id) {
            if (std::holds_alternative<FixedSchedule>(it->schedule)) {
                // Erasing invalidates the iterator, which is why the loop returns right after the
                // match.
                alarms_.erase(it);
            } else {
                it->isAlerting = false;
            }
            return;
        }
    }
}

void FakeAlarmBackend::observe(AlarmsCallback onAlarmsChange) {
    ++observeCount_;
    // Replaces the earlier callback and does not call the new one; the first call comes with the
    // next notification.
    onAlarmsChange_ = std::move(onAlarmsChange);
}

void FakeAlarmBackend::observeAuthorization(AuthorizationCallback onAuthorizationChange) {
    onAuthorizationChange_ = std::move(onAuthorizationChange);
}

bool FakeAlarmBackend::isLimitError(const BackendError& error) const {
    // Goes by the name that limitError() sets, not by the message text.
    return error.name == QStringLiteral("limit");
}

void FakeAlarmBackend::resumeSchedules() {
    // Cleared before the release, so a schedule() made by a resumed caller is not held again.
    suspendSchedules_ = false;
    // The list is emptied first, since a released call may run on and end, taking its latch with
    // it.
    for (SleepLatch* call : std::exchange(suspendedCalls_, {})) {
        call->release(true);
    }
}

void FakeAlarmBackend::ring(const Uuid& id, Timestamp at) {
    for (Alarm& alarm : alarms_) {
        if (alarm.id == id) {
            alarm.isAlerting = true;
            lastRings_[id] = at;
        }
    }
    // Notifies even when no held alarm has this id.
    notifyAlarms();
}

void FakeAlarmBackend::notifyAlarms() {
    if (onAlarmsChange_) {
        onAlarmsChange_(*alarms());
    }
}

void FakeAlarmBackend::notifyAuthorization(AlarmAuthorization authorization) {
    // Stored before the callback, so a query made from inside it sees the new value.
    authorization_ = authorization;
    if (onAuthorizationChange_) {
        onAuthorizationChange_(authorization);
    }
}

// The pointer leads into alarms_, so use it before the next call that adds or removes an alarm.
const FakeAlarmBackend::Alarm* FakeAlarmBackend::find(const Uuid& id) const {
    const auto it = std::ranges::find(alarms_, id, &Alarm::id);
    return it == alarms_.end() ? nullptr : &*it;
}

std::vector<FakeAlarmBackend::Alarm> FakeAlarmBackend::held(AlarmKind kind) const {
    std::vector<Alarm> result;
    std::ranges::copy_if(alarms_, std::back_inserter(result),
                         [&](const Alarm& alarm) { return alarm.kind == kind; });
    return result;
}

int FakeAlarmBackend::count(const std::string& name) const {
    return int(std::ranges::count(calls_, name, &Call::name));
}

BackendError FakeAlarmBackend::limitError() {
    return BackendError{QStringLiteral("Se alcanzó el máximo de alarmas."),
                        QStringLiteral("limit")};
}

BackendError FakeAlarmBackend::otherError(const QString& description) {
    return BackendError{description, QStringLiteral("other")};
}

} // namespace albrisa
