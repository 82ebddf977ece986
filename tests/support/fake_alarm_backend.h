#pragma once

#include "controller/alarm_backend.h"
#include "platform/sleep_latch.h"

#include <QObject>

#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace albrisa {

// An alarm service in memory that honours the backend contract, records every call and can
// be told to fail, to suspend inside schedule, or to ring an alarm.
class FakeAlarmBackend : public AlarmBackend {
public:
    struct Alarm {
        Uuid id;
        AlarmKind kind = AlarmKind::main;
        AlarmSchedule schedule;
        std::optional<std::string> sound;
        bool isAlerting = false;
    };

    struct Call {
        std::string name; // "schedule", "cancel", "stop", "refresh", "requestAuthorization"
        Uuid id;
        std::optional<AlarmKind> kind;
        std::optional<AlarmSchedule> schedule;
        std::optional<std::string> sound;
    };

    explicit FakeAlarmBackend(AlarmAuthorization authorization = AlarmAuthorization::authorized);

    // AlarmBackend
    bool isAlarmService() const override { return isAlarmService_; }
    AlarmAuthorization authorization() const override { return authorization_; }
    QCoro::Task<AlarmAuthorization> currentAuthorization() override;
    QCoro::Task<AlarmAuthorization> requestAuthorization() override;
    BackendResult<std::vector<SystemAlarm>> alarms() const override;
    QCoro::Task<> refresh() override;
    std::map<Uuid, Timestamp> lastRings() const override { return lastRings_; }
    QCoro::Task<BackendResult<void>> schedule(Uuid id, AlarmKind kind, AlarmSchedule schedule,
                                              std::optional<std::string> sound) override;
    void cancel(const Uuid& id) override;
    void stop(const Uuid& id) override;
    void openSettings() override { ++settingsOpened; }
    void observe(AlarmsCallback onAlarmsChange) override;
    void observeAuthorization(AuthorizationCallback onAuthorizationChange) override;
    bool isLimitError(const BackendError& error) const override;

    // Test controls.
    void setAlarmService(bool isAlarmService) { isAlarmService_ = isAlarmService; }
    void setAuthorization(AlarmAuthorization authorization) { authorization_ = authorization; }
    void setAlarmsFailure(std::optional<BackendError> error) { alarmsFailure_ = std::move(error); }
    // Decides per schedule call (0-based count of schedule calls) whether it fails.
    void setScheduleFailure(std::function<std::optional<BackendError>(int callIndex)> failure) {
        scheduleFailure_ = std::move(failure);
    }
    // While suspended, schedule() waits until resumeSchedules().
    void setSuspendSchedules(bool suspend) { suspendSchedules_ = suspend; }
    void resumeSchedules();
    int suspendedSchedules() const { return suspended_; }

    // Starts the alarm ringing at `at`, as the service would, and tells the observer.
    void ring(const Uuid& id, Timestamp at);
    // Tells the observer the current list.
    void notifyAlarms();
    void notifyAuthorization(AlarmAuthorization authorization);

    const std::vector<Alarm>& heldAlarms() const { return alarms_; }
    const Alarm* find(const Uuid& id) const;
    std::vector<Alarm> held(AlarmKind kind) const;
    const std::vector<Call>& calls() const { return calls_; }
    int count(const std::string& name) const;
    void clearCalls() { calls_.clear(); }
    int observeCount() const { return observeCount_; }
    int settingsOpened = 0;

    static BackendError limitError();
    static BackendError otherError(const QString& description);

private:
    bool isAlarmService_ = true;
    AlarmAuthorization authorization_;
    std::optional<BackendError> alarmsFailure_;
    std::function<std::optional<BackendError>(int)> scheduleFailure_;
    bool suspendSchedules_ = false;
    int suspended_ = 0;
    std::list<SleepLatch*> suspendedCalls_;
    int scheduleCalls_ = 0;
    int observeCount_ = 0;
    std::vector<Alarm> alarms_;
    std::map<Uuid, Timestamp> lastRings_;
    std::vector<Call> calls_;
    AlarmsCallback onAlarmsChange_;
    AuthorizationCallback onAuthorizationChange_;
};

} // namespace albrisa
