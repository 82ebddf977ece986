/*
 * Turns an alarm time and a calendar's conventions into what a time picker's wheels display, and
 * turns wheel positions or a date back into an hour and a minute. show() fills the fields that the
 * getters read and emits changed() at most once per call. pick() and pickDate() both end in
 * pickTime(), which emits picked() without touching the stored hour and minute. pickDate() reads
 * its date in the calendar kept by show(), so it needs an earlier show() to give anything but the
 * default time.
 */
#include "screens/time_picker_model.h"

#include <QTimeZone>

#include <cmath>

namespace albrisa {

namespace {

constexpr int defaultHour = 7;
constexpr int defaultMinute = 0;

// A day without daylight-saving changes in any zone, for formatting times alone.
std::optional<Timestamp> referenceTime(const Calendar& calendar, int hour, int minute = 0) {
    return calendar.makeInstant(2026, 1, 15, hour, minute);
}

} // namespace

TimePickerModel::TimePickerModel(QObject* parent) : QObject(parent) {}

// Decided by formatting 13:00 alone: "13" in the text means a 24-hour locale. When the instant
// cannot be made the answer is false, the 24-hour convention.
bool TimePickerModel::uses12HourClock(const Calendar& calendar) {
    const auto afternoon = referenceTime(calendar, 13);
    return afternoon && !QString::fromStdString(calendar.hourText(*afternoon)).contains("13");
}

QStringList TimePickerModel::minuteLabels() const {
    QStringList labels;
    for (int minute = 0; minute < 60; ++minute) {
        labels.append(QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')));
    }
    return labels;
}

QDateTime TimePickerModel::date() const {
    // Rounded, not truncated, because a fraction such as 0.007 s may be stored slightly low and
    // would lose a millisecond.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(date_.toUnix() * 1000)),
                                          QTimeZone::utc());
}

QString TimePickerModel::accessibleName() const {
    return title_ + QStringLiteral(", ") + text_;
}

void TimePickerModel::show(const QString& title, AlarmTime time, Timestamp date,
                           const Calendar& calendar) {
    const bool twelve = uses12HourClock(calendar);
    const bool sameCalendar = calendar_ && calendar_->zoneId() == calendar.zoneId() &&
                              calendar_->localeId() == calendar.localeId();
    if (!sameCalendar) {
        calendar_ = calendar;
    }
    // The labels depend on the calendar alone, so a new time in the same calendar reuses them.
    if (!sameCalendar || hourLabels_.isEmpty()) {
        hourLabels_.clear();
        periodLabels_.clear();
        // A 24-hour locale's hours as it writes them alone, so a padded "07" stays padded.
        for (int index = 0; index < (twelve ? 12 : 24); ++index) {
            // Wheel position 0 reads "12", matching hourIndex(), where both 0 and 12 give 0.
            const int hour = twelve && index == 0 ? 12 : index;
            const auto instant = twelve ? std::nullopt : referenceTime(calendar, hour);
            hourLabels_.append(instant ? QString::fromStdString(calendar.format(*instant, "H"))
                                       : QString::number(hour));
        }
        if (twelve) {
            // One hour from each half of the day, in the order periodIndex() counts: before noon,
            // then after.
            for (const int hour : {1, 13}) {
                const auto instant = referenceTime(calendar, hour);
                periodLabels_.append(
                    instant ? QString::fromStdString(calendar.format(*instant, "a")) : QString());
            }
        }
    }
    const auto reference = referenceTime(calendar, time.hour, time.minute);
    const QString text =
        reference ? QString::fromStdString(calendar.shortTime(*reference)) : QString();
    // A new calendar counts as a change even when the written time is the same, since the labels
    // were rebuilt.
    if (title == title_ && time.hour == hour_ && time.minute == minute_ && date == date_ &&
        twelve == uses12Hour_ && text == text_ && sameCalendar) {
        return;
    }
    title_ = title;
    date_ = date;
    hour_ = time.hour;
    minute_ = time.minute;
    uses12Hour_ = twelve;
    text_ = text;
    emit changed();
}

void TimePickerModel::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        emit changed();
    }
}

void TimePickerModel::pick(int hourIndex, int minuteIndex, int periodIndex) {
    const int hours = uses12Hour_ ? 12 : 24;
    if (hourIndex < 0 || hourIndex >= hours || minuteIndex < 0 || minuteIndex > 59) {
        return;
    }
    if (uses12Hour_ && (periodIndex < 0 || periodIndex > 1)) {
        return;
    }
    // On the 12-hour wheels, index 0 with period 1 gives 12 (noon), index 0 with period 0 gives 0
    // (midnight), and index 3 with period 1 gives 15.
    pickTime(uses12Hour_ ? hourIndex + 12 * periodIndex : hourIndex, minuteIndex);
}

void TimePickerModel::pickDate(const QDateTime& date) {
    if (!date.isValid() || !calendar_) {
        pickTime(defaultHour, defaultMinute);
        return;
    }
    const DateComponents local =
        calendar_->components(Timestamp::fromUnix(double(date.toMSecsSinceEpoch()) / 1000));
    pickTime(local.hour, local.minute);
}

void TimePickerModel::pickTime(int hour, int minute) {
    if (enabled_) {
        emit picked(hour, minute);
    }
}

} // namespace albrisa
