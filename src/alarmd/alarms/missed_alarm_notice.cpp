/*
 * Shows one desktop notification for an alarm that did not ring. tell() takes the instant from the
 * alarm's next field, bodyFor() turns it into local clock time, and shown_ puts the result on the
 * screen under one fixed name. The calendar is fetched anew for each notice, not kept from
 * construction.
 */
#include "alarmd/alarms/missed_alarm_notice.h"

#include "alarmd/service_texts.h"
#include "bus/app_bus.h"

#include <utility>

namespace albrisa::alarmd {

namespace {

const QString noticeName = QStringLiteral("missed");

} // namespace

MissedAlarmNotice::MissedAlarmNotice(NotificationClient& notifications, CalendarSource calendar,
                                     QObject* parent)
    : QObject(parent), shown_(notifications), calendar_(std::move(calendar)) {
    // A new server shows nothing of the old one's; a missed wake is not worth showing twice.
    connect(&notifications, &NotificationClient::serverChanged, this,
            [this] { shown_.forgetAll(); });
}

QString MissedAlarmNotice::bodyFor(Timestamp instant, const Calendar& calendar) {
    const DateComponents local = calendar.components(instant);
    // Only the minute is padded, to two digits: five past seven reads 7:05 and midnight reads
    // 0:00.
    return text(service_texts::missedAlarmBody)
        .arg(QStringLiteral("%1:%2").arg(local.hour).arg(local.minute, 2, 10, QLatin1Char('0')));
}

void MissedAlarmNotice::tell(const ServiceAlarm& alarm) {
    // Without an instant there is no time to name, so nothing is shown.
    if (!alarm.next) {
        return;
    }
    // The notification specification types the urgency hint as a byte, hence uchar: an int would
    // go out as another D-Bus type.
    shown_.show(noticeName,
                Notification{
                    .summary = text(service_texts::missedAlarmTitle),
                    .body = bodyFor(*alarm.next, calendar_()),
                    .actions = {},
                    .hints = {{QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
                              {QStringLiteral("resident"), true},
                              {QStringLiteral("category"), QStringLiteral("alarm")},
                              {QStringLiteral("desktop-entry"), app_bus::name},
                              {QStringLiteral("x-albrisa-missed-alarm-id"),
                               QString::fromStdString(alarm.id)}},
                });
}

} // namespace albrisa::alarmd
