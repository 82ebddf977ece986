/*
 * Connects the home screen to the alarm controller in both directions. User actions pass a guard
 * such as canEdit() and then become controller calls; the controller's signals lead to refresh(),
 * which writes the settings back into the pickers and emits changed so that the view reads the
 * getters again. The settings themselves are not copied here: the getters derive their answers
 * from the controller, the clock and the audio player. The list of time pickers on show is the one
 * piece of display state kept between refreshes.
 */
#include "screens/home_screen_model.h"

#include "screens/difficulty_picker_model.h"
#include "screens/duration_picker_model.h"
#include "screens/time_picker_model.h"
#include "screens/trend_series.h"
#include "screens/weekday_picker_model.h"

#include "controller/alarm_controller.h"
#include "platform/clock.h"
#include "player/alarm_audio_player.h"
#include "screens/screen_texts.h"

namespace albrisa {

namespace {

namespace text = texts::home;

} // namespace

// The pickers are created with this object as parent, so Qt deletes them with it and the
// destructor has nothing to release.
HomeScreenModel::HomeScreenModel(AlarmController& controller, AlarmAudioPlayer& player,
                                 const Clock& clock, std::function<void()> openSystemSettings,
                                 QObject* parent)
    : QObject(parent), controller_(controller), player_(player), clock_(clock),
      openSystemSettings_(std::move(openSystemSettings)),
      weekdayPicker_(new WeekdayPickerModel(this)),
      difficultyPicker_(new DifficultyPickerModel(this)),
      durationPicker_(new DurationPickerModel(this)), commonTimePicker_(new TimePickerModel(this)),
      overridePicker_(new TimePickerModel(this)) {
    // Each weekday gets its own picker up front, stored at the index equal to its weekday number.
    // The lambda captures the number by value because it runs long after the loop variable is
    // gone.
    for (Weekday weekday = firstWeekdayNumber; weekday <= lastWeekdayNumber; ++weekday) {
        auto* picker = new TimePickerModel(this);
        dayTimePickers_[std::size_t(weekday)] = picker;
        connect(picker, &TimePickerModel::picked, this,
                [this, weekday](int hour, int minute) { writeTime(weekday, hour, minute); });
    }
    // Weekday 0 stands for the common time; writeTime() turns it into the flag it passes to the
    // controller.
    connect(commonTimePicker_, &TimePickerModel::picked, this,
            [this](int hour, int minute) { writeTime(0, hour, minute); });
    connect(overridePicker_, &TimePickerModel::picked, this, &HomeScreenModel::writeOverrideTime);
    connect(weekdayPicker_, &WeekdayPickerModel::picked, this, &HomeScreenModel::writeWeekdays);
    connect(difficultyPicker_, &DifficultyPickerModel::picked, this,
            [this](ChallengeDifficulty difficulty) {
                // The check is repeated here, although the picker is also disabled while editing
                // is not allowed, because the picker's enabled state is only as recent as the last
                // refresh.
                if (canEdit()) {
                    controller_.setDifficulty(difficulty);
                }
            });
    connect(durationPicker_, &DurationPickerModel::picked, this,
            [this](ChallengeDuration duration) {
                if (canEdit()) {
                    controller_.setChallengeDuration(duration);
                }
            });

    // A getter that starts to depend on another controller signal needs that signal in this list,
    // or the view keeps showing the old value.
    for (const auto signal :
         {&AlarmController::stateChanged, &AlarmController::authorizationUpdated,
          &AlarmController::nowChanged, &AlarmController::hasAlertingAlarmChanged,
          &AlarmController::noticeChanged}) {
        connect(&controller_, signal, this, &HomeScreenModel::refresh);
    }
    // The preview button's symbol and text depend on the player, which can change without the
    // controller changing.
    connect(&player_, &AlarmAudioPlayer::playingFileChanged, this, &HomeScreenModel::refresh);
    // Fills the pickers once before any signal has arrived; otherwise they would stay without the
    // settings until the first change.
    refresh();
}

HomeScreenModel::~HomeScreenModel() = default;

// Frame

bool HomeScreenModel::noticeVisible() const {
    return controller_.notice().has_value();
}

QString HomeScreenModel::noticeMessage() const {
    return controller_.noticeText();
}

// Permission

bool HomeScreenModel::permissionVisible() const {
    return controller_.authorization() != AlarmAuthorization::authorized;
}

bool HomeScreenModel::permissionDenied() const {
    return controller_.authorization() == AlarmAuthorization::denied;
}

// Distinguishes only denied from the rest, so the result is meaningful just while
// permissionVisible() is true; once authorized it would still return the text asking for
// permission.
SymbolText HomeScreenModel::permission() const {
    if (permissionDenied()) {
        return {.symbol = QStringLiteral("exclamationmark.triangle.fill"),
                .text = text::permissionDenied};
    }
    return {.symbol = {},
            .text = controller_.usesAlarmKit() ? text::permissionNeededForAlarms
                                               : text::permissionNeededForNotifications};
}

QString HomeScreenModel::permissionButton() const {
    return permissionDenied() ? text::openSettings : text::allowAlarms;
}

// Alarm section

QString HomeScreenModel::alarmFooter() const {
    const AlarmSettings& settings = controller_.state().settings;
    if (!settings.locksSettings) {
        return {};
    }
    return settings.isEnabled ? text::alarmFooterWhileOn : text::alarmFooterWhileOff;
}

// The common guard of the settings: the write operations check it, directly or through
// overrideEnabled(), and refresh() uses it to enable the pickers. A new setting should follow both
// paths.
bool HomeScreenModel::canEdit() const {
    return !controller_.isLocked() && !controller_.isBusy();
}

bool HomeScreenModel::alarmOn() const {
    return controller_.state().settings.isEnabled;
}

WeekdayPickerModel* HomeScreenModel::weekdayPicker() const {
    return weekdayPicker_;
}

bool HomeScreenModel::sameTimeEveryDay() const {
    return controller_.state().settings.sameTimeEveryDay;
}

// Returns the list refresh() stored, so its contents and order change only together with
// timePickersChanged.
QList<TimePickerModel*> HomeScreenModel::timePickers() const {
    return QList<TimePickerModel*>(shownTimePickers_.begin(), shownTimePickers_.end());
}

// The switch has no flag of its own: it is on exactly while the controller holds a pending
// override.
bool HomeScreenModel::overrideOn() const {
    return controller_.pendingOverride().has_value();
}

// Stricter than canEdit(): with the alarm off, the override cannot be switched even when the other
// settings are editable.
bool HomeScreenModel::overrideEnabled() const {
    return canEdit() && alarmOn();
}

QString HomeScreenModel::overrideFootnote() const {
    const Calendar calendar = clock_.calendar();
    // A pending override takes precedence over the next alarm, and the text without an alarm
    // remains when neither exists.
    if (const auto pending = controller_.pendingOverride()) {
        return text::overrideChanged(dayText(*pending));
    }
    if (const auto next = controller_.nextAlarmDate()) {
        return text::overrideBeforeChange(dayText(*next),
                                          QString::fromStdString(calendar.shortTime(*next)));
    }
    return text::overrideWithoutAlarm;
}

TimePickerModel* HomeScreenModel::overridePicker() const {
    return overridePicker_;
}

DifficultyPickerModel* HomeScreenModel::difficultyPicker() const {
    return difficultyPicker_;
}

DurationPickerModel* HomeScreenModel::durationPicker() const {
    return durationPicker_;
}

bool HomeScreenModel::locksSettings() const {
    return controller_.state().settings.locksSettings;
}

QString HomeScreenModel::lockFootnote() const {
    return locksSettings() ? text::lockOnFootnote : text::lockOffFootnote;
}

// The order decides when several conditions hold: a busy controller reports Ringing even if the
// settings are locked too. Unlocked needs the alarm on, locking chosen and an end time still
// ahead. With an end at 08:10, the status is Unlocked at 08:09 and None at 08:10, unless the
// controller reports the settings locked by then. No timer is needed here, since nowChanged makes
// the view read the status again.
HomeScreenModel::LockStatus HomeScreenModel::lockStatus() const {
    if (controller_.isBusy()) {
        return LockStatus::Ringing;
    }
    if (controller_.isLocked()) {
        return LockStatus::Locked;
    }
    const AlbrisaState& state = controller_.state();
    if (state.settings.isEnabled && state.settings.locksSettings && state.settingsUnlockedUntil &&
        *state.settingsUnlockedUntil > controller_.now()) {
        return LockStatus::Unlocked;
    }
    return LockStatus::None;
}

QString HomeScreenModel::lockExplanation() const {
    switch (lockStatus()) {
    case LockStatus::Ringing:
        return text::ringingLock;
    case LockStatus::Locked:
        // The explanation quotes the label of the unlock button, so both keep naming the same
        // action when that text changes.
        return text::lockedExplanation(lockStatusLabel().text);
    case LockStatus::Unlocked:
    case LockStatus::None:
        break;
    }
    return {};
}

SymbolText HomeScreenModel::lockStatusLabel() const {
    switch (lockStatus()) {
    case LockStatus::Ringing:
        return {.symbol = QStringLiteral("alarm.waves.left.and.right.fill"),
                .text = text::ringingLock};
    case LockStatus::Locked:
        // An unlock challenge always lasts one minute, whatever the chosen duration.
        return {.symbol = QStringLiteral("lock.fill"),
                .text =
                    text::unlock(QString::fromStdString(longLabel(ChallengeDuration::oneMinute)))};
    case LockStatus::Unlocked:
        // Dereferencing the end time relies on lockStatus(), which returns Unlocked only after
        // checking that it is set. Loosening that condition would break this line.
        return {.symbol = QStringLiteral("lock.open.fill"),
                .text = text::unlockedUntil(QString::fromStdString(
                    clock_.calendar().shortTime(*controller_.state().settingsUnlockedUntil)))};
    case LockStatus::None:
        break;
    }
    return {};
}

// Next-alarm section

QString HomeScreenModel::nextFooter() const {
    return text::nextFooter(int(controller_.sounds().sounds().size()));
}

bool HomeScreenModel::hasNextAlarm() const {
    return controller_.nextAlarmDate().has_value();
}

QString HomeScreenModel::ringsText() const {
    // With no next alarm the text is empty; the same holds for the remaining time and the sound
    // title below.
    const auto next = controller_.nextAlarmDate();
    return next ? dayAndTimeText(*next) : QString();
}

QString HomeScreenModel::remainingText() const {
    const auto next = controller_.nextAlarmDate();
    return next ? QString::fromStdString(clock_.calendar().relativeTime(*next, controller_.now()))
                : QString();
}

bool HomeScreenModel::hasSound() const {
    return previewFile().has_value();
}

QString HomeScreenModel::soundTitle() const {
    const auto next = controller_.nextAlarmDate();
    const auto sound = next ? controller_.sound(*next) : std::nullopt;
    return sound ? QString::fromStdString(sound->title) : QString();
}

// The sound belongs to the date of the next alarm, so the file can change when that date does.
// Nothing is returned when there is no next alarm or the controller gives no sound for it.
std::optional<QString> HomeScreenModel::previewFile() const {
    const auto next = controller_.nextAlarmDate();
    const auto sound = next ? controller_.sound(*next) : std::nullopt;
    return sound ? std::optional(QString::fromStdString(sound->file)) : std::nullopt;
}

bool HomeScreenModel::previewPlaying() const {
    const auto file = previewFile();
    // Only the next alarm's own file counts: while the player plays another one, the button still
    // offers to listen.
    return file && player_.playingFile() == *file;
}

SymbolText HomeScreenModel::preview() const {
    if (previewPlaying()) {
        return {.symbol = QStringLiteral("stop.circle.fill"), .text = text::stopListening};
    }
    return {.symbol = QStringLiteral("play.circle.fill"), .text = text::listen};
}

bool HomeScreenModel::dismissVisible() const {
    // Needs both a next alarm and an occurrence the controller accepts for dismissal.
    // dismissInAdvance() tests the same condition, so the button and the operation agree.
    return hasNextAlarm() && controller_.dismissableOccurrence().has_value();
}

QString HomeScreenModel::dismissLabel() const {
    // Uses the chosen challenge duration, unlike the unlock label with its fixed minute.
    return text::dismiss(
        QString::fromStdString(longLabel(controller_.state().settings.challengeDuration)));
}

bool HomeScreenModel::dismissedVisible() const {
    return controller_.nextDismissedOccurrence().has_value();
}

QString HomeScreenModel::dismissedText() const {
    const auto dismissed = controller_.nextDismissedOccurrence();
    return dismissed ? dayAndTimeText(*dismissed) : QString();
}

// Test section

bool HomeScreenModel::testEnabled() const {
    // Permission not yet asked for still allows a test; only a refusal disables it.
    return controller_.authorization() != AlarmAuthorization::denied;
}

bool HomeScreenModel::testScheduledVisible() const {
    const auto& test = controller_.state().test;
    // The comparison is strict, so the row disappears at the moment the test is due, even if the
    // state still holds the test.
    return test && test->occurrence > controller_.now();
}

QString HomeScreenModel::testScheduledText() const {
    // This check also guards the dereference of the test below, which may be absent.
    if (!testScheduledVisible()) {
        return {};
    }
    return QString::fromStdString(
        clock_.calendar().relativeTime(controller_.state().test->occurrence, controller_.now()));
}

// Sections after the test section (alarm volume, app signature, statistics link, last wakes,
// help, build name) go here.

// Operations

void HomeScreenModel::acknowledgeNotice() {
    controller_.clearNotice();
}

void HomeScreenModel::pressPermissionButton() {
    switch (controller_.authorization()) {
    case AlarmAuthorization::denied:
        // The callback may be empty, and calling an empty std::function throws.
        if (openSystemSettings_) {
            openSystemSettings_();
        }
        break;
    case AlarmAuthorization::notDetermined:
        // The controller lives as long as the process; the answer arrives as `authorization`.
        (void)controller_.ensureAuthorization();
        break;
    case AlarmAuthorization::authorized:
        break;
    }
}

void HomeScreenModel::setAlarmOn(bool on) {
    // A request for the current state is dropped, so a switch that reports its own value back does
    // not start enable() a second time once the alarm is on.
    if (!canEdit() || on == alarmOn()) {
        return;
    }
    if (on) {
        // Runs on the main thread until the permission is answered; the controller outlives it.
        (void)controller_.enable();
    } else {
        controller_.setEnabled(false);
    }
}

void HomeScreenModel::setSameTimeEveryDay(bool same) {
    if (canEdit()) {
        controller_.setSameTimeEveryDay(same);
    }
}

void HomeScreenModel::writeWeekdays(const QList<int>& weekdays) {
    if (canEdit()) {
        // The set drops duplicates and puts the weekdays in ascending order, whatever order the
        // picker sent.
        controller_.setWeekdays(std::set<Weekday>(weekdays.begin(), weekdays.end()));
    }
}

void HomeScreenModel::writeTime(Weekday weekday, int hour, int minute) {
    if (canEdit()) {
        // For the common time the second argument is true and the weekday is 0; for a single day,
        // weekday 3 for example, it is false.
        controller_.setTime(weekday, weekday == 0, hour, minute);
    }
}

void HomeScreenModel::setOverrideOn(bool on) {
    if (overrideEnabled()) {
        controller_.setOverrideEnabled(on);
    }
}

void HomeScreenModel::writeOverrideTime(int hour, int minute) {
    // The override picker exists and shows a time even without an override, so a time is written
    // only when there is one to change.
    if (canEdit() && overrideOn()) {
        controller_.setOverrideTime(hour, minute);
    }
}

void HomeScreenModel::setLocksSettings(bool locks) {
    if (canEdit()) {
        controller_.setLocksSettings(locks);
    }
}

void HomeScreenModel::unlock() {
    // While the alarm rings the status is Ringing, not Locked, so no unlock can be requested then.
    if (lockStatus() == LockStatus::Locked) {
        controller_.requestUnlock();
    }
}

void HomeScreenModel::togglePreview() {
    const auto file = previewFile();
    if (!file) {
        return;
    }
    // Must be read before stop(), which ends the playback being asked about. If the next alarm's
    // file was playing, the press only stops it; if another file was playing, that one stops and
    // this one starts.
    const bool wasPlaying = player_.playingFile() == *file;
    player_.stop();
    if (!wasPlaying) {
        player_.play(*file, false);
    }
}

void HomeScreenModel::dismissInAdvance() {
    if (dismissVisible()) {
        controller_.requestDismissInAdvance();
    }
}

void HomeScreenModel::requestTest() {
    // Tests do not depend on canEdit(), so locked settings do not prevent a request from here.
    if (testEnabled()) {
        controller_.requestTest();
    }
}

// Drawing

void HomeScreenModel::refresh() {
    // Runs on each connected signal, including the passing of time, so its work is repeated often
    // and must give the same result for the same state. The pickers are updated first and the
    // signals come last, so the view never reads a half-updated screen.
    const AlarmSettings& settings = controller_.state().settings;
    const Calendar calendar = clock_.calendar();
    const Timestamp now = controller_.now();
    const bool editable = canEdit();

    weekdayPicker_->setSelection(settings.weekdays);
    weekdayPicker_->setEnabled(editable);
    difficultyPicker_->setSelection(settings.difficulty);
    difficultyPicker_->setEnabled(editable);
    durationPicker_->setSelection(settings.challengeDuration);
    durationPicker_->setEnabled(editable);

    // A picker stands for today at its time, or now when that time cannot be formed today.
    const auto show = [&](TimePickerModel* picker, const QString& title, AlarmTime time) {
        picker->show(title, time, calendar.settingTime(now, time.hour, time.minute).value_or(now),
                     calendar);
    };
    // Collects the pickers to show: the single common one, or one for each selected weekday. With
    // separate times and no weekday selected the list is empty.
    QList<TimePickerModel*> shown;
    if (settings.sameTimeEveryDay) {
        show(commonTimePicker_, text::commonTime, {settings.hour, settings.minute});
        shown.append(commonTimePicker_);
    } else {
        // The display order sets the sequence on screen, which need not follow the weekday
        // numbers.
        for (const Weekday weekday : WeekdayPickerModel::displayOrder()) {
            if (!settings.weekdays.contains(weekday)) {
                continue;
            }
            TimePickerModel* picker = dayTimePickers_[std::size_t(weekday)];
            show(picker, texts::pickers::weekdayTitle(weekday), settings.time(weekday));
            shown.append(picker);
        }
    }
    // Hidden pickers keep their old title, time and enabled state. That has no effect, because a
    // picker is brought up to date here before the list that shows it is published.
    for (TimePickerModel* picker : shown) {
        picker->setEnabled(editable);
    }
    // Without an override the picker falls back to the current time with an empty title, and is
    // disabled below.
    const auto pending = controller_.pendingOverride();
    const DateComponents overrideTime = calendar.components(pending.value_or(now));
    overridePicker_->show(pending ? text::overrideTimeTitle(dayText(*pending)) : QString(),
                          {overrideTime.hour, overrideTime.minute}, pending.value_or(now),
                          calendar);
    overridePicker_->setEnabled(editable && pending.has_value());

    // The list is announced only when its pickers or their order differ. Announcing it on each
    // time signal would make the view rebuild its rows, possibly under the user's finger; changes
    // inside a picker do not need it.
    if (shown != shownTimePickers_) {
        shownTimePickers_ = shown;
        emit timePickersChanged();
    }
    emit changed();
}

QString HomeScreenModel::dayText(Timestamp instant) const {
    const Calendar calendar = clock_.calendar();
    return QString::fromStdString(calendar.weekdayName(instant, TextWidth::wide) + " " +
                                  calendar.dayOfMonthText(instant));
}

QString HomeScreenModel::dayAndTimeText(Timestamp instant) const {
    return QString::fromStdString(clock_.calendar().format(instant, "EEEEjmm"));
}

} // namespace albrisa
