#include "alarmd/alarms/alert_presenter.h"

#include "alarmd/alarm_sound_player.h"
#include "alarmd/notification_client.h"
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

Notification alertFor(const ServiceAlarm& alarm) {
    return Notification{
        .summary = text(alertTitle(alarm.kind)),
        .body = text(service_texts::alertBody),
        .actions = {defaultKey, QString(), stopKey, text(service_texts::stopButton), challengeKey,
                    text(service_texts::challengeButton)},
        .hints = {{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                  {QStringLiteral("resident"), true},
                  {QStringLiteral("category"), QStringLiteral("alarm")},
                  {QStringLiteral("desktop-entry"), app_bus::name},
                  {QStringLiteral("x-albrisa-alarm-id"), QString::fromStdString(alarm.id)}},
    };
}

} // namespace

AlertPresenter::AlertPresenter(NotificationClient& notifications, AlarmSoundPlayer& player,
                               const SoundLibrary& sounds, QObject* parent)
    : QObject(parent), player_(player), sounds_(sounds), shown_(notifications) {
    connect(&notifications, &NotificationClient::actionInvoked, this, &AlertPresenter::onAction);
    connect(&notifications, &NotificationClient::closed, this, &AlertPresenter::onClosed);
    // The new server shows nothing of the old one's: every ringing alarm is shown to it.
    connect(&notifications, &NotificationClient::serverChanged, this, [this] {
        shown_.forgetNumbers();
        for (const QString& id : shown_.ids()) {
            showAgain(id);
        }
    });
}

void AlertPresenter::present(const ServiceAlarm& alarm) {
    const QString id = QString::fromStdString(alarm.id);
    withdraw(id);
    ringing_.push_back(alarm);
    playNewest();
    shown_.show(id, alertFor(alarm));
}

void AlertPresenter::withdraw(const QString& id) {
    if (!shown_.withdraw(id)) {
        return;
    }
    std::erase_if(ringing_,
                  [&](const ServiceAlarm& alarm) { return alarm.id == id.toStdString(); });
    playNewest();
}

void AlertPresenter::onAction(uint notification, const QString& key) {
    const auto id = shown_.idOf(notification);
    if (!id) {
        return;
    }
    const bool stop = key == stopKey;
    if (!stop && key != challengeKey && key != defaultKey) {
        return;
    }
    shown_.details(*id)->acted = true;
    if (stop) {
        emit stopPressed(*id);
    } else {
        emit challengePressed(*id);
    }
}

void AlertPresenter::onClosed(uint notification, uint reason) {
    const auto id = shown_.idOf(notification);
    if (!id) {
        return;
    }
    const bool acted = shown_.details(*id)->acted;
    shown_.closed(*id);
    if (reason == dismissedByUser && !acted) {
        emit dismissed(*id);
        return;
    }
    showAgainSoon(*id);
}

void AlertPresenter::showAgainSoon(const QString& id) {
    QTimer::singleShot(showAgainDelay, this, [this, id] {
        // Still ringing, and not shown again meanwhile (by a new server).
        if (shown_.isHidden(id)) {
            showAgain(id);
        }
    });
}

void AlertPresenter::showAgain(const QString& id) {
    if (const ServiceAlarm* alarm = ringingAlarm(id)) {
        shown_.show(id, alertFor(*alarm));
    }
}

const ServiceAlarm* AlertPresenter::ringingAlarm(const QString& id) const {
    const auto at = std::ranges::find_if(
        ringing_, [&](const ServiceAlarm& alarm) { return alarm.id == id.toStdString(); });
    return at == ringing_.end() ? nullptr : &*at;
}

void AlertPresenter::playNewest() {
    std::optional<std::filesystem::path> file;
    if (!ringing_.empty()) {
        const ServiceAlarm& newest = ringing_.back();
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
    playing_ = file;
    if (file) {
        player_.play(*file);
    } else {
        player_.stop();
    }
}

} // namespace albrisa::alarmd
