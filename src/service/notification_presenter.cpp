/*
 * Shows notification requests on the desktop and reports the user's answers to the app. present()
 * records an entry per request id, plays a sound and asks the client to show it; the server's id
 * is filled in when the reply arrives. Later signals carry that server id, which requestOf() maps
 * back to the request. The serial tells a late reply from the current entry, since a request can
 * be withdrawn or presented again in between.
 */
#include "notification_presenter.h"

#include "alarm_sound_player.h"
#include "app_actions.h"
#include "notification_client.h"

#include <QPointer>

namespace albrisa {

namespace {

const QString defaultKey = QStringLiteral("default");
constexpr uint dismissedByUser = 2; // NotificationClosed reason

} // namespace

NotificationPresenter::NotificationPresenter(NotificationClient& notifications,
                                             AlarmSoundPlayer& chime, const SoundLibrary& sounds,
                                             const AppActions& actions, QObject* parent)
    : QObject(parent), notifications_(notifications), chime_(chime), sounds_(sounds),
      actions_(actions) {
    connect(&notifications_, &NotificationClient::actionInvoked, this,
            &NotificationPresenter::onAction);
    connect(&notifications_, &NotificationClient::closed, this, &NotificationPresenter::onClosed);
}

void NotificationPresenter::present(const NotificationRequest& request,
                                    const NotificationCategory* category) {
    // A request has one entry at most, so presenting the same id again first closes its earlier
    // notification.
    withdraw(request.id);
    const NotificationContent& content = request.content;
    Notification notification{
        .summary = content.title,
        .body = content.body,
        .actions = {defaultKey, QString()},
        .hints = {{QStringLiteral("urgency"),
                   QVariant::fromValue(uchar(content.isUrgent() ? 2 : 1))},
                  {QStringLiteral("resident"), false},
                  {QStringLiteral("desktop-entry"), QStringLiteral("app.albrisa.Albrisa")},
                  {QStringLiteral("x-albrisa-notification-id"), request.id}},
    };
    Shown shown{.notification = std::nullopt,
                .serial = ++serial_,
                .keys = {defaultKey},
                .hearsDismissals = category != nullptr && category->hearsDismissals(),
                .answered = false};
    if (category != nullptr) {
        for (const NotificationAction& action : category->actions) {
            // The actions form a flat list of key and label pairs, so both must be appended
            // together. The keys are also remembered for the check in onAction().
            notification.actions << action.id << action.title;
            shown.keys << action.id;
        }
    }
    if (!content.thread.isEmpty()) {
        notification.hints.insert(QStringLiteral("x-albrisa-thread"), content.thread);
    }
    // Copied out first, because the entry is moved into the map on the next line.
    const unsigned serial = shown.serial;
    shown_[request.id] = std::move(shown);

    // A passive notification arrives without a sound.
    if (content.interruptionLevel != QStringLiteral("passive")) {
        std::optional<std::filesystem::path> file;
        if (!content.sound.isEmpty()) {
            file = sounds_.location(content.sound.toStdString());
        }
        // With no sound named, or its file not found, the library's first sound stands in.
        if (!file && !sounds_.sounds().empty()) {
            file = sounds_.location(sounds_.sounds().front().file);
        }
        if (file) {
            chime_.playOnce(*file);
        }
    }

    QPointer<NotificationPresenter> self(this);
    const QString id = request.id;
    notifications_.notify(notification, [self, id, serial](std::optional<uint> shownId) {
        if (!self || !shownId) {
            return;
        }
        const auto at = self->shown_.find(id);
        // For example, a request shown with serial 4 and again with serial 5 before the first
        // reply: that reply finds serial 5, so it closes its own notification and leaves the newer
        // entry alone.
        if (at == self->shown_.end() || at->second.serial != serial) {
            // Withdrawn (or shown again) before the server answered.
            self->notifications_.close(*shownId);
            return;
        }
        at->second.notification = shownId;
    });
}

void NotificationPresenter::withdraw(const QString& id) {
    const auto at = shown_.find(id);
    if (at == shown_.end()) {
        return;
    }
    // Copied because erasing invalidates the iterator. Without an id yet, there is nothing to
    // close here; the pending reply finds the entry gone and closes the notification then.
    const std::optional<uint> notification = at->second.notification;
    shown_.erase(at);
    if (notification) {
        notifications_.close(*notification);
    }
}

std::optional<QString> NotificationPresenter::requestOf(uint notification) const {
    for (const auto& [id, shown] : shown_) {
        // An entry still waiting for its id holds an empty optional, which equals no number.
        if (shown.notification == notification) {
            return id;
        }
    }
    return std::nullopt;
}

void NotificationPresenter::onAction(uint notification, const QString& key) {
    const auto id = requestOf(notification);
    if (!id) {
        return;
    }
    Shown& shown = shown_[*id];
    // Keys that were not offered with this notification are ignored.
    if (!shown.keys.contains(key)) {
        return;
    }
    // Set so that the close that may follow an action is not reported as a dismissal too.
    shown.answered = true;
    actions_.notificationResponse(*id, key);
}

void NotificationPresenter::onClosed(uint notification, uint reason) {
    const auto id = requestOf(notification);
    if (!id) {
        return;
    }
    const Shown shown = shown_[*id];
    // Gone from the screen: nothing left to close.
    shown_.erase(*id);
    if (reason == dismissedByUser && shown.hearsDismissals && !shown.answered) {
        actions_.notificationResponse(*id, QStringLiteral("dismiss"));
    }
}

} // namespace albrisa
