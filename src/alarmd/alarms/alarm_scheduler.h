#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "model/calendar.h"

#include <QObject>
#include <QTimer>

#include <expected>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace albrisa::alarmd {

class AuthorizationState;

class AlarmDatabase;
class InstantTimer;
class ServiceClock;

// The alarms the service holds and their rings: the timer is armed for the earliest instant, and
// due alarms start ringing. A ring lasts until the alarm is stopped or cancelled, or for the
// longest ring.
//
// Every look at the alarms (the timer, the start, a resume, a clock or zone change) is one pass:
// what falls due in it rings as one alert, so alarms that the service could not ring in time (a
// main alarm and its re-rings, passed while it was down) wake the user once. An instant missed by
// the late window or more is told instead, once per wake.
//
// A new or changed schedule is written to the database before it is taken (a failed write
// changes nothing). Everything else (a stop, a cancel, a ring's start and end, a new instant)
// takes effect in memory at once, whatever the disk does: an alarm stopped on a full disk stops
// ringing. A write that fails is said once in the log and tried again every 30 s, on the next
// write that lands, and when the scheduler is destroyed.
class AlarmScheduler : public QObject {
    Q_OBJECT
public:
    using CalendarSource = std::function<Calendar()>;

    AlarmScheduler(AlarmDatabase& database, const ServiceClock& clock, InstantTimer& timer,
                   CalendarSource calendar, QObject* parent = nullptr);
    ~AlarmScheduler() override;

    // Reads the stored alarms, brings them up to now (missed, ringing, weekly) and arms the timer;
    // the rings that went on before and the ones due now start as one alert.
    std::expected<void, std::string> start();

    // The service clock's instant.
    Timestamp now() const;

    // In id order.
    const std::vector<ServiceAlarm>& alarms() const { return alarms_; }
    bool holds(const std::string& id) const;

    // Adds the alarm or replaces the one with its id.
    std::expected<void, std::string> schedule(ServiceAlarm alarm);
    // Removes the alarm, ringing or not; an unknown id is no change. Fails when the removal
    // could not be written yet.
    std::expected<void, std::string> cancel(const std::string& id);
    void cancelAll();
    // Without the permission nothing may ring: every alarm is cancelled when it is taken away.
    void followAuthorization(const AuthorizationState& authorization);
    // Ends the ring: a fixed alarm is then done, a weekly one waits for its next instant. Fails
    // when the change could not be written yet.
    std::expected<void, std::string> stop(const std::string& id);

    // Whether an alarm rings.
    bool isRinging() const;
    // The instant of the last wake told as missed, kept across restarts.
    std::optional<Timestamp> lastMissed() const { return lastMissed_; }

    // Whether a change made in memory is still to be written.
    bool hasUnsavedChanges() const { return !unsaved_.empty(); }

    // Weekly instants again from now (a zone or clock change), then any due ring.
    void recompute();

signals:
    void alarmsChanged();
    // One alarm rings (for the bus); its alert follows with the others of its pass.
    void ringStarted(const albrisa::alarmd::ServiceAlarm& alarm);
    void ringEnded(const QString& id);
    // The alarms that ring as one alert: the ones that fell due in one pass, oldest instant first.
    void alertStarted(const std::vector<albrisa::alarmd::ServiceAlarm>& alarms);
    // A wake was missed: `alarm` as it was due, `alarm.next` the instant it did not ring at.
    void missed(const albrisa::alarmd::ServiceAlarm& alarm);
    // Some alarm rings, or none any more.
    void ringingChanged(bool ringing);

private:
    void update();
    // Starts the due rings (as one alert with `alert`, the rings that went on before), ends the
    // rings that rang out and tells the missed wakes, then arms the timer for what is next.
    void pass(std::vector<ServiceAlarm> alert);
    void tellMissed(std::vector<ServiceAlarm> late);
    void noteRinging();
    // Puts the alarm in the list, then writes it.
    std::expected<void, std::string> store(const ServiceAlarm& alarm);
    void put(const ServiceAlarm& alarm);
    // Takes the alarm out of the list, ending its ring, then removes it from the database; an
    // unknown id is no change.
    std::expected<void, std::string> drop(const std::string& id);
    // Writes the alarm as memory holds it (removes it when memory does not).
    std::expected<void, std::string> persist(const std::string& id);
    // The same for an id whose write still waits; nothing otherwise.
    std::expected<void, std::string> persistIfUnsaved(const std::string& id);
    // After the id's row was written: writes the ones that wait too.
    void wrote(const std::string& id);
    void writeFailed(const std::string& id, const std::string& error);
    void retryWrites();
    // The list update and the writes of the rings that just started.
    void followUpRings();
    void writeStartedRings();
    std::vector<ServiceAlarm>::iterator find(const std::string& id);
    void arm();

    AlarmDatabase& database_;
    const ServiceClock& clock_;
    InstantTimer& timer_;
    CalendarSource calendar_;
    std::vector<ServiceAlarm> alarms_;
    // Ids whose stored row lags behind memory.
    std::set<std::string> unsaved_;
    QTimer retry_;
    std::vector<std::string> startedRings_; // rung, not written yet
    QTimer ringFollowUp_;
    bool writesFailed_ = false; // said in the log until the writes land again
    bool ringing_ = false;      // as last told by ringingChanged()
    // The instant of the latest wake that rang or was told: its re-rings are not told again.
    std::optional<Timestamp> lastWake_;
    std::optional<Timestamp> lastMissed_;
    bool retrying_ = false;
};

} // namespace albrisa::alarmd
