/*
 * Builds the alarm side and connects its parts with signals. The scheduler is the centre: its
 * signals drive the alert, the missed-alarm notice, the sleep block and the ring feedback, while
 * button presses on the alert come back to it or go to the shared actions. Construction only wires
 * things up; start() then lets the scheduler read the store, so the first rings find their
 * listeners connected.
 */
#include "alarmd/wiring/alarm_half.h"

#include "alarmd/alarms/alarm_database.h"
#include "alarmd/service_texts.h"
#include "alarmd/wiring/shared_parts.h"

#include <QtDebug>

namespace albrisa::alarmd {

// The scheduler works on this object's own timer, which is declared before it and so is built
// first and destroyed last.
AlarmHalf::AlarmHalf(AlarmDatabase& store, SharedParts& parts, AlarmManager::Limits limits)
    : database(store), scheduler(store, parts.clock, timer, parts.systemCalendar),
      authorization(store, alarmAuthorizationValues()),
      presenter(parts.notifications, parts.player, parts.sounds),
      prompt(parts.notifications, PermissionPrompt::Wording{text(service_texts::permissionQuestion),
                                                            text(service_texts::permissionBody)}),
      missedNotice(parts.notifications, parts.systemCalendar) {
    QObject::connect(&scheduler, &AlarmScheduler::ringEnded, &presenter, &AlertPresenter::withdraw);
    QObject::connect(&presenter, &AlertPresenter::stopPressed, &scheduler,
                     [this, &actions = parts.actions](const QString& id) {
                         (void)scheduler.stop(id.toStdString());
                         // The stop button both ends the ring and passes the id on to the actions;
                         // a mere dismissal, below, only ends the ring.
                         actions.stopAlarm(id);
                     });
    QObject::connect(&presenter, &AlertPresenter::challengePressed, &scheduler,
                     [&actions = parts.actions](const QString& id, const QString& token) {
                         // The ring is not stopped here: opening the challenge only hands over the
                         // id and the token.
                         actions.openChallenge(id, token);
                     });
    QObject::connect(&presenter, &AlertPresenter::dismissed, &scheduler,
                     [this](const QString& id) { (void)scheduler.stop(id.toStdString()); });
    scheduler.followAuthorization(authorization);

    manager.emplace(scheduler, authorization, prompt, parts.sounds, limits);
    // Connected after the manager: the bus hears of a ring before the sound and the notification
    // start, so the app shows its challenge as soon as it can.
    QObject::connect(&scheduler, &AlarmScheduler::alertStarted, &presenter,
                     &AlertPresenter::present);
    QObject::connect(&scheduler, &AlarmScheduler::missed, &missedNotice, &MissedAlarmNotice::tell);
    // The block lock follows the ringing state, so it is asked for when ringing begins and let go
    // when it ends.
    QObject::connect(&scheduler, &AlarmScheduler::ringingChanged, &parts.sleepInhibitor,
                     &SleepInhibitor::keepAwake);
    QObject::connect(&scheduler, &AlarmScheduler::ringingChanged, &parts.ringFeedback,
                     &RingFeedback::ring);
}

std::expected<void, std::string> AlarmHalf::start(bool notificationsOnly) {
    // Without the alarm framework nothing rings what an earlier full run stored; it stays in the
    // file for the next one.
    if (notificationsOnly) {
        // A failed read is passed over here, since this branch only writes a log line; in a full
        // run a failure to start the scheduler is returned to the caller.
        if (const auto stored = database.alarms(); stored && !stored->empty()) {
            qWarning("albrisa-alarmd: notifications only: %zu stored alarms are kept and do not "
                     "ring",
                     stored->size());
        }
    } else if (auto started = scheduler.start(); !started) {
        return std::unexpected("cannot read the alarms: " + started.error());
    }
    return {};
}

} // namespace albrisa::alarmd
