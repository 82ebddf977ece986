#pragma once

#include "alarmd/alarm_sound_player.h"
#include "alarmd/alarms/alarm_database.h"
#include "alarmd/alarms/alarm_scheduler.h"
#include "alarmd/alarms/alert_presenter.h"
#include "alarmd/alarms/missed_alarm_notice.h"
#include "alarmd/leftover_notifications.h"
#include "alarmd/notification_client.h"
#include "simulation/virtual_service_time.h"
#include "sound/sound_library.h"

#include <QDBusConnection>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace albrisa::test {

// One run of the alarm service's alarm half, as albrisa-alarmd wires it, on a virtual clock: its
// store on disk (opened as the process opens it, read-only on a full disk), the scheduler, the
// alert and the missed-alarm notice through a notification server on a bus. Gone with the object,
// as a process that is killed: nothing it still owed the disk is written (the simulation fills
// the disk before it goes).
class SimulatedService {
public:
    struct Events {
        std::function<void(const alarmd::ServiceAlarm&)> ringStarted;
        std::function<void(const alarmd::ServiceAlarm&)> missed;
        std::function<void(const QString& id)> stopPressed;
        std::function<void(const QString& id)> challengePressed;
    };

    SimulatedService(const std::filesystem::path& store, QDBusConnection bus,
                     const VirtualServiceClock& clock,
                     alarmd::AlarmScheduler::CalendarSource calendar, const SoundLibrary& sounds,
                     Events events);
    ~SimulatedService();

    // Reads the store and brings the alarms up to now; false when the store could not be read.
    bool start();

    alarmd::AlarmScheduler& scheduler() { return *scheduler_; }
    VirtualInstantTimer& timer() { return timer_; }

private:
    VirtualInstantTimer timer_;
    alarmd::SilentSoundPlayer player_;
    std::unique_ptr<alarmd::AlarmDatabase> database_;
    std::unique_ptr<alarmd::NotificationClient> notifications_;
    std::unique_ptr<alarmd::AlarmScheduler> scheduler_;
    std::unique_ptr<alarmd::AlertPresenter> presenter_;
    std::unique_ptr<alarmd::MissedAlarmNotice> missedNotice_;
    std::unique_ptr<alarmd::LeftoverNotifications> leftovers_;
    bool opened_ = false;
};

} // namespace albrisa::test
