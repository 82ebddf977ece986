#pragma once

#include "alarmd/alarms/alarm_database.h"
#include "alarmd/alarms/alarm_scheduler.h"
#include "alarmd/alarms/alert_presenter.h"
#include "alarmd/alarms/missed_alarm_notice.h"
#include "alarmd/desktop/alarm_sound_player.h"
#include "alarmd/desktop/app_action_caller.h"
#include "alarmd/desktop/leftover_notifications.h"
#include "alarmd/desktop/notification_client.h"
#include "alarmd/notifications/notification_presenter.h"
#include "alarmd/notifications/notification_scheduler.h"
#include "alarmd/notifications/notification_store.h"
#include "simulation/virtual_service_time.h"
#include "sound/sound_library.h"

#include <QDBusConnection>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace albrisa::test {

// One run of one half of the alarm service, as albrisa-alarmd wires it, on a virtual clock: its
// store on disk (opened as the process opens it, read-only on a full disk), and either the alarm
// framework (the scheduler, the alert and the missed-alarm notice) or, as a service started with
// --notifications-only serves it, the notification centre (its scheduler and presenter), both
// through a notification server on a bus. Gone with the object, as a process that is killed:
// nothing it still owed the disk is written (the simulation fills the disk before it goes).
class SimulatedService {
public:
    enum class Flavour { alarms, notifications };

    struct Events {
        std::function<void(const alarmd::ServiceAlarm&)> ringStarted;
        std::function<void(const alarmd::ServiceAlarm&)> missed;
        std::function<void(const QString& id)> challengePressed;
        // A notification request delivered at `at` (seconds since 2001-01-01 UTC).
        std::function<void(const QString& id, double at)> delivered;
    };

    SimulatedService(Flavour flavour, const std::filesystem::path& store, QDBusConnection bus,
                     const VirtualServiceClock& clock,
                     alarmd::AlarmScheduler::CalendarSource calendar, const SoundLibrary& sounds,
                     Events events);
    ~SimulatedService();

    // Reads the store and brings its half up to now; false when the store could not be read.
    bool start();

    Flavour flavour() const { return flavour_; }
    // The alarm framework; only in the alarms flavour.
    alarmd::AlarmScheduler& scheduler() { return *scheduler_; }
    // The notification centre; only in the notifications flavour.
    alarmd::NotificationScheduler& notificationScheduler() { return *notificationScheduler_; }
    // The instant the half's timer is armed for.
    std::optional<Timestamp> armedFor() const { return timer_.instant(); }
    VirtualInstantTimer& timer() { return timer_; }
    // The zone or the clock changed, or the device woke: the half looks at its instants again.
    void recompute();

private:
    void wireAlarms(const Events& events, const SoundLibrary& sounds,
                    const alarmd::AlarmScheduler::CalendarSource& calendar,
                    const VirtualServiceClock& clock);
    void wireNotifications(const Events& events, const SoundLibrary& sounds,
                           const alarmd::AlarmScheduler::CalendarSource& calendar,
                           const VirtualServiceClock& clock, QDBusConnection bus);

    Flavour flavour_;
    VirtualInstantTimer timer_;
    alarmd::SilentSoundPlayer player_;
    std::unique_ptr<alarmd::AlarmDatabase> alarmDatabase_;         // the alarms flavour's store
    std::unique_ptr<alarmd::NotificationStore> notificationStore_; // the notifications flavour's
    std::unique_ptr<alarmd::NotificationClient> notifications_;
    std::unique_ptr<alarmd::AppActionCaller> actions_;
    std::unique_ptr<alarmd::NotificationScheduler> notificationScheduler_;
    std::unique_ptr<alarmd::NotificationPresenter> notificationPresenter_;
    std::unique_ptr<alarmd::AlarmScheduler> scheduler_;
    std::unique_ptr<alarmd::AlertPresenter> presenter_;
    std::unique_ptr<alarmd::MissedAlarmNotice> missedNotice_;
    std::unique_ptr<alarmd::LeftoverNotifications> leftovers_;
    bool opened_ = false;
};

} // namespace albrisa::test
