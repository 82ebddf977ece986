#include "alarmd/alarms/alert_presenter.h"

#include "alarmd/alarm_sound_player.h"
#include "alarmd/notification_client.h"
#include "alarmd/service_texts.h"
#include "bus/app_bus.h"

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

Notification alertFor(const ServiceAlarm& alarm) {
    return Notification{
        .summary = text(alertTitle(alarm.kind)),
        .body = QString(),
        .actions = {stopKey, text(service_texts::stopButton), challengeKey,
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
    connect(&notifications, &NotificationClient::closed, this,
            [this](uint notification, uint) { onClosed(notification); });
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
    if (key == stopKey) {
        emit stopPressed(*id);
    } else if (key == challengeKey) {
        emit challengePressed(*id);
    }
}

void AlertPresenter::onClosed(uint notification) {
    const auto id = shown_.idOf(notification);
    if (!id) {
        return;
    }
    shown_.closed(*id);
    emit dismissed(*id);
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
