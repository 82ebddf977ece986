/*
 * Puts a delivered request on the desktop and reports the user's response to the app. present()
 * builds the notification, plays its sound and files a Shown record under the request's id; the
 * desktop's signals later arrive with a notification number, which shown_ maps back to that id.
 * onAction() marks the record as answered and onClosed() reads that mark, so one response is not
 * followed by a false dismissal.
 */
#include "alarmd/notifications/notification_presenter.h"

#include "alarmd/desktop/alarm_sound_player.h"
#include "alarmd/desktop/app_action_caller.h"
#include "alarmd/desktop/notification_client.h"
#include "bus/app_bus.h"

namespace albrisa::alarmd {

namespace {

const QString defaultKey = QStringLiteral("default");
constexpr uint dismissedByUser = 2; // NotificationClosed reason

} // namespace

NotificationPresenter::NotificationPresenter(NotificationClient& notifications,
                                             AlarmSoundPlayer& chime, const SoundLibrary& sounds,
                                             const AppActionCaller& actions, QObject* parent)
    : QObject(parent), chime_(chime), sounds_(sounds), actions_(actions), shown_(notifications) {
    connect(&notifications, &NotificationClient::actionInvoked, this,
            &NotificationPresenter::onAction);
    connect(&notifications, &NotificationClient::closed, this, &NotificationPresenter::onClosed);
    // What the old server showed is gone with it; its ids may be the new server's too.
    connect(&notifications, &NotificationClient::serverChanged, this,
            [this] { shown_.forgetAll(); });
}

void NotificationPresenter::present(const NotificationRequest& request,
                                    const NotificationCategory* category) {
    // A repeating or replaced request comes back with the same id, so its earlier notification is
    // closed first.
    withdraw(request.id);
    const NotificationContent& content = request.content;
    // Actions are a flat list of key and label pairs: a category with one action "a" titled "B"
    // gives "default", "", "a", "B". The urgency hint has to be a byte, hence uchar, where 2 is
    // critical and 1 normal.
    Notification notification{
        .summary = content.title,
        .body = content.body,
        .actions = {defaultKey, QString()},
        .hints = {{QStringLiteral("urgency"),
                   QVariant::fromValue(uchar(content.isUrgent() ? 2 : 1))},
                  {QStringLiteral("resident"), false},
                  {QStringLiteral("desktop-entry"), app_bus::name},
                  {QStringLiteral("x-albrisa-notification-id"), request.id}},
    };
    // Taken from the category at this moment, so replacing the categories later does not change
    // what a shown notification accepts.
    Shown shown{.keys = {defaultKey},
                .hearsDismissals = category != nullptr && category->hearsDismissals(),
                .answered = false};
    if (category != nullptr) {
        for (const NotificationAction& action : category->actions) {
            notification.actions << action.id << action.title;
            shown.keys << action.id;
        }
    }
    if (!content.thread.isEmpty()) {
        notification.hints.insert(QStringLiteral("x-albrisa-thread"), content.thread);
    }
    // A passive notification arrives without a sound.
    if (content.interruptionLevel != QStringLiteral("passive")) {
        std::optional<std::filesystem::path> file;
        if (!content.sound.isEmpty()) {
            file = sounds_.location(content.sound.toStdString());
        }
        // Reached when the request names no sound or the library cannot locate it: the library's
        // first sound stands in, and an empty library means silence.
        if (!file && !sounds_.sounds().empty()) {
            file = sounds_.location(sounds_.sounds().front().file);
        }
        if (file) {
            chime_.playOnce(*file);
        }
    }

    shown_.show(request.id, notification, std::move(shown));
}

void NotificationPresenter::withdraw(const QString& id) {
    shown_.withdraw(id);
}

void NotificationPresenter::onAction(uint notification, const QString& key,
                                     const QString& activationToken) {
    const auto id = shown_.idOf(notification);
    if (!id) {
        return;
    }
    // A reference, not a copy, so that the answered mark below stays in the record for onClosed().
    Shown& shown = *shown_.details(*id);
    if (!shown.keys.contains(key)) {
        return;
    }
    shown.answered = true;
    actions_.notificationResponse(*id, key, activationToken);
}

void NotificationPresenter::onClosed(uint notification, uint reason) {
    const auto id = shown_.idOf(notification);
    if (!id) {
        return;
    }
    // Copied because forget() drops the record while its marks are still needed below.
    const Shown shown = *shown_.details(*id);
    // Gone from the screen: nothing left to close.
    shown_.forget(*id);
    // Closing with reason 2 sends "dismiss" only if the category asks for it and no action came
    // before; closing for another reason, such as expiry, sends nothing.
    if (reason == dismissedByUser && shown.hearsDismissals && !shown.answered) {
        actions_.notificationResponse(*id, QStringLiteral("dismiss"));
    }
}

} // namespace albrisa::alarmd
