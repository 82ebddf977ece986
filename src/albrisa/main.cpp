// albrisa: builds the app's parts, claims the app's bus name and runs; a second start hands its
// request to the instance that runs.
#include "albrisa/app_actions.h"
#include "albrisa/app_lifetime.h"
#include "albrisa/app_options.h"
#include "albrisa/termination_signals.h"
#include "controller/alarm_controller.h"

#include "backends/alarm_service_backend.h"
#include "backends/dbus_notification_center.h"
#include "backends/notification_alarm_backend.h"
#include "bus/alarm_service_types.h"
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

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <expected>
#include <memory>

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
std::expected<unsigned, QString> platformVersion(const QDBusConnection& bus,
                                                 const QString& interface) {
    const QDBusReply<QDBusVariant> reply =
        bus.call(servicePropertyCall(interface, QStringLiteral("PlatformVersion")));
    if (!reply.isValid()) {
        return std::unexpected(reply.error().message());
    }
    bool ok = false;
    const unsigned version = reply.value().variant().toUInt(&ok);
    if (!ok) {
        return std::unexpected(QStringLiteral("it reported no platform version"));
    }
    return version;
}

// The service's platform version, from its alarm manager or, where the service offers only
// notifications, from its notification centre.
std::expected<unsigned, QString> alarmServiceVersion(const QDBusConnection& bus) {
    const auto version = platformVersion(bus, QStringLiteral("app.albrisa.AlarmManager1"));
    if (version) {
        return version;
    }
    const auto notificationsVersion =
        platformVersion(bus, QStringLiteral("app.albrisa.NotificationCenter1"));
    return notificationsVersion ? notificationsVersion : version;
}

// Hands the command line's request to the instance that owns the app's name.
int forward(const QDBusConnection& bus, const AppOptions& options) {
    if (options.background && !options.action) {
        return 0; // nothing to hand over
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        app_bus::name, app_bus::objectPath, app_bus::interface,
        options.action ? QStringLiteral("ActivateAction") : QStringLiteral("Activate"));
    if (options.action) {
        call << appActionName(*options.action)
             << (options.alarmId.isEmpty() ? QVariantList{} : QVariantList{options.alarmId});
    }
    call << QVariantMap{};
    const QDBusMessage reply = bus.call(call, QDBus::Block, forwardTimeout);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        return fail(QStringLiteral("the running Albrisa did not take the request: ") +
                    reply.errorMessage());
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    // Read before the display is reached, so a bad command line needs none.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const auto options = parseAppOptions(arguments);
    if (!options) {
        std::fprintf(stderr, "albrisa: %s\n", qPrintable(options.error()));
        return 2;
    }
    // A QApplication: Qt Charts draws through the Graphics View framework.
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(app_bus::name);
    QCoreApplication::setApplicationName(QStringLiteral("albrisa"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ALBRISA_VERSION));

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return fail(QStringLiteral("cannot reach the session bus: ") + bus.lastError().message());
    }
    if (bus.interface()->isServiceRegistered(app_bus::name)) {
        return forward(bus, *options);
    }

    const auto version = alarmServiceVersion(bus);
    if (!version) {
        return fail(QStringLiteral("cannot reach the alarm service: ") + version.error());
    }
    const auto storePath = options->storePath ? options->storePath : defaultStorePath();
    if (!storePath) {
        return fail(QStringLiteral("cannot tell where to keep the data: no home folder"));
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
    AppWindow window(root, &home, &info, &stats, clock, bus);
    AppActions actions(controller);
    if (notificationBackend) {
        notificationBackend->setResponder([&controller] { return controller.stopAction(); },
                                          [&controller] { controller.openChallengeAction(); });
        QObject::connect(&actions, &AppActions::notificationResponded, notificationBackend,
                         &NotificationAlarmBackend::startResponse);
    }
    AppLifetime lifetime(controller, actions);
    lifetime.setWindowShower([&window] { window.showAndRaise(); });
    QObject::connect(&lifetime, &AppLifetime::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Closing the window or ending the session lets queued work run and saves before quitting.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &lifetime,
                     &AppLifetime::requestExit);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &lifetime,
                     &AppLifetime::requestExit);

    if (!actions.publish(bus)) {
        return fail(QStringLiteral("cannot serve ") + app_bus::objectPath);
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed =
        bus.interface()->registerService(app_bus::name, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!claimed.isValid()) {
        return fail(QStringLiteral("cannot claim ") + app_bus::name + QStringLiteral(": ") +
                    claimed.error().message());
    }
    if (claimed.value() != QDBusConnectionInterface::ServiceRegistered) {
        // Another instance started at the same moment.
        return forward(bus, *options);
    }

    if (options->background) {
        lifetime.startInBackground();
    } else {
        lifetime.enterFront();
    }
    if (options->action) {
        actions.run(*options->action);
    }
    return QCoreApplication::exec();
}
