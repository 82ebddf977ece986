// albrisa: builds the app's parts, claims the app's bus name and runs; a second start hands its
// request to the instance that runs.
#include "albrisa/app_actions.h"
#include "albrisa/app_lifetime.h"
#include "albrisa/app_options.h"
#include "albrisa/window_decorations.h"
#include "controller/alarm_controller.h"
#include "platform/termination_signals.h"

#include "backends/alarm_service_backend.h"
#include "backends/dbus_notification_center.h"
#include "backends/notification_alarm_backend.h"
#include "bus/alarm_service_types.h"
#include "bus/bus_daemon.h"
#include "platform/resource_directory.h"
#include "platform/secure_random.h"
#include "platform/sqlite_key_value_store.h"
#include "platform/store_location.h"
#include "platform/system_clock.h"
#include "player/alarm_audio_player.h"
#include "screens/build_name.h"
#include "screens/home_info_model.h"
#include "screens/home_screen_model.h"
#include "screens/root_screen_model.h"
#include "screens/signature_expiry.h"
#include "screens/stats_screen_model.h"
#include "sound/sound_library.h"
#include "ui/app_window.h"
#include "ui/start_warm_up.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoroDBusPendingReply>
#include <QCoroSignal>
#include <QCoroTask>

#include <cstdio>
#include <expected>
#include <memory>
#include <thread>

Q_IMPORT_QML_PLUGIN(AlbrisaPlugin)

using namespace albrisa;

namespace {

// The alarm service on this platform version or later offers the alarm framework.
constexpr unsigned alarmFrameworkVersion = 26;
// A forwarded action is answered once it has run.
constexpr int forwardTimeout = 60000; // milliseconds

int fail(const QString& message) {
    std::fprintf(stderr, "albrisa: %s\n", qPrintable(message));
    return 1;
}

std::filesystem::path defaultSoundDirectory() {
    const auto resources = findResourceDirectory();
    return resources ? soundDirectory(*resources) : std::filesystem::path();
}

// One interface's PlatformVersion property; the call starts the service by bus activation when
// needed.
QCoro::Task<std::expected<unsigned, QString>> platformVersion(QDBusConnection bus,
                                                              QString interface) {
    QDBusPendingReply<QDBusVariant> reply =
        bus.asyncCall(servicePropertyCall(interface, QStringLiteral("PlatformVersion")));
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(reply.error().message());
    }
    bool ok = false;
    const unsigned version = reply.value().variant().toUInt(&ok);
    if (!ok) {
        co_return std::unexpected(QStringLiteral("it reported no platform version"));
    }
    co_return version;
}

// The service's platform version, from its alarm manager or, where the service offers only
// notifications, from its notification centre.
QCoro::Task<std::expected<unsigned, QString>> alarmServiceVersion(QDBusConnection bus) {
    const QString manager = QStringLiteral("app.albrisa.AlarmManager1");
    const auto version = co_await platformVersion(bus, manager);
    if (version) {
        co_return version;
    }
    const QString centre = QStringLiteral("app.albrisa.NotificationCenter1");
    const auto notificationsVersion = co_await platformVersion(bus, centre);
    co_return notificationsVersion ? notificationsVersion : version;
}

// Hands the command line's request to the instance that owns the app's name.
QCoro::Task<int> forward(QDBusConnection bus, const AppOptions& options) {
    if (options.background && !options.action) {
        co_return 0; // nothing to hand over
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        app_bus::name, app_bus::objectPath, app_bus::interface,
        options.action ? QStringLiteral("ActivateAction") : QStringLiteral("Activate"));
    if (options.action) {
        call << appActionName(*options.action)
             << (options.alarmId.isEmpty() ? QVariantList{} : QVariantList{options.alarmId});
    }
    call << QVariantMap{};
    QDBusPendingReply<> reply = bus.asyncCall(call, forwardTimeout);
    co_await reply;
    if (reply.isError()) {
        co_return fail(QStringLiteral("the running Albrisa did not take the request: ") +
                       reply.error().message());
    }
    co_return 0;
}

// Qt 6.4's Wayland text-input context reads the seat without checking there is one (fixed in
// Qt 6.5, QTBUG-114671): on a compositor that offers text-input but has no input device, the
// first text laid out crashes. The app takes no typed text (its keypad fills the answer), so
// unless an input method is asked for it uses Qt's compose context, as where no text-input is.
void avoidWaylandTextInput() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (qEnvironmentVariableIsEmpty("QT_IM_MODULE") &&
        (platform.isEmpty() || platform.contains("wayland"))) {
        qputenv("QT_IM_MODULE", "compose");
    }
}

// Builds the app, claims its name and runs until its lifetime ends; the exit code.
QCoro::Task<int> runApp(QGuiApplication& app, const AppOptions& options) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        co_return fail(QStringLiteral("cannot reach the session bus: ") +
                       bus.lastError().message());
    }
    const auto running = co_await nameHasOwner(bus, app_bus::name);
    if (!running) {
        co_return fail(QStringLiteral("cannot ask the session bus: ") + running.error());
    }
    if (*running) {
        co_return co_await forward(bus, options);
    }
    // Settled while the service answers, before any window is made.
    QCoro::Task<> decorations = chooseWindowDecorations();

    const auto version = co_await alarmServiceVersion(bus);
    if (!version) {
        co_return fail(QStringLiteral("cannot reach the alarm service: ") + version.error());
    }
    const auto storePath = options.storePath ? options.storePath : defaultStorePath();
    if (!storePath) {
        co_return fail(QStringLiteral("cannot tell where to keep the data: no home folder"));
    }

    SqliteKeyValueStore store(*storePath);
    SystemClock clock;
    const SoundLibrary sounds = SoundLibrary::load(defaultSoundDirectory());
    // The alarm framework where the service offers it, else scheduled notifications.
    std::unique_ptr<DBusNotificationCenter> notificationCenter;
    NotificationAlarmBackend* notificationBackend = nullptr;
    std::unique_ptr<AlarmBackend> backend;
    if (*version >= alarmFrameworkVersion) {
        backend = std::make_unique<AlarmServiceBackend>(bus, clock);
    } else {
        notificationCenter = std::make_unique<DBusNotificationCenter>(bus);
        auto notifications =
            std::make_unique<NotificationAlarmBackend>(*notificationCenter, store, clock);
        notificationBackend = notifications.get();
        backend = std::move(notifications);
    }
    AlarmController controller(*backend, store, clock, sounds);
    AlarmAudioPlayer player(sounds, clock);
    RootScreenModel root(controller, player, clock, secureRandom64);
    HomeScreenModel home(controller, player, clock, [&backend] { backend->openSettings(); });
    HomeInfoModel info(controller, clock, *version, readSignatureExpiry(findResourceDirectory()),
                       buildName());
    StatsScreenModel stats(controller, clock, store);
    AppWindow window({&root, &home, &info, &stats}, clock, bus);
    AppActions actions(controller);
    if (notificationBackend) {
        notificationBackend->setResponder([&controller] { return controller.stopAction(); },
                                          [&controller] { controller.openChallengeAction(); });
        QObject::connect(&actions, &AppActions::notificationResponded, notificationBackend,
                         &NotificationAlarmBackend::startResponse);
    }
    AppLifetime lifetime(controller, actions);
    lifetime.setWindowShower(
        [&window](const QString& activationToken) { window.showAndRaise(activationToken); });
    // Closing the window or ending the session lets queued work run and saves before quitting.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &lifetime,
                     &AppLifetime::requestExit);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &lifetime,
                     &AppLifetime::requestExit);

    if (!actions.publish(bus)) {
        co_return fail(QStringLiteral("cannot serve ") + app_bus::objectPath);
    }
    const auto claimed = co_await requestName(bus, app_bus::name);
    if (!claimed) {
        co_return fail(QStringLiteral("cannot claim ") + app_bus::name + QStringLiteral(": ") +
                       claimed.error());
    }
    if (!*claimed) {
        // Another instance started at the same moment.
        co_return co_await forward(bus, options);
    }

    co_await decorations;
    if (options.background) {
        lifetime.startInBackground();
    } else {
        lifetime.enterFront();
    }
    if (options.action) {
        actions.run(*options.action);
    }
    co_await qCoro(&lifetime, &AppLifetime::finished);
    co_return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Read before the display is reached, so a bad command line needs none.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const auto options = parseAppOptions(arguments, QStringLiteral(ALBRISA_VERSION));
    if (!options) {
        std::fputs(qPrintable(options.error()), stderr);
        return 2;
    }
    if (!options->answer.isEmpty()) {
        std::fputs(qPrintable(options->answer), stdout);
        return 0;
    }
    // The calendar data load on the second core while the window is built.
    const std::jthread warmUp = warmUpCalendar();
    avoidWaylandTextInput();
    QGuiApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(app_bus::name);
    QCoreApplication::setApplicationName(QStringLiteral("albrisa"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ALBRISA_VERSION));

    // Nothing on this thread waits for another process: the start runs as a coroutine on the
    // event loop, which ends with its exit code.
    const auto run = [&app, &options]() -> QCoro::Task<> {
        const int code = co_await runApp(app, *options);
        QMetaObject::invokeMethod(
            &app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    };
    const QCoro::Task<> running = run();
    return QCoreApplication::exec();
}
