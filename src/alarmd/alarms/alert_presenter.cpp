/*
 * Turns groups of ringing alarms into notifications and one looping sound. present() takes its
 * alarms out of older alerts, appends the new alert, then sets the sound and shows the
 * notification. What the user does comes back by notification number, is mapped to the alert's
 * name and leaves as signals; the alert itself stays in alerts_ until withdraw() has taken its
 * last alarm. So alerts_ decides what is shown again after a close and, through its last entry,
 * what sounds.
 */
#include "alarmd/alarms/alert_presenter.h"

#include "alarmd/desktop/alarm_sound_player.h"
#include "alarmd/desktop/notification_client.h"
#include "alarmd/service_texts.h"
#include "bus/app_bus.h"

#include <QTimer>

#include <algorithm>

namespace albrisa::alarmd {

namespace {

std::string_view alertTitle(AlarmKind kind) {
    switch (kind) {
    case AlarmKind::retry:
        return service_texts::alertTitleRetry;
    case AlarmKind::test:
        return service_texts::alertTitleTest;
    case AlarmKind::main:
        break;
    }
    return service_texts::alertTitleMain;
}

const QString stopKey = QStringLiteral("stop");
const QString challengeKey = QStringLiteral("challenge");
const QString defaultKey = QStringLiteral("default"); // a click on the notification
constexpr uint dismissedByUser = 2;                   // NotificationClosed reason
// A closed alert comes back after this, so a server that closes every notification at once
// is not answered in a tight loop.
constexpr int showAgainDelay = 1000; // milliseconds

// Needs at least one alarm, since the first gives the title and the leader hint; present() turns
// an empty list away and withdraw() erases an alert with its last alarm.
Notification alertFor(const std::vector<ServiceAlarm>& alarms) {
    const ServiceAlarm& leader = alarms.front();
    QStringList ids;
    for (const ServiceAlarm& alarm : alarms) {
        ids.append(QString::fromStdString(alarm.id));
    }
    // Actions are a flat list of key and label pairs: six strings make three actions, the default
    // one with an empty label. The urgency must travel as a byte, hence uchar; a plain 2 would go
    // out as a 32-bit integer.
    return Notification{
        .summary = text(alertTitle(leader.kind)),
        .body = text(service_texts::alertBody),
        .actions = {defaultKey, QString(), stopKey, text(service_texts::stopButton), challengeKey,
                    text(service_texts::challengeButton)},
        .hints = {{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                  {QStringLiteral("resident"), true},
                  {QStringLiteral("category"), QStringLiteral("alarm")},
                  {QStringLiteral("desktop-entry"), app_bus::name},
                  {QStringLiteral("x-albrisa-alarm-id"), QString::fromStdString(leader.id)},
                  {QStringLiteral("x-albrisa-alarm-ids"), ids.join(u',')}},
    };
}

} // namespace

AlertPresenter::AlertPresenter(NotificationClient& notifications, AlarmSoundPlayer& player,
                               const SoundLibrary& sounds, QObject* parent)
    : QObject(parent), player_(player), sounds_(sounds), shown_(notifications) {
    connect(&notifications, &NotificationClient::actionInvoked, this, &AlertPresenter::onAction);
    connect(&notifications, &NotificationClient::closed, this, &AlertPresenter::onClosed);
    // The new server shows nothing of the old one's: every alert is shown to it.
    connect(&notifications, &NotificationClient::serverChanged, this, [this] {
        shown_.forgetNumbers();
        for (const QString& name : shown_.ids()) {
            showAgain(name);
        }
    });
}

std::map<QString, QStringList> AlertPresenter::alerts() const {
    std::map<QString, QStringList> shown;
    for (const Alert& alert : alerts_) {
        QStringList& ids = shown[alert.name];
        for (const ServiceAlarm& alarm : alert.alarms) {
            ids.append(QString::fromStdString(alarm.id));
        }
    }
    return shown;
}

void AlertPresenter::present(const std::vector<ServiceAlarm>& alarms) {
    if (alarms.empty()) {
        return;
    }
    for (const ServiceAlarm& alarm : alarms) {
        // Must come before the new alert is added: for an alarm not shown before, withdraw() would
        // otherwise find the new alert and empty it.
        withdraw(QString::fromStdString(alarm.id));
    }
    Alert& alert = alerts_.emplace_back(Alert{QString::fromStdString(alarms.front().id), alarms});
    playNewest();
    shown_.show(alert.name, alertFor(alert.alarms));
}

void AlertPresenter::withdraw(const QString& id) {
    const std::string alarmId = id.toStdString();
    const auto holding = std::ranges::find_if(alerts_, [&](const Alert& alert) {
        return std::ranges::any_of(alert.alarms,
                                   [&](const ServiceAlarm& alarm) { return alarm.id == alarmId; });
    });
    if (holding == alerts_.end()) {
        return;
    }
    // With alarms A and B, withdrawing A leaves the notification up for B; withdrawing B then
    // removes the notification and the alert.
    std::erase_if(holding->alarms, [&](const ServiceAlarm& alarm) { return alarm.id == alarmId; });
    if (holding->alarms.empty()) {
        shown_.withdraw(holding->name);
        alerts_.erase(holding);
    }
    playNewest();
}

AlertPresenter::Alert* AlertPresenter::alert(const QString& name) {
    const auto at = std::ranges::find(alerts_, name, &Alert::name);
    return at == alerts_.end() ? nullptr : &*at;
}

std::vector<QString> AlertPresenter::idsOf(const QString& name) {
    std::vector<QString> ids;
    if (const Alert* shown = alert(name)) {
        for (const ServiceAlarm& alarm : shown->alarms) {
            ids.push_back(QString::fromStdString(alarm.id));
        }
    }
    return ids;
}

void AlertPresenter::onAction(uint notification, const QString& key,
                              const QString& activationToken) {
    const auto name = shown_.idOf(notification);
    if (!name) {
        return;
    }
    const bool stop = key == stopKey;
    if (!stop && key != challengeKey && key != defaultKey) {
        return;
    }
    // Marked before any signal goes out, since a slot may withdraw the alert. A close that follows
    // then counts as the server's even with reason 2, so onClosed() reports no dismissal.
    shown_.details(*name)->acted = true;
    const std::vector<QString> ids = idsOf(*name);
    if (ids.empty()) {
        return;
    }
    if (!stop) {
        emit challengePressed(ids.front(), activationToken);
        return;
    }
    for (const QString& id : ids) {
        emit stopPressed(id);
    }
}

void AlertPresenter::onClosed(uint notification, uint reason) {
    const auto name = shown_.idOf(notification);
    if (!name) {
        return;
    }
    const bool acted = shown_.details(*name)->acted;
    shown_.closed(*name);
    if (reason == dismissedByUser && !acted) {
        // idsOf() gives copies, so the loop survives a slot that withdraws the alarm, and with it
        // perhaps the alert.
        for (const QString& id : idsOf(*name)) {
            emit dismissed(id);
        }
        return;
    }
    showAgainSoon(*name);
}

void AlertPresenter::showAgainSoon(const QString& name) {
    // The name is captured by value because the caller's string may be gone when the timer fires;
    // with this as context, nothing runs once the presenter is destroyed.
    QTimer::singleShot(showAgainDelay, this, [this, name] {
        // Still ringing, and not shown again meanwhile (by a new server).
        if (shown_.isHidden(name)) {
            showAgain(name);
        }
    });
}

void AlertPresenter::showAgain(const QString& name) {
    if (const Alert* shown = alert(name)) {
        shown_.show(name, alertFor(shown->alarms));
    }
}

void AlertPresenter::playNewest() {
    std::optional<std::filesystem::path> file;
    if (!alerts_.empty()) {
        // The newest alert's first alarm picks the sound. When its name is empty or leads to no
        // file, the catalogue's first sound stands in; with an empty catalogue the file stays
        // unset, which means silence.
        const ServiceAlarm& newest = alerts_.back().alarms.front();
        if (!newest.sound.empty()) {
            file = sounds_.location(newest.sound);
        }
        if (!file && !sounds_.sounds().empty()) {
            file = sounds_.location(sounds_.sounds().front().file);
        }
    }
    // The sound goes on undisturbed when an older ring ends.
    if (file == playing_) {
        return;
    }
    // Kept for the comparison above: with alert 1 on a.ogg and alert 2 on b.ogg, ending 1 picks
    // b.ogg again and returns early, while ending 2 first picks a.ogg and starts it.
    playing_ = file;
    if (file) {
        player_.play(*file);
    } else {
        player_.stop();
    }
}

} // namespace albrisa::alarmd
