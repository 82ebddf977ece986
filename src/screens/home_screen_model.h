#pragma once

#include "model/timestamp.h"
#include "model/weekday.h"
#include "screens/difficulty_picker_model.h"
#include "screens/duration_picker_model.h"
#include "screens/symbol_text.h"
#include "screens/time_picker_model.h"
#include "screens/weekday_picker_model.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace albrisa {

class AlarmAudioPlayer;
class AlarmController;
class Clock;

// What the home screen shows and does; the QML view only draws it and forwards the user's
// input. Everything is read from the controller and the player and redrawn on each of their
// changes (the controller's `now` moves with the 5-second clock, so relative times and the lock
// status follow). Edits go through the controller's operations; a control the screen shows
// disabled writes nothing. Symbols are named ("alarm.fill"); the view maps them to glyphs.
class HomeScreenModel : public QObject {
    Q_OBJECT

public:
    // The settings lock's row: hidden (None), open for a while, closed, or held by a ring.
    enum class LockStatus { None, Unlocked, Locked, Ringing };
    Q_ENUM(LockStatus)

    // Frame and the notice alert.
    Q_PROPERTY(bool noticeVisible READ noticeVisible NOTIFY changed)
    Q_PROPERTY(QString noticeMessage READ noticeMessage NOTIFY changed)

    // Permission section, shown while the app has no permission.
    Q_PROPERTY(bool permissionVisible READ permissionVisible NOTIFY changed)
    Q_PROPERTY(bool permissionDenied READ permissionDenied NOTIFY changed)
    // Why; with "exclamationmark.triangle.fill" (orange) when denied.
    Q_PROPERTY(albrisa::SymbolText permission READ permission NOTIFY changed)
    Q_PROPERTY(QString permissionButton READ permissionButton NOTIFY changed)

    // Alarm section.
    // Empty when the section has no footer.
    Q_PROPERTY(QString alarmFooter READ alarmFooter NOTIFY changed)
    // Not locked and no wake in progress: the alarm section's controls are enabled.
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    // Why the alarm section's controls do not answer and how to unlock them, for a press on
    // one of them; empty while they can be edited.
    Q_PROPERTY(QString lockExplanation READ lockExplanation NOTIFY changed)
    Q_PROPERTY(bool alarmOn READ alarmOn NOTIFY changed)
    Q_PROPERTY(albrisa::WeekdayPickerModel* weekdayPicker READ weekdayPicker CONSTANT)
    Q_PROPERTY(bool sameTimeEveryDay READ sameTimeEveryDay NOTIFY changed)
    // The time pickers (TimePickerModel): "Hora", or one per chosen day, Monday first.
    Q_PROPERTY(
        QList<albrisa::TimePickerModel*> timePickers READ timePickers NOTIFY timePickersChanged)
    Q_PROPERTY(bool overrideOn READ overrideOn NOTIFY changed)
    Q_PROPERTY(bool overrideEnabled READ overrideEnabled NOTIFY changed)
    Q_PROPERTY(QString overrideFootnote READ overrideFootnote NOTIFY changed)
    // The one-off time (TimePickerModel), shown while overrideOn.
    Q_PROPERTY(albrisa::TimePickerModel* overridePicker READ overridePicker CONSTANT)
    Q_PROPERTY(albrisa::DifficultyPickerModel* difficultyPicker READ difficultyPicker CONSTANT)
    Q_PROPERTY(albrisa::DurationPickerModel* durationPicker READ durationPicker CONSTANT)
    Q_PROPERTY(bool locksSettings READ locksSettings NOTIFY changed)
    Q_PROPERTY(QString lockFootnote READ lockFootnote NOTIFY changed)
    // The lock status row: none, ringing (orange label), locked (a button that stays enabled)
    // or unlocked (a label in the secondary colour), and what it says.
    Q_PROPERTY(LockStatus lockStatus READ lockStatus NOTIFY changed)
    Q_PROPERTY(albrisa::SymbolText lockStatusLabel READ lockStatusLabel NOTIFY changed)

    // Next-alarm section.
    Q_PROPERTY(QString nextFooter READ nextFooter CONSTANT)
    Q_PROPERTY(bool hasNextAlarm READ hasNextAlarm NOTIFY changed)
    Q_PROPERTY(QString ringsText READ ringsText NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(bool hasSound READ hasSound NOTIFY changed)
    Q_PROPERTY(QString soundTitle READ soundTitle NOTIFY changed)
    Q_PROPERTY(bool previewPlaying READ previewPlaying NOTIFY changed)
    // "Escuchar" or "Detener", with its symbol.
    Q_PROPERTY(albrisa::SymbolText preview READ preview NOTIFY changed)
    Q_PROPERTY(bool dismissVisible READ dismissVisible NOTIFY changed)
    Q_PROPERTY(QString dismissLabel READ dismissLabel NOTIFY changed)
    Q_PROPERTY(bool dismissedVisible READ dismissedVisible NOTIFY changed)
    Q_PROPERTY(QString dismissedText READ dismissedText NOTIFY changed)

    // Test section.
    Q_PROPERTY(bool testEnabled READ testEnabled NOTIFY changed)
    Q_PROPERTY(bool testScheduledVisible READ testScheduledVisible NOTIFY changed)
    Q_PROPERTY(QString testScheduledText READ testScheduledText NOTIFY changed)

    // The sections after the test section are HomeInfoModel's.

public:
    // `openSystemSettings` opens the system's settings page of the app.
    HomeScreenModel(AlarmController& controller, AlarmAudioPlayer& player, const Clock& clock,
                    std::function<void()> openSystemSettings, QObject* parent = nullptr);
    ~HomeScreenModel() override;

    bool noticeVisible() const;
    QString noticeMessage() const;

    bool permissionVisible() const;
    bool permissionDenied() const;
    SymbolText permission() const;
    QString permissionButton() const;

    QString alarmFooter() const;
    bool canEdit() const;
    bool alarmOn() const;
    WeekdayPickerModel* weekdayPicker() const;
    WeekdayPickerModel& weekdays() const { return *weekdayPicker_; }
    bool sameTimeEveryDay() const;
    QList<TimePickerModel*> timePickers() const;
    // The shown time pickers.
    const QList<TimePickerModel*>& times() const { return shownTimePickers_; }
    bool overrideOn() const;
    bool overrideEnabled() const;
    QString overrideFootnote() const;
    TimePickerModel* overridePicker() const;
    TimePickerModel& overrideTime() const { return *overridePicker_; }
    DifficultyPickerModel* difficultyPicker() const;
    DifficultyPickerModel& difficulty() const { return *difficultyPicker_; }
    DurationPickerModel* durationPicker() const;
    DurationPickerModel& duration() const { return *durationPicker_; }
    bool locksSettings() const;
    QString lockFootnote() const;
    LockStatus lockStatus() const;
    SymbolText lockStatusLabel() const;
    QString lockExplanation() const;

    QString nextFooter() const;
    bool hasNextAlarm() const;
    QString ringsText() const;
    QString remainingText() const;
    bool hasSound() const;
    QString soundTitle() const;
    bool previewPlaying() const;
    SymbolText preview() const;
    bool dismissVisible() const;
    QString dismissLabel() const;
    bool dismissedVisible() const;
    QString dismissedText() const;

    bool testEnabled() const;
    bool testScheduledVisible() const;
    QString testScheduledText() const;

    // The alert was dismissed, in any way.
    Q_INVOKABLE void acknowledgeNotice();
    // "Abrir Ajustes" when denied, else "Permitir alarmas".
    Q_INVOKABLE void pressPermissionButton();
    Q_INVOKABLE void setAlarmOn(bool on);
    Q_INVOKABLE void setSameTimeEveryDay(bool same);
    Q_INVOKABLE void setOverrideOn(bool on);
    Q_INVOKABLE void setLocksSettings(bool locks);
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void togglePreview();
    Q_INVOKABLE void dismissInAdvance();
    Q_INVOKABLE void requestTest();

signals:
    void changed();
    // The list of shown time pickers changed (not their values).
    void timePickersChanged();

private:
    void refresh();
    void writeWeekdays(const QList<int>& weekdays);
    void writeTime(Weekday weekday, int hour, int minute);
    void writeOverrideTime(int hour, int minute);
    std::optional<QString> previewFile() const;
    // "lunes 2": the weekday's full name and the day of the month.
    QString dayText(Timestamp instant) const;
    // "lunes, 7:00": the weekday's full name, hour and minute.
    QString dayAndTimeText(Timestamp instant) const;

    AlarmController& controller_;
    AlarmAudioPlayer& player_;
    const Clock& clock_;
    std::function<void()> openSystemSettings_;

    WeekdayPickerModel* weekdayPicker_;
    DifficultyPickerModel* difficultyPicker_;
    DurationPickerModel* durationPicker_;
    TimePickerModel* commonTimePicker_;
    std::array<TimePickerModel*, 8> dayTimePickers_{}; // by weekday number; 0 unused
    TimePickerModel* overridePicker_;
    QList<TimePickerModel*> shownTimePickers_;
};

} // namespace albrisa
