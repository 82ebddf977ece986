// albrisa-alarmd: builds the alarm service's parts and puts them on the session bus.
#include "alarmd/alarms/alarm_database.h"
#include "alarmd/notifications/notification_store.h"
#include "alarmd/service_end.h"
#include "alarmd/service_options.h"
#include "alarmd/store/data_file.h"
#include "alarmd/wiring/alarm_half.h"
#include "alarmd/wiring/notification_half.h"
#include "alarmd/wiring/service_objects.h"
#include "alarmd/wiring/shared_parts.h"
#include "bus/alarm_service_types.h"
#include "bus/bus_daemon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDateTime>

#include <QCoroSignal>
#include <QCoroTask>

#include <cstdio>
#include <memory>
#include <optional>

using namespace albrisa;
using namespace albrisa::alarmd;

namespace {

// For failures while starting: main() returns the result, so the locals built so far are still
// destroyed.
int fail(const std::string& message) {
    std::fprintf(stderr, "albrisa-alarmd: %s\n", message.c_str());
    return 1;
}

// The read's failure; empty when it read.
template <typename Read> std::string readFailure(const Read& read) {
    // Turns results of different types into plain strings, so that main() can check several reads
    // in one loop.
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

// Builds the service, publishes it and runs until it ends; the exit code. Nothing here waits for
// another process: the questions to the bus are awaited on the event loop.
QCoro::Task<int> runService(const ServiceOptions& options) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        co_return fail("cannot reach the session bus: " + bus.lastError().message().toStdString());
    }
    // Before the data file is opened: it belongs to the instance that runs.
    const auto taken = co_await nameHasOwner(bus, alarm_service::busName);
    if (!taken) {
        co_return fail("cannot ask the session bus: " + taken.error().toStdString());
    }
    if (*taken) {
        co_return fail(nameTakenFailure());
    }

    const auto databasePath = options.dataDirectory / "alarms.sqlite";
    auto stores = openStores(databasePath);
    if (!stores) {
        co_return fail("cannot open " + databasePath.string() + ": " + stores.error());
    }
    SharedParts parts(bus, options, *stores->alarms);
    // Before the alarm half: the alarm manager carries the notification centre's adaptor, which
    // must go before the parts it refers to.
    NotificationHalf notificationHalf(*stores->requests, parts);
    AlarmHalf alarmHalf(*stores->alarms, parts,
                        AlarmManager::Limits{.platformVersion = options.platformVersion,
                                             .maximumAlarms = options.maximumAlarms});
    parts.drive(alarmHalf, notificationHalf);
    ServiceObjects objects(bus, options, parts, alarmHalf, notificationHalf);
    if (auto published = co_await objects.publish(); !published) {
        co_return fail(published.error());
    }
    if (auto started = alarmHalf.start(options.notificationsOnly); !started) {
        co_return fail(started.error());
    }
    if (auto started = notificationHalf.start(); !started) {
        co_return fail(started.error());
    }
    parts.sleepInhibitor.start();
    // Returning destroys the parts, so the scheduler writes what it still owes.
    ServiceEnd end(bus);
    co_return co_await qCoro(&end, &ServiceEnd::ended);
}

} // namespace

int main(int argc, char* argv[]) {
    // Read before the application exists, so that its path does not name the program.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const auto options = parseServiceOptions(arguments, QStringLiteral(ALBRISA_VERSION));
    if (!options) {
        std::fputs(options.error().c_str(), stderr);
        return 2;
    }
    if (!options->answer.empty()) {
        std::fputs(options->answer.c_str(), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("albrisa-alarmd"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ALBRISA_VERSION));
    registerAlarmServiceTypes();

    // The service runs as a coroutine on the event loop, which ends with its exit code.
    const auto run = [&app, &options]() -> QCoro::Task<> {
        const int code = co_await runService(*options);
        QMetaObject::invokeMethod(
            &app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    };
    const QCoro::Task<> running = run();
    return QCoreApplication::exec();
}
