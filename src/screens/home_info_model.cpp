/*
 * Turns the alarm controller's state into the texts of the home screen's information sections.
 * Getters compute their text when the view reads them, so they hold no copy that could go stale.
 * The exception is the list of last wakes, which refresh() rebuilds before it emits changed. The
 * constructor connects refresh() to the controller's state and time signals, and the platform
 * version, signature expiry and build name stay as they were passed in.
 */
#include "screens/home_info_model.h"

#include "screens/last_wakes_model.h"

#include "controller/alarm_controller.h"
#include "platform/clock.h"
#include "screens/screen_texts.h"
#include "stats/clock_text.h"
#include "stats/wake_statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace albrisa {

namespace {

namespace text = texts::info;

// Below this the signature's expiry is warned about.
constexpr double expiryWarningWindow = 48 * 3600; // seconds
// The first platform version whose alarms may have a volume of their own.
constexpr unsigned firstVersionWithAlarmVolume = 27;
// Caps the rows taken from the front of the history; a shorter history gives fewer rows.
constexpr std::size_t shownWakes = 7;

// Whole minutes from the occurrence to completion, truncated, never negative.
int minutesTaken(const WakeRecord& wake) {
    // A wake completed 119 seconds after its occurrence gives 119 / 60 = 1.98, so 1 minute; a
    // completion before the occurrence gives 0.
    const double seconds = wake.completedAt - wake.occurrence;
    return seconds > 0 ? int(std::floor(seconds / 60)) : 0;
}

} // namespace

HomeInfoModel::HomeInfoModel(AlarmController& controller, const Clock& clock,
                             unsigned platformVersion, std::optional<Timestamp> signatureExpiry,
                             QString buildName, QObject* parent)
    : QObject(parent), controller_(controller), clock_(clock), platformVersion_(platformVersion),
      signatureExpiry_(signatureExpiry), buildName_(std::move(buildName)),
      lastWakes_(new LastWakesModel(this)) {
    // The time signal matters as much as the state signal: the expiry warning and the week's
    // average depend on now, even when the history stays the same.
    for (const auto signal : {&AlarmController::stateChanged, &AlarmController::nowChanged}) {
        connect(&controller_, signal, this, &HomeInfoModel::refresh);
    }
    refresh();
}

HomeInfoModel::~HomeInfoModel() = default;

// Alarm volume

bool HomeInfoModel::volumeWarningVisible() const {
    return !controller_.usesAlarmKit();
}

QStringList HomeInfoModel::volumeLines() const {
    QStringList lines{text::volumeLocked, text::volumeSettings, text::volumeNotMuted,
                      text::volumeMaximum};
    // The property is declared CONSTANT, so this condition may depend only on values that never
    // change after construction.
    if (platformVersion_ >= firstVersionWithAlarmVolume) {
        lines.append(text::volumeAlarmsOwnVolume);
    }
    return lines;
}

// App signature

QString HomeInfoModel::expiresText() const {
    if (!signatureExpiry_) {
        return {};
    }
    const Calendar calendar = clock_.calendar();
    return QString::fromStdString(calendar.abbreviatedDate(*signatureExpiry_) + ", " +
                                  calendar.shortTime(*signatureExpiry_));
}

bool HomeInfoModel::signatureWarningVisible() const {
    // An expiry already past also satisfies the comparison, so the warning stays. Exactly 48 hours
    // ahead does not satisfy it yet.
    return signatureExpiry_ && *signatureExpiry_ < controller_.now() + expiryWarningWindow;
}

// Statistics link

QString HomeInfoModel::statisticsAverage() const {
    const Calendar calendar = clock_.calendar();
    const std::vector<WakeSample> samples = WakeStatistics::samples(
        controller_.state().history, StatsPeriod::week, controller_.now(), calendar);
    std::vector<double> offMinutes;
    offMinutes.reserve(samples.size());
    for (const WakeSample& sample : samples) {
        offMinutes.push_back(sample.offMinute);
    }
    const auto summary = WakeStatistics::circularSummary(offMinutes);
    // Without a summary the text is empty, and statisticsFooter() tests for that, so average and
    // footer appear and vanish together.
    return summary ? QString::fromStdString(clockText(summary->average, calendar)) : QString();
}

QString HomeInfoModel::statisticsFooter() const {
    return statisticsAverage().isEmpty() ? QString() : text::statisticsFooter;
}

void HomeInfoModel::openStatistics() {
    emit statisticsRequested();
}

// Last wakes

bool HomeInfoModel::lastWakesVisible() const {
    return !controller_.state().history.empty();
}

LastWakesModel* HomeInfoModel::lastWakes() const {
    return lastWakes_;
}

// Help

QStringList HomeInfoModel::helpItems() const {
    QStringList items(std::begin(text::helpItems), std::end(text::helpItems));
    items.append(controller_.usesAlarmKit() ? text::helpAlarmService : text::helpNotifications);
    return items;
}

void HomeInfoModel::setHelpExpanded(bool expanded) {
    // Emitting only on a real change keeps a view that writes the same value back from triggering
    // another round of updates.
    if (expanded != helpExpanded_) {
        helpExpanded_ = expanded;
        emit helpExpandedChanged();
    }
}

// Build name

// Drawing

void HomeInfoModel::refresh() {
    const Calendar calendar = clock_.calendar();
    const std::vector<WakeRecord>& history = controller_.state().history;
    std::vector<LastWakesModel::Row> rows;
    // With three wakes the bound is 3, with ten it is 7 (indexes 0 to 6), so the index never
    // passes the end of the history.
    for (std::size_t i = 0; i < std::min(history.size(), shownWakes); ++i) {
        const WakeRecord& wake = history[i];
        QString title = QString::fromStdString(calendar.format(wake.occurrence, "EEEEdMMMjmm"));
        if (wake.isTest) {
            title += text::testSuffix;
        }
        rows.push_back(
            {title, text::wakeDetail(text::minutes(minutesTaken(wake)), wake.solved, wake.mistakes),
             wake.sound ? QString::fromStdString(*wake.sound) : QString()});
    }
    // The rows are replaced before changed is emitted, so a view reacting to the signal finds them
    // already matching the history.
    lastWakes_->setRows(std::move(rows));
    emit changed();
}

} // namespace albrisa
