// The albrisa process on a private bus: one instance per user, a second start handing over,
// the alarm service's version and the command line.
#include "bus/app_bus.h"
#include "support/app_process.h"
#include "support/service_harness.h"
#include "support/temporary_directory.h"

#include <QDBusConnectionInterface>
#include <QTest>

using namespace albrisa::test;

namespace {

const QString appName = albrisa::app_bus::name;

QString ownerOf(const PrivateBus& bus) {
    return bus.connection().interface()->serviceOwner(appName).value();
}

} // namespace

class AppInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAndASecondStartHandsOver();
    void runsOnNotificationsWhenTheServiceHasNoAlarmFramework();
    void schedulesAgainWhatAServiceStartedOverADamagedFileLost();
    void refusesBadCommandLines();
};

// A plain start builds the controller over the stored state and activates it: the switched-on
// alarm reaches the service. Later starts only hand their request over.
void AppInstanceTest::runsOnceAndASecondStartHandsOver() {
    PrivateBus bus;
    ServiceHarness service(bus);
    QVERIFY(service.start());
    service.authorize();
    TemporaryDirectory folder;
    const auto storePath = folder.path() / "albrisa.sqlite";
    writeState(storePath, alarmSwitchedOn());
    AppProcess app(bus, storePath);
    QVERIFY(app.start());
    QVERIFY(waitForAlarms(service, QStringLiteral("main"), 7));
    const QString owner = ownerOf(bus);

    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("--background")},
          QStringList{QStringLiteral("--action"), QStringLiteral("open-challenge")}}) {
        const auto [code, errors] = app.runAnother(arguments);
        QVERIFY2(code == 0, qPrintable(arguments.join(u' ') + QStringLiteral(": ") + errors));
        QVERIFY(app.isRunning());
        QCOMPARE(ownerOf(bus), owner);
    }
}

// A service whose file was damaged starts empty (the file kept aside); once the permission is
// given again, the app's next start schedules its alarms there again.
void AppInstanceTest::schedulesAgainWhatAServiceStartedOverADamagedFileLost() {
    PrivateBus bus;
    ServiceHarness service(bus);
    QVERIFY(service.start());
    service.authorize();
    TemporaryDirectory folder;
    const auto storePath = folder.path() / "albrisa.sqlite";
    writeState(storePath, alarmSwitchedOn());
    {
        AppProcess app(bus, storePath);
        QVERIFY(app.start());
        QVERIFY(waitForAlarms(service, QStringLiteral("main"), 7));
    }
    service.service.kill();
    std::filesystem::remove(service.databasePath().string() + "-wal");
    writeFileBytes(service.databasePath(), std::string(8192, 'x'));

    QVERIFY(service.start());
    QVERIFY(service.alarms().isEmpty());
    service.authorize();
    AppProcess app(bus, storePath);
    QVERIFY(app.start());
    QVERIFY(waitForAlarms(service, QStringLiteral("main"), 7));
}

// A service without the alarm framework serves only notifications: the app reads its platform
// version from the notification centre and keeps the switched-on alarm there, one weekly request
// per day.
void AppInstanceTest::runsOnNotificationsWhenTheServiceHasNoAlarmFramework() {
    PrivateBus bus;
    ServiceHarness service(bus, {QStringLiteral("--notifications-only")});
    QVERIFY(service.start());
    QVERIFY(allowNotifications(bus));
    TemporaryDirectory folder;
    const auto storePath = folder.path() / "albrisa.sqlite";
    writeState(storePath, alarmSwitchedOn());
    AppProcess app(bus, storePath);
    QVERIFY(app.start());

    QVERIFY(waitUntil([&] { return pendingNotificationCounts(bus).first == 7; }));
    QVERIFY(app.isRunning());
}

void AppInstanceTest::refusesBadCommandLines() {
    PrivateBus bus;
    TemporaryDirectory folder;
    AppProcess app(bus, folder.path() / "albrisa.sqlite");
    const QString id = alarmId(1);
    const QStringList cases[] = {
        {QStringLiteral("--action"), QStringLiteral("snooze")},
        {QStringLiteral("--alarm"), id},
        {QStringLiteral("--action"), QStringLiteral("stop-alarm"), QStringLiteral("--alarm"),
         QStringLiteral("tomorrow")},
        {QStringLiteral("tomorrow")},
        {QStringLiteral("--bogus")},
        {QStringLiteral("--action")},
    };
    for (const QStringList& arguments : cases) {
        const auto [code, errors] = app.runAnother(arguments);
        QVERIFY2(code == 2, qPrintable(arguments.join(u' ')));
        QVERIFY2(errors.startsWith(QStringLiteral("albrisa: ")), qPrintable(errors));
        // As GNU tools print a usage error: the error, the usage line and where the help is.
        const QStringList lines = errors.split(u'\n');
        QVERIFY2(lines.size() == 4 && lines[1] == QStringLiteral("Usage: albrisa [options]") &&
                     lines[2] == QStringLiteral("Try 'albrisa --help' for more information.") &&
                     lines[3].isEmpty(),
                 qPrintable(errors));
    }
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--help-all")}) {
        QVERIFY2(app.outputOf({option}).startsWith(QStringLiteral("Usage: albrisa [options]\n")),
                 qPrintable(option));
    }
    QVERIFY(app.outputOf({QStringLiteral("--version")}).startsWith(QStringLiteral("albrisa ")));
    QVERIFY(!appNameOwned(bus));
}

QTEST_GUILESS_MAIN(AppInstanceTest)
#include "app_instance_test.moc"
