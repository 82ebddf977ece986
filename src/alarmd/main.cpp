// albrisa-alarmd: builds the alarm service's parts and puts them on the session bus.
#include "alarmd/alarms/alarm_database.h"
#include "alarmd/bus_loss.h"
#include "alarmd/notifications/notification_store.h"
#include "alarmd/service_options.h"
#include "alarmd/store/data_file.h"
#include "alarmd/wiring/alarm_half.h"
#include "alarmd/wiring/notification_half.h"
#include "alarmd/wiring/service_objects.h"
#include "alarmd/wiring/shared_parts.h"
#include "bus/alarm_service_types.h"
#include "platform/termination_signals.h"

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

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return fail("cannot reach the session bus: " + bus.lastError().message().toStdString());
    }
    if (bus.interface()->isServiceRegistered(alarm_service::busName)) {
        return fail(nameTakenFailure());
    }

    const auto databasePath = options->dataDirectory / "alarms.sqlite";
    auto stores = openStores(databasePath);
    if (!stores) {
        return fail("cannot open " + databasePath.string() + ": " + stores.error());
    }
    SharedParts parts(bus, *options, *stores->alarms);
    // Before the alarm half: the alarm manager carries the notification centre's adaptor, which
    // must go before the parts it refers to.
    NotificationHalf notificationHalf(*stores->requests, parts);
    AlarmHalf alarmHalf(*stores->alarms, parts,
                        AlarmManager::Limits{.platformVersion = options->platformVersion,
                                             .maximumAlarms = options->maximumAlarms});
    parts.drive(alarmHalf, notificationHalf);
    ServiceObjects objects(bus, *options, parts, alarmHalf, notificationHalf);
    if (auto published = objects.publish(); !published) {
        return fail(published.error());
    }
    if (auto started = alarmHalf.start(options->notificationsOnly); !started) {
        return fail(started.error());
    }
    if (auto started = notificationHalf.start(); !started) {
        return fail(started.error());
    }
    parts.sleepInhibitor.start();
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
