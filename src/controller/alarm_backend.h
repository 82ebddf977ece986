#pragma once

#include "model/alarm_settings.h"
#include "model/timestamp.h"
#include "model/uuid.h"
#include "model/weekday.h"

#include <QCoroTask>
#include <QString>

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace albrisa {

// One alarm as the alarm service reports it.
struct SystemAlarm {
    Uuid id;
    bool isAlerting = false; // ringing right now

    friend bool operator==(const SystemAlarm&, const SystemAlarm&) = default;
};

// Ring once at an instant.
struct FixedSchedule {
    Timestamp at;

    friend bool operator==(const FixedSchedule&, const FixedSchedule&) = default;
};

// Ring every week on a weekday at a local time (second 0), until cancelled.
struct WeeklySchedule {
    Weekday weekday = 1;
    AlarmTime time;

    friend bool operator==(const WeeklySchedule&, const WeeklySchedule&) = default;
};

using AlarmSchedule = std::variant<FixedSchedule, WeeklySchedule>;

// The user's permission for the app's alarms.
enum class AlarmAuthorization : int {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
};

// The role of a scheduled alarm; the backends word the alert by it.
enum class AlarmKind : int {
    main = 0,
    retry = 1,
    test = 2,
};

std::string_view tagText(AlarmKind kind); // "main", "retry", "test"

// A failure of the alarm service, with a description the user can read (in Spanish).
struct BackendError {
    QString localizedDescription;
    QString name; // machine-readable error name, for isLimitError

    friend bool operator==(const BackendError&, const BackendError&) = default;
};

template <typename T> using BackendResult = std::expected<T, BackendError>;

// The alarm service as the controller sees it. Called from the main thread only; the
// asynchronous calls may suspend while other main-thread work runs.
class AlarmBackend {
public:
    using AlarmsCallback = std::function<void(const std::vector<SystemAlarm>&)>;
    using AuthorizationCallback = std::function<void(AlarmAuthorization)>;

    virtual ~AlarmBackend() = default;

    // True for the full alarm service, false for the notification stand-in.
    virtual bool isAlarmService() const = 0;

    // The last known permission, without asking anyone.
    virtual AlarmAuthorization authorization() const = 0;
    // Re-reads the permission without asking the user.
    virtual QCoro::Task<AlarmAuthorization> currentAuthorization() = 0;
    // Asks the user when undetermined; reports no failure.
    virtual QCoro::Task<AlarmAuthorization> requestAuthorization() = 0;
    // Every alarm of the app the service holds now, including weekly ones between rings.
    virtual BackendResult<std::vector<SystemAlarm>> alarms() const = 0;
    // Brings the backend's picture of its alarms and permission up to date.
    virtual QCoro::Task<> refresh() = 0;
    // For each alarm, when it was last seen to start ringing.
    virtual std::map<Uuid, Timestamp> lastRings() const = 0;
    // Hands one alarm to the service under `id`. `sound` is a catalogue file name; absent
    // means the service's default sound.
    virtual QCoro::Task<BackendResult<void>>
    schedule(Uuid id, AlarmKind kind, AlarmSchedule schedule, std::optional<std::string> sound) = 0;
    // Removes the alarm, pending or ringing; harmless for unknown identifiers.
    virtual void cancel(const Uuid& id) = 0;
    // Stops the ringing of the alarm.
    virtual void stop(const Uuid& id) = 0;
    // Opens the service's settings for the app's permission (it asks the user again).
    virtual void openSettings() = 0;
    // Whether a cancel or stop has not reached the service yet (the process must not end).
    virtual bool hasCallsInFlight() const { return false; }
    // Registers the callback for changes of the alarms for the backend's life; it runs on the
    // main thread.
    virtual void observe(AlarmsCallback onAlarmsChange) = 0;
    // Registers the callback for changes of the permission for the backend's life; it runs on
    // the main thread.
    virtual void observeAuthorization(AuthorizationCallback onAuthorizationChange) = 0;
    // Whether a failure of `schedule` means the service's limit on alarms was reached.
    virtual bool isLimitError(const BackendError& error) const = 0;
};

} // namespace albrisa
