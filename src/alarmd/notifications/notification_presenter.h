#pragma once

#include "alarmd/desktop/shown_notifications.h"
#include "alarmd/notifications/service_notification.h"
#include "sound/sound_library.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace albrisa::alarmd {

class AlarmSoundPlayer;
class AppActionCaller;

// Shows delivered notification requests on the desktop: one notification each with the
// category's actions (critical urgency when time-sensitive or critical), the sound played once,
// and the user's click, action or dismissal passed to the app as "notification-response".
class NotificationPresenter : public QObject {
    Q_OBJECT
public:
    NotificationPresenter(NotificationClient& notifications, AlarmSoundPlayer& chime,
                          const SoundLibrary& sounds, const AppActionCaller& actions,
                          QObject* parent = nullptr);

    // `category` is the request's registered category, if any.
    void present(const NotificationRequest& request, const NotificationCategory* category);
    // Closes the request's notification, if shown.
    void withdraw(const QString& id);

private:
    struct Shown {
        QStringList keys; // the action keys it offers, "default" first
        bool hearsDismissals = false;
        bool answered = false; // an action was taken: a following close is no dismissal
    };

    void onAction(uint notification, const QString& key, const QString& activationToken);
    void onClosed(uint notification, uint reason);

    AlarmSoundPlayer& chime_;
    const SoundLibrary& sounds_;
    const AppActionCaller& actions_;
    ShownNotifications<Shown> shown_;
};

} // namespace albrisa::alarmd
