#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "alarmd/shown_notifications.h"
#include "sound/sound_library.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

namespace albrisa::alarmd {

class AlarmSoundPlayer;

// Presents ringing alarms: one critical, resident notification each with the buttons "Detener"
// and "Resolver reto", and the sound of the newest ring. Reports what the user did with them.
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
    // "Resolver reto" was pressed.
    void challengePressed(const QString& id);
    // The user closed the notification.
    void dismissed(const QString& id);

private:
    void onAction(uint notification, const QString& key);
    void onClosed(uint notification);
    void playNewest();

    AlarmSoundPlayer& player_;
    const SoundLibrary& sounds_;
    ShownNotifications<std::monostate> shown_;
    std::vector<ServiceAlarm> ringing_; // oldest first
    std::optional<std::filesystem::path> playing_;
};

} // namespace albrisa::alarmd
