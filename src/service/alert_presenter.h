#pragma once

#include "service_alarm.h"
#include "sound/sound_library.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace albrisa {

class AlarmSoundPlayer;
class NotificationClient;

// Presents ringing alarms: one critical, resident notification each with the buttons "Detener"
// and "Resolver reto", and the sound of the newest ring. Reports what the user did with them.
class AlertPresenter : public QObject {
    Q_OBJECT
public:
    AlertPresenter(NotificationClient& notifications, AlarmSoundPlayer& player,
                   const SoundLibrary& sounds, QObject* parent = nullptr);

public slots:
    void present(const albrisa::ServiceAlarm& alarm);
    void withdraw(const QString& id);

signals:
    // "Detener" was pressed.
    void stopPressed(const QString& id);
    // "Resolver reto" was pressed.
    void challengePressed(const QString& id);
    // The user closed the notification.
    void dismissed(const QString& id);

private:
    struct Shown {
        std::optional<uint> notification; // absent until the server answers
        unsigned serial = 0;              // which present() showed it
    };

    void onAction(uint notification, const QString& key);
    void onClosed(uint notification);
    std::optional<QString> alarmOf(uint notification) const;
    void playNewest();

    NotificationClient& notifications_;
    AlarmSoundPlayer& player_;
    const SoundLibrary& sounds_;
    std::map<QString, Shown> shown_;
    std::vector<ServiceAlarm> ringing_; // oldest first
    unsigned serial_ = 0;
    std::optional<std::filesystem::path> playing_;
};

} // namespace albrisa
