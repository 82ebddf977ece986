#pragma once

#include "backends/notification_center.h"

#include "controller/alarm_backend.h"
#include "model/calendar.h"

#include <QObject>

#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string_view>

namespace albrisa {

class Clock;
class KeyValueStore;

// Where the last known permission is kept between launches: "true" exactly when authorized.
inline constexpr std::string_view notificationAuthorizationKey =
    "albrisa.notificationAuthorization";

// The alarm backend over scheduled local notifications, for systems without an alarm service.
// Each alarm is one notification request named by the alarm's id. The centre reports no ringing,
// so an alarm counts as alerting for a window (30 seconds) after it fires unless the user dismissed
// it or the controller stopped it in that time. Also hears the centre's deliveries and passes the
// user's responses to the two hooks set by setResponder().
class NotificationAlarmBackend final : public QObject, public AlarmBackend {
    Q_OBJECT
public:
    // How long an alarm counts as alerting after it fires; also how long dismissals are kept.
    static constexpr double defaultAlertingWindow = 30; // seconds
    // How long the latest delivery of an alarm is kept.
    static constexpr double lastRingRetention = 86400; // seconds

    // `alertingWindow` in seconds; tests shorten it.
    NotificationAlarmBackend(notifications::NotificationCenter& center, KeyValueStore& store,
                             const Clock& clock, double alertingWindow = defaultAlertingWindow,
                             QObject* parent = nullptr);
    ~NotificationAlarmBackend() override;

    bool isAlarmService() const override { return false; }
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
    void openSettings() override;
    bool hasCallsInFlight() const override { return center_.hasCallsInFlight(); }
    void observe(AlarmsCallback onAlarmsChange) override;
    void observeAuthorization(AuthorizationCallback onAuthorizationChange) override;
    bool isLimitError(const BackendError& error) const override;

    // The controller's operations a response needs: `watchdog` queues the controller's watchdog
    // and completes when it has run; `openChallenge` shows the wake challenge.
    void setResponder(std::function<QCoro::Task<>()> watchdog, std::function<void()> openChallenge);

    // A notification is being delivered while the app runs.
    void willPresent(const QString& id, Timestamp deliveredAt);
    // The user responded to a notification: `action` is "dismiss" when it was swiped away, else
    // a tap or a button.
    QCoro::Task<> respond(QString id, QString action);
    // Starts respond() and keeps it running until it is done.
    void startResponse(const QString& id, const QString& action);

    // The app's permission for a status of the centre.
    static AlarmAuthorization
    authorizationFor(notifications::NotificationAuthorizationStatus status);
    // The request the centre is handed for an alarm.
    static notifications::NotificationRequest request(const Uuid& id, AlarmKind kind,
                                                      const AlarmSchedule& schedule,
                                                      const std::optional<std::string>& sound,
                                                      const Calendar& calendar);
    // The one category of the app's notifications.
    static notifications::NotificationCategory alarmCategory();

    // For tests: what the backend believes the centre will still deliver, and delivered.
    const std::map<Uuid, AlarmSchedule>& pending() const { return pending_; }
    const std::map<Uuid, Timestamp>& delivered() const { return delivered_; }

private:
    void storeAuthorization(AlarmAuthorization authorization);
    // Whether the alarm was not dismissed or stopped since `since`.
    bool isNotSilencedSince(const Uuid& id, Timestamp since) const;
    void rebuildPending(const std::vector<notifications::PendingNotification>& requests);

    notifications::NotificationCenter& center_;
    KeyValueStore& store_;
    const Clock& clock_;
    const double alertingWindow_; // seconds
    AlarmAuthorization authorization_ = AlarmAuthorization::notDetermined;
    // Requests the centre will still deliver, as scheduled here or read back.
    std::map<Uuid, AlarmSchedule> pending_;
    // Delivery instant of each alarm delivered less than alertingWindow ago.
    std::map<Uuid, Timestamp> delivered_;
    // Latest delivery instant seen for each alarm, kept for lastRingRetention.
    std::map<Uuid, Timestamp> lastRings_;
    // When each alarm was last dismissed or stopped, kept for alertingWindow.
    std::map<Uuid, Timestamp> silenced_;
    AlarmsCallback onAlarmsChange_;
    AuthorizationCallback onAuthorizationChange_;
    std::function<QCoro::Task<>()> watchdog_;
    std::function<void()> openChallenge_;
    // The permission read started at construction, and running responses; finished ones are
    // dropped when the next response starts.
    std::optional<QCoro::Task<AlarmAuthorization>> initialRead_;
    std::list<QCoro::Task<>> responses_;
};

} // namespace albrisa
