#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "alarmd/desktop/shown_notifications.h"
#include "model/calendar.h"

#include <QObject>
#include <QString>

#include <functional>

namespace albrisa::alarmd {

// Tells the user of a wake that did not ring (the device was off or asleep, the service down): one
// notification, which replaces the one of an earlier missed wake.
class MissedAlarmNotice : public QObject {
    Q_OBJECT
public:
    using CalendarSource = std::function<Calendar()>;

    MissedAlarmNotice(NotificationClient& notifications, CalendarSource calendar,
                      QObject* parent = nullptr);

    // "La alarma de las 7:00 no sonó: …", for the instant in the calendar's zone.
    static QString bodyFor(Timestamp instant, const Calendar& calendar);

public slots:
    // `alarm.next` is the instant it did not ring at.
    void tell(const albrisa::alarmd::ServiceAlarm& alarm);

private:
    struct Shown {};

    ShownNotifications<Shown> shown_;
    CalendarSource calendar_;
};

} // namespace albrisa::alarmd
