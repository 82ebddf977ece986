#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "alarmd/shown_notifications.h"
#include "sound/sound_library.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace albrisa::alarmd {

class AlarmSoundPlayer;

// Presents ringing alarms: one critical, resident notification each with the buttons "Detener"
// and "Resolver reto" (a click on it opens the challenge too), and the sound of the newest ring.
// Reports what the user did with them. A ring ends only by the user: "Detener", or a close by the
// user that follows no action on that notification. Any other close (expired, closed by someone
// else, a close after an action) and a new notification server show the alarm again.
class AlertPresenter : public QObject {
    Q_OBJECT
public:
    AlertPresenter(NotificationClient& notifications, AlarmSoundPlayer& player,
                   const SoundLibrary& sounds, QObject* parent = nullptr);

public slots:
    void present(const albrisa::alarmd::ServiceAlarm& alarm);
    void withdraw(const QString& id);

signals:
    // "Detener" was pressed.
    void stopPressed(const QString& id);
    // "Resolver reto" was pressed, or the notification clicked.
    void challengePressed(const QString& id);
    // The user closed the notification without acting on it.
    void dismissed(const QString& id);

private:
    struct Shown {
        bool acted = false; // the user pressed an action: a following close is the server's
    };

    void onAction(uint notification, const QString& key);
    void onClosed(uint notification, uint reason);
    // Shows `id`'s alert again a moment later, unless its ring has ended by then.
    void showAgainSoon(const QString& id);
    void showAgain(const QString& id);
    const ServiceAlarm* ringingAlarm(const QString& id) const;
    void playNewest();

    AlarmSoundPlayer& player_;
    const SoundLibrary& sounds_;
    ShownNotifications<Shown> shown_;
    std::vector<ServiceAlarm> ringing_; // oldest first
    std::optional<std::filesystem::path> playing_;
};

} // namespace albrisa::alarmd
