/*
 * Creates what both halves use, such as sounds, players, calendar, wake-ups and bus clients, and
 * then connects it to their schedulers. The constructor needs no half; drive() is called once both
 * exist. From then on a zone change, a wake-up or a resume makes both schedulers recompute.
 */
#include "alarmd/wiring/shared_parts.h"

#include "alarmd/service_options.h"
#include "alarmd/wiring/alarm_half.h"
#include "alarmd/wiring/notification_half.h"
#include "bus/alarm_service_types.h"
#include "platform/resource_directory.h"

#include <filesystem>

namespace albrisa::alarmd {

namespace {

// Gives an empty path when no resource directory is found. As an argument of value_or() it is
// worked out even when the options name a directory.
std::filesystem::path defaultSoundDirectory() {
    const auto resources = findResourceDirectory();
    return resources ? soundDirectory(*resources) : std::filesystem::path();
}

// Null when sound is off; the constructor then falls back to the silent player. Alarms and chimes
// each get a speaker of their own.
std::unique_ptr<PulseAlarmSoundPlayer> speakerIf(bool sound) {
    return sound ? std::make_unique<PulseAlarmSoundPlayer>() : nullptr;
}

} // namespace

SharedParts::SharedParts(QDBusConnection bus, const ServiceOptions& options,
                         SqliteDatabase& settings)
    : sounds(SoundLibrary::load(options.soundDirectory.value_or(defaultSoundDirectory()))),
      speaker(speakerIf(options.sound)), chimeSpeaker(speakerIf(options.sound)),
      player(speaker ? static_cast<AlarmSoundPlayer&>(*speaker) : silent),
      chime(chimeSpeaker ? static_cast<AlarmSoundPlayer&>(*chimeSpeaker) : silent),
      ringFeedback(bus), systemCalendar([this] { return calendar.calendar(); }),
      wakeUps(bus, alarm_service::busName, clock),
      sleepInhibitor(QDBusConnection::systemBus(), wakeUps), notifications(bus),
      leftovers(notifications, settings), actions(bus) {
    leftovers.start();
}

// Call this before the halves start: a timer armed before it is followed stays unknown to the
// wake-ups until it is armed again.
void SharedParts::drive(AlarmHalf& alarmHalf, NotificationHalf& notificationHalf) {
    QObject::connect(&calendar, &CachedSystemCalendar::zoneChanged, &alarmHalf.scheduler,
                     &AlarmScheduler::recompute);
    QObject::connect(&calendar, &CachedSystemCalendar::zoneChanged, &notificationHalf.scheduler,
                     &NotificationScheduler::recompute);
    // Both halves' next instants wake the machine from suspend; a resume or a wake-up looks at
    // them again at once.
    wakeUps.follow(alarmHalf.timer);
    wakeUps.follow(notificationHalf.timer);
    QObject::connect(&wakeUps, &WakeUps::woken, &alarmHalf.scheduler, &AlarmScheduler::recompute);
    QObject::connect(&wakeUps, &WakeUps::woken, &notificationHalf.scheduler,
                     &NotificationScheduler::recompute);
    // A resume counts even when no requested wake-up caused it, since instants may have passed
    // while the machine slept.
    QObject::connect(&sleepInhibitor, &SleepInhibitor::resumed, &alarmHalf.scheduler,
                     &AlarmScheduler::recompute);
    QObject::connect(&sleepInhibitor, &SleepInhibitor::resumed, &notificationHalf.scheduler,
                     &NotificationScheduler::recompute);
}

} // namespace albrisa::alarmd
