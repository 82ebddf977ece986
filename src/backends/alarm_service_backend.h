#pragma once

#include "controller/alarm_backend.h"

#include "backends/calls_in_flight.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>
#include <optional>
#include <set>

class AlarmManagerProxy;

namespace albrisa {

class Clock;

// The alarm backend over the alarm service's AlarmManager1 interface. Its picture of the
// service's alarms follows the AlarmsChanged signal, which the service sends before the reply
// of the call that caused it, so alarms() answers without a round trip and is current once a
// call of ours has returned; refresh() reads it again. A ring shows in the picture as soon as
// its short RingStarted signal arrives, ahead of the list. Nothing waits for the service: until
// its first list arrives, alarms() fails.
class AlarmServiceBackend final : public QObject, public AlarmBackend {
    Q_OBJECT
public:
    AlarmServiceBackend(const QDBusConnection& bus, const Clock& clock, QObject* parent = nullptr);
    ~AlarmServiceBackend() override;

    bool isAlarmService() const override { return true; }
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
    void observe(AlarmsCallback onAlarmsChange) override;
    void observeAuthorization(AuthorizationCallback onAuthorizationChange) override;
    bool isLimitError(const BackendError& error) const override;
    bool hasCallsInFlight() const override { return callsInFlight_.any(); }
    void openSettings() override;

    // The weekday the service is sent for `weekday`: 1 to 6 as they are, anything else 7
    // (Saturday).
    static int serviceWeekday(Weekday weekday);
    // The service's permission text as the app's value; a text it does not know is denied.
    static AlarmAuthorization authorizationFromText(const QString& text);

private:
    void receiveAlarms(const QList<QVariantMap>& published);
    void receiveRing(const QString& id);
    void publish(std::vector<SystemAlarm> alarms);
    void receiveAuthorization(const QString& text);

    std::unique_ptr<AlarmManagerProxy> manager_;
    const Clock& clock_;
    // Until the service's answer arrives, not known.
    AlarmAuthorization authorization_ = AlarmAuthorization::notDetermined;
    // The service's alarms as last published; absent until the first list arrives.
    std::optional<std::vector<SystemAlarm>> picture_;
    // Why the last list could not be read.
    std::optional<BackendError> listError_;
    CallsInFlight callsInFlight_; // Cancel and Stop
    std::set<Uuid> alertingIds_;
    std::map<Uuid, Timestamp> lastRings_;
    AlarmsCallback onAlarmsChange_;
    AuthorizationCallback onAuthorizationChange_;
};

} // namespace albrisa
