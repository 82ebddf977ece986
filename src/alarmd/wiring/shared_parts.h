#pragma once

#include "alarmd/desktop/alarm_sound_player.h"
#include "alarmd/desktop/app_action_caller.h"
#include "alarmd/desktop/leftover_notifications.h"
#include "alarmd/desktop/notification_client.h"
#include "alarmd/desktop/pulse_alarm_sound_player.h"
#include "alarmd/desktop/ring_feedback.h"
#include "alarmd/wakeups/service_clock.h"
#include "alarmd/wakeups/sleep_inhibitor.h"
#include "alarmd/wakeups/wake_ups.h"
#include "model/calendar.h"
#include "platform/cached_system_calendar.h"
#include "sound/sound_library.h"

#include <QDBusConnection>

#include <functional>
#include <memory>

namespace albrisa::alarmd {

class AlarmHalf;
class NotificationHalf;
class SqliteDatabase;
struct ServiceOptions;

// What both halves of the service stand on: the sounds, their players and the ring's feedback,
// the calendar and the clock, the wake-ups and the sleep lock, the desktop's notification server
// (with what the last run left on it) and the app's actions.
class SharedParts {
public:
    // `settings` keeps the record of this run's notifications on the screen.
    SharedParts(QDBusConnection bus, const ServiceOptions& options, SqliteDatabase& settings);
    SharedParts(const SharedParts&) = delete;
    SharedParts& operator=(const SharedParts&) = delete;

    // Both halves' timers wake the machine; a zone change, a wake-up or a resume makes both look
    // at their instants again, the alarms first.
    void drive(AlarmHalf& alarmHalf, NotificationHalf& notificationHalf);

    const SoundLibrary sounds;
    SilentSoundPlayer silent;
    // Rings and notification sounds on streams of their own: a chime does not end a ring.
    std::unique_ptr<PulseAlarmSoundPlayer> speaker;
    std::unique_ptr<PulseAlarmSoundPlayer> chimeSpeaker;
    AlarmSoundPlayer& player;
    AlarmSoundPlayer& chime;
    // The ring's vibration and light, for as long as it rings.
    RingFeedback ringFeedback;

    // Made once, not on every ring: a ring waits for no zone lookup.
    CachedSystemCalendar calendar;
    const std::function<Calendar()> systemCalendar;
    const WallClock clock;
    WakeUps wakeUps;
    SleepInhibitor sleepInhibitor;

    NotificationClient notifications;
    LeftoverNotifications leftovers;
    const AppActionCaller actions;
};

} // namespace albrisa::alarmd
