// albrisa-alarmd: builds the alarm service's parts and puts them on the session bus.
#include "alarm_manager_adaptor.h"
#include "alarmd/alarms/alarm_database.h"
#include "alarmd/alarms/alarm_manager.h"
#include "alarmd/alarms/alarm_scheduler.h"
#include "alarmd/alarms/alert_presenter.h"
#include "alarmd/alarms/missed_alarm_notice.h"
#include "alarmd/bus_loss.h"
#include "alarmd/desktop/alarm_sound_player.h"
#include "alarmd/desktop/app_action_caller.h"
#include "alarmd/desktop/leftover_notifications.h"
#include "alarmd/desktop/notification_client.h"
#include "alarmd/desktop/permission_prompt.h"
#include "alarmd/desktop/pulse_alarm_sound_player.h"
#include "alarmd/notifications/notification_center_adaptor.h"
#include "alarmd/notifications/notification_presenter.h"
#include "alarmd/notifications/notification_scheduler.h"
#include "alarmd/notifications/notification_store.h"
#include "alarmd/service_options.h"
#include "alarmd/service_texts.h"
#include "alarmd/store/authorization_state.h"
#include "alarmd/store/data_file.h"
#include "alarmd/system_settings.h"
#include "alarmd/wakeups/service_clock.h"
#include "alarmd/wakeups/sleep_inhibitor.h"
#include "alarmd/wakeups/wake_ups.h"
#include "alarmd/wakeups/wall_clock_timer.h"
#include "bus/alarm_service_types.h"
#include "platform/cached_system_calendar.h"
#include "platform/resource_directory.h"
#include "platform/termination_signals.h"
#include "sound/sound_library.h"
#include "system_settings_adaptor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDateTime>

#include <cstdio>
#include <memory>
#include <optional>

using namespace albrisa;
using namespace albrisa::alarmd;

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "albrisa-alarmd: %s\n", message.c_str());
    return 1;
}

// The read's failure; empty when it read.
template <typename Read> std::string readFailure(const Read& read) {
    return read ? std::string() : read.error();
}

// The two halves' stores, in the one data file.
struct ServiceStores {
    std::unique_ptr<AlarmDatabase> alarms;
    std::unique_ptr<NotificationStore> requests;
};

// Opens the data file for both halves (read-only with the cause when it cannot be written; a
// damaged file is kept aside and the service starts empty), or says why it cannot.
std::expected<ServiceStores, std::string> openStores(const std::filesystem::path& path) {
    ServiceStores stores;
    const auto opened = openDataFile(
        path, QDateTime::currentDateTimeUtc(),
        [&](const std::optional<std::string>& readOnly) -> std::expected<void, std::string> {
            auto alarms =
                readOnly ? AlarmDatabase::openReadOnly(path, *readOnly) : AlarmDatabase::open(path);
            if (!alarms) {
                return std::unexpected(alarms.error());
            }
            auto requests = readOnly ? NotificationStore::openReadOnly(path, *readOnly)
                                     : NotificationStore::open(path);
            if (!requests) {
                return std::unexpected(requests.error());
            }
            // A file that opens may still hold tables the service cannot read.
            for (const std::string& failure :
                 {readFailure((*alarms)->alarms()), readFailure((*requests)->requests()),
                  readFailure((*requests)->delivered()), readFailure((*requests)->categories())}) {
                if (!failure.empty()) {
                    return std::unexpected(failure);
                }
            }
            stores.alarms = std::move(*alarms);
            stores.requests = std::move(*requests);
            return {};
        });
    if (!opened) {
        return std::unexpected(opened.error());
    }
    return stores;
}

std::filesystem::path defaultSoundDirectory() {
    const auto resources = findResourceDirectory();
    return resources ? soundDirectory(*resources) : std::filesystem::path();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("albrisa-alarmd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ALBRISA_VERSION));
    const auto options = parseServiceOptions(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "albrisa-alarmd: %s\n", options.error().c_str());
        return 2;
    }
    registerAlarmServiceTypes();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return fail("cannot reach the session bus: " + bus.lastError().message().toStdString());
    }
    const std::string taken = "another alarm service already runs on this session bus (" +
                              alarm_service::busName.toStdString() + " is taken)";
    if (bus.interface()->isServiceRegistered(alarm_service::busName)) {
        return fail(taken);
    }

    const auto databasePath = options->dataDirectory / "alarms.sqlite";
    auto stores = openStores(databasePath);
    if (!stores) {
        return fail("cannot open " + databasePath.string() + ": " + stores.error());
    }
    AlarmDatabase* database = stores->alarms.get();
    NotificationStore* notificationStore = stores->requests.get();
    const SoundLibrary sounds =
        SoundLibrary::load(options->soundDirectory.value_or(defaultSoundDirectory()));
    SilentSoundPlayer silent;
    // Rings and notification sounds on streams of their own: a chime does not end a ring.
    std::optional<PulseAlarmSoundPlayer> speaker;
    std::optional<PulseAlarmSoundPlayer> chimeSpeaker;
    if (options->sound) {
        speaker.emplace();
        chimeSpeaker.emplace();
    }
    AlarmSoundPlayer& player = speaker ? static_cast<AlarmSoundPlayer&>(*speaker) : silent;
    AlarmSoundPlayer& chime = chimeSpeaker ? static_cast<AlarmSoundPlayer&>(*chimeSpeaker) : silent;

    // Made once, not on every ring: a ring waits for no zone lookup.
    CachedSystemCalendar calendar;
    const auto systemCalendar = [&calendar] { return calendar.calendar(); };
    const WallClock clock;
    WallClockTimer timer;
    AlarmScheduler scheduler(*database, clock, timer, systemCalendar);
    QObject::connect(&calendar, &CachedSystemCalendar::zoneChanged, &scheduler,
                     &AlarmScheduler::recompute);
    AuthorizationState authorization(*database, alarmAuthorizationValues());
    WallClockTimer notificationTimer;
    NotificationScheduler notificationScheduler(*notificationStore, clock, notificationTimer,
                                                systemCalendar);
    QObject::connect(&calendar, &CachedSystemCalendar::zoneChanged, &notificationScheduler,
                     &NotificationScheduler::recompute);
    AuthorizationState notificationAuthorization(*notificationStore,
                                                 notificationAuthorizationValues());
    // Both halves' next instants wake the machine from suspend; a resume or a wake-up looks at
    // them again at once.
    WakeUps wakeUps(bus, alarm_service::busName, clock);
    wakeUps.follow(timer);
    wakeUps.follow(notificationTimer);
    SleepInhibitor sleepInhibitor(QDBusConnection::systemBus(), wakeUps);
    QObject::connect(&wakeUps, &WakeUps::woken, &scheduler, &AlarmScheduler::recompute);
    QObject::connect(&wakeUps, &WakeUps::woken, &notificationScheduler,
                     &NotificationScheduler::recompute);
    QObject::connect(&sleepInhibitor, &SleepInhibitor::resumed, &scheduler,
                     &AlarmScheduler::recompute);
    QObject::connect(&sleepInhibitor, &SleepInhibitor::resumed, &notificationScheduler,
                     &NotificationScheduler::recompute);

    NotificationClient notifications(bus);
    LeftoverNotifications leftovers(notifications, *database);
    leftovers.start();
    AlertPresenter presenter(notifications, player, sounds);
    PermissionPrompt prompt(notifications,
                            PermissionPrompt::Wording{text(service_texts::permissionQuestion),
                                                      text(service_texts::permissionBody)});
    PermissionPrompt notificationPrompt(
        notifications,
        PermissionPrompt::Wording{text(service_texts::notificationPermissionQuestion),
                                  text(service_texts::notificationPermissionBody)});
    const AppActionCaller actions(bus);
    NotificationPresenter notificationPresenter(notifications, chime, sounds, actions);
    QObject::connect(&notificationScheduler, &NotificationScheduler::delivering,
                     &notificationPresenter, [&](const NotificationRequest& request, double) {
                         notificationPresenter.present(
                             request, notificationScheduler.category(request.content.category));
                     });

    QObject::connect(&scheduler, &AlarmScheduler::ringEnded, &presenter, &AlertPresenter::withdraw);
    QObject::connect(&presenter, &AlertPresenter::stopPressed, &scheduler, [&](const QString& id) {
        (void)scheduler.stop(id.toStdString());
        actions.stopAlarm(id);
    });
    QObject::connect(&presenter, &AlertPresenter::challengePressed, &scheduler,
                     [&](const QString& id) { actions.openChallenge(id); });
    QObject::connect(&presenter, &AlertPresenter::dismissed, &scheduler,
                     [&](const QString& id) { (void)scheduler.stop(id.toStdString()); });
    scheduler.followAuthorization(authorization);
    notificationScheduler.followAuthorization(notificationAuthorization);

    AlarmManager manager(scheduler, authorization, prompt, sounds,
                         AlarmManager::Limits{.platformVersion = options->platformVersion,
                                              .maximumAlarms = options->maximumAlarms});
    // Connected after the manager: the bus hears of a ring before the sound and the notification
    // start, so the app shows its challenge as soon as it can.
    QObject::connect(&scheduler, &AlarmScheduler::alertStarted, &presenter,
                     &AlertPresenter::present);
    MissedAlarmNotice missedNotice(notifications, systemCalendar);
    QObject::connect(&scheduler, &AlarmScheduler::missed, &missedNotice, &MissedAlarmNotice::tell);
    QObject::connect(&scheduler, &AlarmScheduler::ringingChanged, &sleepInhibitor,
                     &SleepInhibitor::keepAwake);
    // The object at the service's path: the alarm manager with both interfaces, or a bare object
    // with the notification centre alone.
    QObject notificationsOnlyObject;
    QObject* serviceObject = &notificationsOnlyObject;
    if (!options->notificationsOnly) {
        new AlarmManagerAdaptor(&manager);
        serviceObject = &manager;
    }
    new NotificationCenterAdaptor(
        serviceObject, bus,
        NotificationCenterAdaptor::Parts{.scheduler = notificationScheduler,
                                         .authorization = notificationAuthorization,
                                         .prompt = notificationPrompt,
                                         .presenter = notificationPresenter,
                                         .sounds = sounds},
        options->platformVersion);
    SystemSettings settings(authorization, notificationAuthorization, wakeUps,
                            [&scheduler] { return scheduler.lastMissed(); });
    new SystemSettingsAdaptor(&settings);
    if (!bus.registerObject(alarm_service::objectPath, serviceObject) ||
        !bus.registerObject(alarm_service::settingsPath, &settings)) {
        return fail("cannot register the service's objects");
    }
    if (!bus.registerService(alarm_service::busName)) {
        return fail(taken);
    }
    // Without the alarm framework nothing rings what an earlier full run stored; it stays in the
    // file for the next one.
    if (options->notificationsOnly) {
        if (const auto stored = database->alarms(); stored && !stored->empty()) {
            qWarning("albrisa-alarmd: notifications only: %zu stored alarms are kept and do not "
                     "ring",
                     stored->size());
        }
    } else if (auto started = scheduler.start(); !started) {
        return fail("cannot read the alarms: " + started.error());
    }
    if (auto started = notificationScheduler.start(); !started) {
        return fail("cannot read the notification requests: " + started.error());
    }
    sleepInhibitor.start();
    // The session's end quits the loop, so the parts' destructors run: the scheduler writes
    // what it still owes.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &QCoreApplication::quit);
    // Once its bus is gone no one can reach the service: it ends with a failure, for its
    // manager to start it again on the next bus.
    BusLoss busLoss(bus);
    QObject::connect(&busLoss, &BusLoss::lost, &app, [] {
        qWarning("albrisa-alarmd: the session bus went away; exiting");
        QCoreApplication::exit(1);
    });
    return QCoreApplication::exec();
}
