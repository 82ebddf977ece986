#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "model/calendar.h"

#include <QObject>

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace albrisa::alarmd {

class AlarmDatabase;
class WallClockTimer;

// The alarms the service holds and their rings: every change is written to the database before
// it is made in memory (a failed write changes nothing), the wall-clock timer is armed for the
// earliest instant, and due alarms start ringing. A ring lasts until the alarm is stopped or
// cancelled, or for the longest ring.
class AlarmScheduler : public QObject {
    Q_OBJECT
public:
    using CalendarSource = std::function<Calendar()>;

    AlarmScheduler(AlarmDatabase& database, WallClockTimer& timer, CalendarSource calendar,
                   QObject* parent = nullptr);

    // Reads the stored alarms, brings them up to now (missed, ringing, weekly) and arms the timer.
    std::expected<void, std::string> start();

    // In id order.
    const std::vector<ServiceAlarm>& alarms() const { return alarms_; }
    bool holds(const std::string& id) const;

    // Adds the alarm or replaces the one with its id.
    std::expected<void, std::string> schedule(ServiceAlarm alarm);
    // Removes the alarm, ringing or not; an unknown id is no change.
    void cancel(const std::string& id);
    void cancelAll();
    // Ends the ring: a fixed alarm is then done, a weekly one waits for its next instant.
    void stop(const std::string& id);

    // Weekly instants again from now (a zone or clock change), then any due ring.
    void recompute();

signals:
    void alarmsChanged();
    void ringStarted(const albrisa::alarmd::ServiceAlarm& alarm);
    void ringEnded(const QString& id);

private:
    void update();
    // Writes the alarm and puts it in the list; nothing changes when the write fails.
    std::expected<void, std::string> store(const ServiceAlarm& alarm);
    bool drop(const std::string& id);
    std::vector<ServiceAlarm>::iterator find(const std::string& id);
    void arm();

    AlarmDatabase& database_;
    WallClockTimer& timer_;
    CalendarSource calendar_;
    std::vector<ServiceAlarm> alarms_;
};

} // namespace albrisa::alarmd
