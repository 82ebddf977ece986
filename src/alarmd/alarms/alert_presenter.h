#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "alarmd/desktop/shown_notifications.h"
#include "sound/sound_library.h"

#include <QObject>
#include <QString>

#include <QStringList>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace albrisa::alarmd {

class AlarmSoundPlayer;

// Presents ringing alarms as alerts: one critical, resident notification for each alert, with the
// buttons "Detener" and "Resolver reto" (a click on it opens the challenge too), and the sound of
// the newest alert. An alert holds the alarms that fell due together and is named by the first of
// them (its leader); its buttons act for every alarm it still holds, and it stays while one rings.
// Reports what the user did with them. A ring ends only by the user: "Detener", or a close by the
// user that follows no action on that notification. Any other close (expired, closed by someone
// else, a close after an action) and a new notification server show the alarm again.
class AlertPresenter : public QObject {
    Q_OBJECT
public:
    AlertPresenter(NotificationClient& notifications, AlarmSoundPlayer& player,
                   const SoundLibrary& sounds, QObject* parent = nullptr);

    // The alarm ids of each alert on show, by its name.
    std::map<QString, QStringList> alerts() const;

public slots:
    // One alert for the alarms, oldest first; an alarm shown in another alert leaves that one.
    void present(const std::vector<albrisa::alarmd::ServiceAlarm>& alarms);
    void withdraw(const QString& id);

signals:
    // "Detener" was pressed: once for each alarm of the alert.
    void stopPressed(const QString& id);
    // "Resolver reto" was pressed, or the notification clicked: for the alert's first alarm,
    // with the server's activation token for the window (empty when it gave none).
    void challengePressed(const QString& id, const QString& activationToken);
    // The user closed the notification without acting on it: once for each alarm of the alert.
    void dismissed(const QString& id);

private:
    struct Shown {
        bool acted = false; // the user pressed an action: a following close is the server's
    };

    struct Alert {
        QString name;                     // its leader's id, which names its notification
        std::vector<ServiceAlarm> alarms; // oldest first
    };

    void onAction(uint notification, const QString& key, const QString& activationToken);
    void onClosed(uint notification, uint reason);
    // Shows the alert again a moment later, unless it has ended by then.
    void showAgainSoon(const QString& name);
    void showAgain(const QString& name);
    Alert* alert(const QString& name);
    // The ids of the alert's alarms, taken before a signal may change the alerts.
    std::vector<QString> idsOf(const QString& name);
    void playNewest();

    AlarmSoundPlayer& player_;
    const SoundLibrary& sounds_;
    ShownNotifications<Shown> shown_;
    std::vector<Alert> alerts_; // oldest first
    std::optional<std::filesystem::path> playing_;
};

} // namespace albrisa::alarmd
