#pragma once

#include "model/alarm_settings.h"
#include "model/calendar.h"
#include "model/timestamp.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace albrisa {

// A time picker of hours and minutes in the user's 12- or 24-hour convention. It shows a time
// and the date it stands for, and reports only the hour and minute the user picks through
// `picked`; the owner shows the written value again with show(). A disabled picker reports
// nothing.
class TimePickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY changed)
    Q_PROPERTY(int hour READ hour NOTIFY changed)     // 0 to 23
    Q_PROPERTY(int minute READ minute NOTIFY changed) // 0 to 59
    Q_PROPERTY(bool uses12Hour READ uses12Hour NOTIFY changed)
    // The hour wheel: "0" ... "23", or "12", "1" ... "11" in the 12-hour convention.
    Q_PROPERTY(QStringList hourLabels READ hourLabels NOTIFY changed)
    Q_PROPERTY(int hourIndex READ hourIndex NOTIFY changed)
    Q_PROPERTY(QStringList minuteLabels READ minuteLabels CONSTANT)
    Q_PROPERTY(int minuteIndex READ minute NOTIFY changed)
    // The day periods ("a. m.", "p. m."); empty in the 24-hour convention.
    Q_PROPERTY(QStringList periodLabels READ periodLabels NOTIFY changed)
    Q_PROPERTY(int periodIndex READ periodIndex NOTIFY changed)
    // The time as the user's locale writes it: "7:05", "7:05 a. m.".
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QDateTime date READ date NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)

public:
    explicit TimePickerModel(QObject* parent = nullptr);

    // Whether the calendar's locale writes hours from 1 to 12 with a day period.
    static bool uses12HourClock(const Calendar& calendar);

    QString title() const { return title_; }
    bool isEnabled() const { return enabled_; }
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    bool uses12Hour() const { return uses12Hour_; }
    QStringList hourLabels() const { return hourLabels_; }
    int hourIndex() const { return uses12Hour_ ? hour_ % 12 : hour_; }
    QStringList minuteLabels() const;
    QStringList periodLabels() const { return periodLabels_; }
    int periodIndex() const { return hour_ < 12 ? 0 : 1; }
    QString text() const { return text_; }
    QDateTime date() const;
    QString accessibleName() const;

    // Shows `time` under `title` in the calendar's convention; `date` is the instant it stands
    // for. The wheels keep the time itself even on a day whose clock change skips it.
    void show(const QString& title, AlarmTime time, Timestamp date, const Calendar& calendar);
    void setEnabled(bool enabled);

    // The wheels' positions: hour index, minute, and the day period in the 12-hour convention.
    Q_INVOKABLE void pick(int hourIndex, int minuteIndex, int periodIndex);
    // A picked date: only its hour and minute in the user's calendar count; an invalid date
    // gives 7:00.
    Q_INVOKABLE void pickDate(const QDateTime& date);

signals:
    void changed();
    void picked(int hour, int minute);

private:
    void pickTime(int hour, int minute);

    QString title_;
    bool enabled_ = true;
    Timestamp date_;
    int hour_ = 7;
    int minute_ = 0;
    bool uses12Hour_ = false;
    QString text_;
    QStringList hourLabels_;
    QStringList periodLabels_;
    std::optional<Calendar> calendar_; // of the last show()
};

} // namespace albrisa
