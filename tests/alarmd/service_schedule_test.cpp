// Scheduling through the alarm service's interface: what is kept, what is refused, and the
// permission that guards it. Each test starts its own albrisa-alarmd on a private bus.
#include "support/service_harness.h"
#include "support/service_test_bed.h"
#include "support/test_notification_server.h"

#include "support/fixture_path.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <memory>
#include <unistd.h>

using namespace albrisa::test;

namespace {

// Expected both for malformed schedule requests and for an unknown permission value, so the checks
// compare the error's name and not its wording.
const QString invalidArgument = QStringLiteral("app.albrisa.AlarmManager1.Error.InvalidArgument");
// Tests find the question by this exact text. If the service words it differently, the lookups
// time out after 10 s.
const QString permissionQuestion = QStringLiteral("¿Permitir que Albrisa programe alarmas?");

// Keeps the order and any duplicates of the input, so comparing the result with a literal list
// also checks both. An alarm without an id shows up as an empty string.
QStringList ids(const QList<QVariantMap>& alarms) {
    QStringList list;
    for (const QVariantMap& alarm : alarms) {
        list.append(alarm.value(QStringLiteral("id")).toString());
    }
    return list;
}

} // namespace

// The bus and the notification server are shared by all tests here, while a service lives for one
// test. Tests start it themselves, and not in init(), because some need their own options and one
// needs no running service at all.
class ServiceScheduleTest : public QObject, protected ServiceTestBed {
    Q_OBJECT
private:
private slots:
    // When this fails, Qt Test runs none of the test functions, so they can rely on an open bus.
    void initTestCase() { QVERIFY(openBus()); }
    // The notification server outlives a test. Without clearing it, a lookup could find a question
    // left by the test before.
    void init() { notifications.clear(); }
    // Runs after each test and each data row, even one that failed or was skipped, so it is also
    // reached when no service was started.
    void cleanup() { stopService(); }
    void cleanupTestCase() { closeBus(); }

    void keepsFixedAndWeeklyAlarmsWithTheirNextInstant() {
        QVERIFY(startService());
        h->authorize();
        // Held in a variable because now() moves on: the request and both comparisons below need
        // the same instant.
        const double at = now() + 3600;
        QCOMPARE(h->scheduleFixed(alarmId(1), "retry", at, "sonar.caf").type(),
                 QDBusError::NoError);
        // Weekday 2 is Monday here, as the date check at the end of this test shows. Qt's
        // dayOfWeek() counts Monday as 1, so the two numberings must not be mixed.
        QCOMPARE(h->scheduleWeekly(alarmId(2), "main", 2, 7, 30).type(), QDBusError::NoError);

        const auto fixed = h->alarm(alarmId(1));
        QVERIFY(fixed);
        QCOMPARE(fixed->value("kind").toString(), "retry");
        QCOMPARE(fixed->value("schedule").toString(), "fixed");
        // QCOMPARE on doubles allows a relative difference of about 1e-12, which is under a
        // millisecond for instants of this size.
        QCOMPARE(fixed->value("at").toDouble(), at);
        // A fixed alarm rings once, so its next instant is the requested one. For the weekly alarm
        // below the service has to compute it.
        QCOMPARE(fixed->value("next").toDouble(), at);
        QCOMPARE(fixed->value("sound").toString(), "sonar.caf");
        QCOMPARE(fixed->value("state").toString(), "scheduled");

        const auto weekly = h->alarm(alarmId(2));
        QVERIFY(weekly);
        QCOMPARE(weekly->value("schedule").toString(), "weekly");
        QCOMPARE(weekly->value("weekday").toInt(), 2);
        QCOMPARE(weekly->value("hour").toInt(), 7);
        QCOMPARE(weekly->value("minute").toInt(), 30);
        // No sound was passed for this alarm, and that reads back as an empty string, not as a
        // missing choice replaced by some name.
        QCOMPARE(weekly->value("sound").toString(), "");
        // The next Monday 07:30 in Madrid: within a week, on the minute.
        const double next = weekly->value("next").toDouble();
        QVERIFY(next > now() && next <= now() + 7 * 86400);
        // Counting whole minutes works because the service's zero instant falls on a full minute:
        // 978307200 / 60 = 16305120 exactly.
        QCOMPARE(std::fmod(next, 60.0), 0.0);
        // The service counts seconds from 2001-01-01 00:00 UTC and Qt from 1970. The difference is
        // 11323 days of 86400 s, or 978307200. The result is read in Madrid time, so this holds
        // only if the service computes weekly alarms in that zone too.
        const QDateTime local =
            QDateTime::fromSecsSinceEpoch(qint64(next + 978307200.0), QTimeZone("Europe/Madrid"));
        QCOMPARE(local.date().dayOfWeek(), 1);
        QCOMPARE(local.time(), QTime(7, 30));
    }

    void sameIdReplacesTheAlarmAndCancelRemovesIt() {
        QVERIFY(startService());
        h->authorize();
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 3600).type(), QDBusError::NoError);
        // Changes the schedule type and the kind along with the id's reuse, so leftovers of the
        // fixed alarm would show in the checks below.
        QCOMPARE(h->scheduleWeekly(alarmId(1), "test", 5, 22, 0).type(), QDBusError::NoError);
        // One entry, not two: the second request took the first one's place.
        QCOMPARE(ids(h->alarms()), QStringList{alarmId(1)});
        QCOMPARE(h->alarm(alarmId(1))->value("schedule").toString(), "weekly");
        QCOMPARE(h->alarm(alarmId(1))->value("kind").toString(), "test");

        // Lower-case ids name the same alarm; unknown ids are harmless.
        h->manager.Cancel(alarmId(9)).waitForFinished();
        h->manager.Stop(alarmId(9)).waitForFinished();
        // The reply is deliberately not examined here; what counts is that the stored alarm
        // survives the call.
        h->manager.Cancel(QStringLiteral("not an id")).waitForFinished();
        QCOMPARE(h->alarms().size(), 1);
        auto cancelled = h->manager.Cancel(alarmId(1).toLower());
        // The error state of a pending reply means nothing until the reply has arrived, so the
        // wait must come before isError().
        cancelled.waitForFinished();
        QVERIFY(!cancelled.isError());
        QVERIFY(h->alarms().isEmpty());
    }

    void changesAreSignalledBeforeTheReply() {
        QVERIFY(startService());
        h->authorize();
        // Attached before the first change, since a spy records nothing emitted earlier.
        QSignalSpy changes(&h->manager, &AlarmManagerProxy::AlarmsChanged);
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 3600).type(), QDBusError::NoError);
        // The signal arrived ahead of the reply: it only waits for the event loop.
        deliverPending();
        QCOMPARE(changes.size(), 1);
        // The signal carries the full list after the change, not the difference. That is why the
        // one sent for the cancel below holds an empty list.
        const auto listed = changes.at(0).at(0).value<QList<QVariantMap>>();
        QCOMPARE(ids(listed), QStringList{alarmId(1)});

        h->manager.Cancel(alarmId(1)).waitForFinished();
        deliverPending();
        QCOMPARE(changes.size(), 2);
        QVERIFY(changes.at(1).at(0).value<QList<QVariantMap>>().isEmpty());
    }

    void refusesANewAlarmBeyondTheLimitButReplacesOne() {
        // A limit of 3 lets the test fill the service with three requests.
        QVERIFY(startService({QStringLiteral("--max-alarms"), QStringLiteral("3")}));
        h->authorize();
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(h->scheduleFixed(alarmId(n), "main", now() + 3600 * n).type(),
                     QDBusError::NoError);
        }
        // Id 4 is new and would be the fourth alarm, so it is refused although the request itself
        // is valid.
        const QDBusError refused = h->scheduleWeekly(alarmId(4), "main", 1, 8, 0);
        QCOMPARE(refused.name(), "app.albrisa.AlarmManager1.Error.MaximumLimitReached");
        QVERIFY(!refused.message().isEmpty());
        // Id 3 is already held, so the count stays at 3 and the full service still accepts it.
        QCOMPARE(h->scheduleWeekly(alarmId(3), "main", 1, 8, 0).type(), QDBusError::NoError);
        QCOMPARE(ids(h->alarms()), (QStringList{alarmId(1), alarmId(2), alarmId(3)}));
    }

    // A text past 255 characters is refused as too large, before it is read for what it says.
    void refusesTextsPastTheirLimit() {
        QVERIFY(startService());
        h->authorize();
        const QString limit = "app.albrisa.AlarmManager1.Error.MaximumLimitReached";
        const QString invalid = "app.albrisa.AlarmManager1.Error.InvalidArgument";
        // 255 characters pass the length check and fail as an id, giving InvalidArgument. One more
        // character, on the next line, changes the error. The sound pair below tests the same
        // boundary.
        QCOMPARE(h->scheduleFixed(QString(255, 'a'), "main", now() + 60).name(), invalid);
        QCOMPARE(h->scheduleFixed(QString(256, 'a'), "main", now() + 60).name(), limit);
        QCOMPARE(h->scheduleFixed(alarmId(1), QString(256, 'm'), now() + 60).name(), limit);
        QCOMPARE(h->scheduleWeekly(alarmId(1), "main", 1, 8, 0, QString(255, 's')).name(), invalid);
        QCOMPARE(h->scheduleWeekly(alarmId(1), "main", 1, 8, 0, QString(256, 's')).name(), limit);
        // 1 << 20 is 1048576 characters. Stop and Cancel take ids as well and must apply the same
        // limit as the schedule calls.
        auto stopped = h->manager.Stop(QString(1 << 20, 'a'));
        stopped.waitForFinished();
        QCOMPARE(stopped.error().name(), limit);
        auto cancelled = h->manager.Cancel(QString(256, 'a'));
        cancelled.waitForFinished();
        QCOMPARE(cancelled.error().name(), limit);
        QVERIFY(h->alarms().isEmpty());
    }

    // Rows with weekly false use `at` and ignore weekday, hour and minute; rows with weekly true
    // do the reverse. The unused columns hold filler zeros.
    void refusesMalformedRequestsAndChangesNothing_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("weekly");
        QTest::addColumn<double>("at");
        QTest::addColumn<int>("weekday");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("sound");
        // A well-formed id, so that rows about other fields fail for the one value they get wrong.
        const QString id = alarmId(7);
        const double soon = now() + 3600;
        QTest::newRow("id not a UUID") << "alarm-1"
                                       << "main" << false << soon << 0 << 0 << 0 << "";
        QTest::newRow("id without hyphens") << "6F1C2B3A4D5E4F608172000000000007"
                                            << "main" << false << soon << 0 << 0 << 0 << "";
        // QUuid writes braces by default and also parses them, so relying on its parser alone
        // would let this id through.
        QTest::newRow("id with braces")
            << "{" + id + "}" << "main" << false << soon << 0 << 0 << 0 << "";
        QTest::newRow("empty id") << ""
                                  << "main" << false << soon << 0 << 0 << 0 << "";
        QTest::newRow("unknown kind") << id << "snooze" << false << soon << 0 << 0 << 0 << "";
        QTest::newRow("kind in capitals") << id << "Main" << false << soon << 0 << 0 << 0 << "";
        // Comparisons with NaN are false, so a plain "earlier than now" check would not catch it.
        QTest::newRow("NaN instant") << id << "main" << false << qQNaN() << 0 << 0 << 0 << "";
        QTest::newRow("infinite instant") << id << "main" << false << qInf() << 0 << 0 << 0 << "";
        // 7200 s is two hours in the past. Nothing here tests an instant that has just gone by.
        QTest::newRow("instant hours ago")
            << id << "main" << false << now() - 7200 << 0 << 0 << 0 << "";
        // This row and the next three sit one step outside the ranges 1 to 7, 0 to 23 and 0 to 59.
        QTest::newRow("weekday 0") << id << "main" << true << 0.0 << 0 << 7 << 0 << "";
        QTest::newRow("weekday 8") << id << "main" << true << 0.0 << 8 << 7 << 0 << "";
        QTest::newRow("hour 24") << id << "main" << true << 0.0 << 2 << 24 << 0 << "";
        QTest::newRow("minute 60") << id << "main" << true << 0.0 << 2 << 7 << 60 << "";
        // Blank is not the same as empty: an empty sound is accepted, as the first test shows.
        QTest::newRow("blank sound") << id << "main" << false << soon << 0 << 0 << 0 << "   ";
        // The last part names a sound the service accepts, so it is the path in front that must
        // cause the refusal.
        QTest::newRow("sound with a path")
            << id << "main" << false << soon << 0 << 0 << 0 << "../sounds/sonar.caf";
        QTest::newRow("absolute sound path")
            << id << "main" << false << soon << 0 << 0 << 0 << "/etc/passwd";
        QTest::newRow("hidden sound")
            << id << "main" << false << soon << 0 << 0 << 0 << ".sonar.caf";
        // A plain file name without a path or leading dot still has to be one of the known sounds.
        // This row also takes the weekly call, so the sound is checked there too.
        QTest::newRow("sound not in the catalogue")
            << id << "main" << true << 0.0 << 2 << 7 << 0 << "Sounds.json";
        // Names are matched as given. Trimming them first would turn this one into a valid sound.
        QTest::newRow("sound with spaces around")
            << id << "main" << false << soon << 0 << 0 << 0 << " sonar.caf";
    }
    void refusesMalformedRequestsAndChangesNothing() {
        QFETCH(QString, id);
        QFETCH(QString, kind);
        QFETCH(bool, weekly);
        QFETCH(double, at);
        QFETCH(int, weekday);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, sound);
        QVERIFY(startService());
        h->authorize();
        // Gives the service something to lose: with an empty list, "changes nothing" would prove
        // little. Its id differs from the one in the table.
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 600).type(), QDBusError::NoError);
        const auto before = h->alarms();

        // Created after the first alarm was stored, so that alarm's own signal is not counted.
        QSignalSpy changes(&h->manager, &AlarmManagerProxy::AlarmsChanged);
        const QDBusError error = weekly ? h->scheduleWeekly(id, kind, weekday, hour, minute, sound)
                                        : h->scheduleFixed(id, kind, at, sound);
        QCOMPARE(error.name(), invalidArgument);
        QVERIFY(!error.message().isEmpty());
        deliverPending();
        QCOMPARE(changes.size(), 0);
        // Compares whole entries, so a changed field of the stored alarm would fail as well as an
        // added or missing alarm.
        QCOMPARE(h->alarms(), before);
    }

    void refusesSchedulingUnlessAuthorized() {
        QVERIFY(startService());
        // A service with fresh data has not asked yet. This state refuses scheduling just as
        // "denied" does.
        QCOMPARE(h->manager.authorization(), "notDetermined");
        const QString refused = QStringLiteral("app.albrisa.AlarmManager1.Error.NotAuthorized");
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 600).name(), refused);
        h->settings.SetAuthorization(QStringLiteral("denied")).waitForFinished();
        QCOMPARE(h->scheduleWeekly(alarmId(1), "main", 2, 7, 0).name(), refused);
        QVERIFY(h->alarms().isEmpty());

        auto unknown = h->settings.SetAuthorization(QStringLiteral("maybe"));
        unknown.waitForFinished();
        QCOMPARE(unknown.error().name(), invalidArgument);
        // The unknown value is rejected without touching the earlier choice.
        QCOMPARE(h->manager.authorization(), "denied");
    }

    void withdrawingThePermissionRemovesTheAlarms() {
        QVERIFY(startService());
        h->authorize();
        QCOMPARE(h->scheduleWeekly(alarmId(1), "main", 2, 7, 0).type(), QDBusError::NoError);
        // Starts after authorize(), so the one signal expected below is the withdrawal.
        QSignalSpy authorization(&h->manager, &AlarmManagerProxy::AuthorizationChanged);
        h->settings.SetAuthorization(QStringLiteral("denied")).waitForFinished();
        deliverPending();
        QCOMPARE(authorization.size(), 1);
        QCOMPARE(authorization.at(0).at(0).toString(), "denied");
        QVERIFY(h->alarms().isEmpty());
    }

    void requestAuthorizationAsksTheUserAndAnswersWithTheChoice_data() {
        QTest::addColumn<QString>("press"); // empty: the question is closed unanswered
        QTest::addColumn<QString>("answer");
        QTest::newRow("Permitir") << "allow"
                                  << "authorized";
        QTest::newRow("No permitir") << "deny"
                                     << "denied";
        QTest::newRow("closed") << ""
                                << "notDetermined";
    }
    void requestAuthorizationAsksTheUserAndAnswersWithTheChoice() {
        QFETCH(QString, press);
        QFETCH(QString, answer);
        QVERIFY(startService());
        QSignalSpy changes(&h->manager, &AlarmManagerProxy::AuthorizationChanged);
        // Must not be waited for here. The reply comes after the user's choice, and the
        // notification server answering for the user lives in this process and needs its event
        // loop, which a blocking wait would stop.
        auto request = h->manager.RequestAuthorization();
        QTRY_VERIFY_WITH_TIMEOUT(notifications.latest(permissionQuestion), 10000);
        const auto question = *notifications.latest(permissionQuestion);
        // Actions come in pairs of key and label. press() sends the key, such as "allow", never
        // the label "Permitir".
        QCOMPARE(question.actions, (QStringList{"allow", "Permitir", "deny", "No permitir"}));
        // Still open: the service holds its reply back until the question is answered or closed.
        QVERIFY(!request.isFinished());

        h->sync();
        press.isEmpty() ? notifications.dismiss(question.id)
                        : notifications.press(question.id, press);
        QTRY_VERIFY_WITH_TIMEOUT(request.isFinished(), 10000);
        QCOMPARE(request.value(), answer);
        QCOMPARE(h->manager.authorization(), answer);
        // Closing the question leaves the state at "notDetermined". Nothing changed, so no signal
        // is sent.
        QCOMPARE(changes.size(), press.isEmpty() ? 0 : 1);

        // Once determined, it answers at once and asks no more.
        if (!press.isEmpty()) {
            // Emptied so that the check on shown() below covers the second request alone.
            notifications.clear();
            auto again = h->manager.RequestAuthorization();
            again.waitForFinished();
            QCOMPARE(again.value(), answer);
            QVERIFY(notifications.shown().isEmpty());
        }
    }

    void openSettingsAsksAgainWhateverThePermission() {
        QVERIFY(startService());
        h->authorize();
        // This call returns while the question is still unanswered, unlike RequestAuthorization,
        // so a blocking wait is fine.
        h->manager.OpenSettings().waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(notifications.latest(permissionQuestion), 10000);
        QSignalSpy changes(&h->manager, &AlarmManagerProxy::AuthorizationChanged);
        h->sync();
        notifications.press(notifications.latest(permissionQuestion)->id, "deny");
        // The choice arrives with the signal, as no reply is left to wait for. Reading the
        // permission before it could still give "authorized".
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 1, 10000);
        QCOMPARE(h->manager.authorization(), "denied");
    }

    void withoutANotificationServerTheRequestStaysUndetermined() {
        // Done before the service starts, so at no time does it find a server to ask.
        notifications.unregisterFrom(bus->connection());
        QVERIFY(startService());
        auto request = h->manager.RequestAuthorization();
        QTRY_VERIFY_WITH_TIMEOUT(request.isFinished(), 10000);
        QCOMPARE(request.value(), "notDetermined");
        // The connection is shared with the tests that follow, and they need the server back.
        QVERIFY(notifications.registerOn(bus->connection()));
    }

    void reportsItsPlatformVersionAndRunsOnlyOnce() {
        QVERIFY(startService({QStringLiteral("--platform-version"), QStringLiteral("27")}));
        QCOMPARE(h->manager.platformVersion(), 27u);
        // The second process has to exit by itself with an error that names the bus name already
        // in use, and leave the first one running.
        const auto [exitCode, errors] = h->service.runAnother();
        QVERIFY(exitCode != 0);
        QVERIFY2(errors.contains("app.albrisa.AlarmService"), qPrintable(errors));
        QVERIFY(h->service.isRunning());
    }

    void refusesCallersOfAnotherUser() {
        // setpriv needs root to switch to another user id.
        if (::getuid() != 0) {
            QSKIP("only root can call as another user");
        }
        QVERIFY(startService());
        h->authorize();
        QCOMPARE(h->scheduleWeekly(alarmId(1), "main", 2, 7, 0).type(), QDBusError::NoError);
        const auto before = h->alarms();
        QProcessEnvironment onBus = QProcessEnvironment::systemEnvironment();
        // dbus-send --session finds its bus through this variable; otherwise it would call the
        // session bus of the environment.
        onBus.insert("DBUS_SESSION_BUS_ADDRESS", bus->address());
        struct Call {
            const char* method;
            QStringList arguments;
        };
        for (const Call& call : {
                 // The arguments are valid and the permission is granted, so the caller's user is
                 // what remains as the reason to refuse.
                 Call{"app.albrisa.AlarmManager1.ScheduleFixed",
                      {"string:" + alarmId(2), "string:main",
                       "double:" + QString::number(now() + 600), "string:"}},
                 Call{"app.albrisa.AlarmManager1.Cancel", {"string:" + alarmId(1)}},
                 Call{"app.albrisa.AlarmManager1.Alarms", {}},
             }) {
            QProcess other;
            other.setProcessEnvironment(onBus);
            // Switches user and group to 65534 and drops the extra groups before running
            // dbus-send, which prints an error reply to its standard error.
            other.start("setpriv",
                        QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "dbus-send",
                                    "--session", "--print-reply", "--dest=app.albrisa.AlarmService",
                                    "/app/albrisa/AlarmService", call.method} +
                            call.arguments);
            // Also false when setpriv could not be started, so a missing tool fails the test here.
            QVERIFY(other.waitForFinished(20000));
            const QString errors = QString::fromUtf8(other.readAllStandardError());
            QVERIFY2(errors.contains("org.freedesktop.DBus.Error.AccessDenied"),
                     qPrintable(call.method + (": " + errors)));
        }
        QProcess settings;
        settings.setProcessEnvironment(onBus);
        // The permission sits on another object and interface, so it needs its own check. If this
        // call got through, alarm 1 would be removed with the permission, and both comparisons
        // below would fail.
        settings.start("setpriv",
                       {"--reuid=65534", "--regid=65534", "--clear-groups", "dbus-send",
                        "--session", "--print-reply", "--dest=app.albrisa.AlarmService",
                        "/app/albrisa/SystemSettings",
                        "app.albrisa.SystemSettings1.SetAuthorization", "string:denied"});
        QVERIFY(settings.waitForFinished(20000));
        QVERIFY(settings.readAllStandardError().contains("AccessDenied"));
        QCOMPARE(h->alarms(), before);
        QCOMPARE(h->manager.authorization(), "authorized");
    }

    void startsOnDemandThroughBusActivation() {
        // The shipped service file, pointed at the program under test with a test's options.
        TemporaryDirectory services;
        TemporaryDirectory data;
        std::string file = sourceFileBytes("resources/dbus/app.albrisa.AlarmService.service.in");
        const std::string installed = "@CMAKE_INSTALL_FULL_BINDIR@/albrisa-alarmd";
        const auto at = file.find(installed);
        // Without this check, a template that no longer holds the placeholder would make replace()
        // throw instead of failing the test clearly.
        QVERIFY(at != std::string::npos);
        file.replace(at, installed.size(),
                     alarmdProgram().toStdString() + " --data-dir " + data.path().string() +
                         " --sounds " + testSounds().toStdString() + " --no-sound");
        // Written before the bus below is created on this folder, so the file is there when the
        // bus looks for services.
        services.write("app.albrisa.AlarmService.service", file);
        PrivateBus activating(services.path());
        const QString name = QStringLiteral("app.albrisa.AlarmService");
        // Nobody owns the name yet, so the service that answers below must have been started by
        // the bus.
        QVERIFY(!activating.connection().interface()->isServiceRegistered(name).value());

        AlarmManagerProxy manager(name, QStringLiteral("/app/albrisa/AlarmService"),
                                  activating.connection());
        // The first call to the unowned name makes the bus start the program and then deliver the
        // call to it.
        auto listed = manager.Alarms();
        listed.waitForFinished();
        QVERIFY2(!listed.isError(), qPrintable(listed.error().message()));
        QVERIFY(listed.value().isEmpty());
        // The bus started this process, so no harness object holds it, and the bus is asked for
        // its process id.
        const uint pid = activating.connection().interface()->servicePid(name).value();
        // Guards the kill below: process id 0 would send the signal to the test's own process
        // group.
        QVERIFY(pid != 0);
        ::kill(pid_t(pid), SIGKILL);
    }
};

// Runs the tests with a QCoreApplication, so they need an event loop but no display.
QTEST_GUILESS_MAIN(ServiceScheduleTest)
#include "service_schedule_test.moc"
