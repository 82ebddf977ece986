/*
 * Keeps one notification per ringing alarm and one sound for all of them. present() and withdraw()
 * keep shown_, keyed by alarm id, in step with ringing_, whose last entry decides the sound in
 * playNewest(). The notification server answers later, so a serial ties each answer to the
 * present() call that asked for it. Button presses and closings arrive with the server's number,
 * which alarmOf() turns back into an alarm id before a signal goes out.
 */
#include "alert_presenter.h"

#include "alarm_sound_player.h"
#include "notification_client.h"
#include "service_texts.h"

#include <QPointer>

#include <algorithm>

namespace albrisa {

namespace {

const QString stopKey = QStringLiteral("stop");
const QString challengeKey = QStringLiteral("challenge");

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

// The actions list alternates a key, which comes back in onAction(), with its button's label. The
// urgency is a uchar because the notification specification wants a byte.
Notification alertFor(const ServiceAlarm& alarm) {
    return Notification{
        .summary = text(service_texts::alertTitle(alarm.kind)),
        .body = QString(),
        .actions = {stopKey, text(service_texts::stopButton), challengeKey,
                    text(service_texts::challengeButton)},
        .hints = {{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                  {QStringLiteral("resident"), true},
                  {QStringLiteral("category"), QStringLiteral("alarm")},
                  {QStringLiteral("desktop-entry"), QStringLiteral("app.albrisa.Albrisa")},
                  {QStringLiteral("x-albrisa-alarm-id"), QString::fromStdString(alarm.id)}},
    };
}

} // namespace

AlertPresenter::AlertPresenter(NotificationClient& notifications, AlarmSoundPlayer& player,
                               const SoundLibrary& sounds, QObject* parent)
    : QObject(parent), notifications_(notifications), player_(player), sounds_(sounds) {
    connect(&notifications_, &NotificationClient::actionInvoked, this, &AlertPresenter::onAction);
    connect(&notifications_, &NotificationClient::closed, this,
            [this](uint notification, uint) { onClosed(notification); });
}

void AlertPresenter::present(const ServiceAlarm& alarm) {
    const QString id = QString::fromStdString(alarm.id);
    // An alarm that is already shown is taken down first, so its id never has two entries and its
    // ring becomes the newest.
    withdraw(id);
    const unsigned serial = ++serial_;
    // Entered before notify(), so the answer finds the entry however soon it comes.
    shown_[id] = Shown{.notification = std::nullopt, .serial = serial};
    ringing_.push_back(alarm);
    playNewest();
    // The answer may come after this object is destroyed; the pointer is then null and the
    // callback does nothing.
    QPointer<AlertPresenter> self(this);
    notifications_.notify(alertFor(alarm), [self, id, serial](std::optional<uint> notification) {
        if (!self || !notification) {
            return;
        }
        const auto at = self->shown_.find(id);
        // If an alarm is presented with serial 1, withdrawn and presented with serial 2, the
        // answer to the first call finds serial 2 and closes its own notification, not the newer
        // one.
        if (at == self->shown_.end() || at->second.serial != serial) {
            // Withdrawn (or shown again) before the server answered.
            self->notifications_.close(*notification);
            return;
        }
        at->second.notification = notification;
    });
}

void AlertPresenter::withdraw(const QString& id) {
    const auto at = shown_.find(id);
    if (at == shown_.end()) {
        return;
    }
    // Copied out because erasing the entry invalidates the iterator. With the entry gone before
    // close(), the resulting closed signal matches no alarm and dismissed() is not emitted.
    const std::optional<uint> notification = at->second.notification;
    shown_.erase(at);
    std::erase_if(ringing_,
                  [&](const ServiceAlarm& alarm) { return alarm.id == id.toStdString(); });
    playNewest();
    if (notification) {
        notifications_.close(*notification);
    }
}

std::optional<QString> AlertPresenter::alarmOf(uint notification) const {
    for (const auto& [id, shown] : shown_) {
        // An alarm still waiting for its number holds an empty optional, which equals no number.
        if (shown.notification == notification) {
            return id;
        }
    }
    return std::nullopt;
}

void AlertPresenter::onAction(uint notification, const QString& key) {
    const auto id = alarmOf(notification);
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
    const auto id = alarmOf(notification);
    if (!id) {
        return;
    }
    // Already gone from the screen: nothing to close.
    shown_[*id].notification = std::nullopt;
    // The alarm stays in shown_ and ringing_, so its sound goes on until withdraw() is called.
    emit dismissed(*id);
}

void AlertPresenter::playNewest() {
    // The newest alarm's own sound comes first, then the library's first sound. If neither has a
    // file, or nothing rings, the file stays empty and playback stops.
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

} // namespace albrisa
