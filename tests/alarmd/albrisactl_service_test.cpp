// albrisactl's commands that ask the running alarm service, run as a user would against the real
// albrisa-alarmd on a private bus.
#include "support/pulse_server.h"
#include "support/service_harness.h"
#include "support/service_test_bed.h"
#include "support/temporary_directory.h"
#include "support/test_notification_server.h"

#include "model/state_document.h"
#include "platform/sqlite_key_value_store.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace albrisa::test;

namespace {

// What one run of the tool left behind. A status of -1 stands for a crash or a timeout, so it
// never equals the 0, 1 or 2 the tests expect. Standard output stays as bytes for the JSON parser
// and exact comparisons.
struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs the tool against the given bus and waits for its end. The test's variables are inserted
// last, so they win over both the inherited environment and the bus address.
Run albrisactl(const PrivateBus& bus, const QStringList& arguments,
               const QMap<QString, QString>& variables = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    for (auto variable = variables.cbegin(); variable != variables.cend(); ++variable) {
        environment.insert(variable.key(), variable.value());
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ALBRISACTL_PATH), arguments);
    // Waits on the event loop, so that this process keeps answering as a notification server.
    const QDeadlineTimer deadline(30000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QTest::qWait(20);
    }
    if (process.state() != QProcess::NotRunning) {
        // Waits after the kill, so that the process is gone before its QProcess is destroyed. The
        // empty result has status -1.
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// Mutes the private server's default sink, as a desktop's volume control would.
bool muteOutput(const PulseServer& server) {
    // The environment starts empty instead of as a copy of this process's, so pactl sees just the
    // two variables set here: a home inside the server's directory and the private server's
    // address. The sink muted is therefore that server's and not the desktop's.
    QProcess pactl;
    QProcessEnvironment environment;
    environment.insert("HOME", QString::fromStdString((server.directory() / "home").string()));
    environment.insert("PULSE_SERVER", QString::fromStdString(server.address()));
    pactl.setProcessEnvironment(environment);
    pactl.start("pactl", {"set-sink-mute", "@DEFAULT_SINK@", "1"});
    // False when pactl cannot start, takes more than 10 s, crashes or reports an error, so a
    // caller never goes on with a sink that may still be audible.
    return pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit &&
           pactl.exitCode() == 0;
}

// Gives an empty object when no alarm has the id, so a missing alarm shows up as a failed
// comparison of its fields. The alarms are looked up by id, which leaves their order in the output
// free.
QJsonObject byId(const QJsonArray& alarms, const QString& id) {
    for (const QJsonValue& alarm : alarms) {
        if (alarm[QStringLiteral("id")].toString() == id) {
            return alarm.toObject();
        }
    }
    return {};
}

} // namespace

class AlbrisactlServiceTest : public QObject, protected ServiceTestBed {
    Q_OBJECT
private:
private slots:
    // Qt Test runs this once and skips the test functions if it fails. The bus is shared by all of
    // them, while init() and cleanup() start and stop the service around each function and each
    // data row.
    void initTestCase() { QVERIFY(openBus()); }
    void init() { QVERIFY(startService()); }
    void cleanup() { stopService(); }
    void cleanupTestCase() { closeBus(); }

    // Reads the tool's JSON for a fixed and a weekly alarm and checks the local time it prints
    // against the instant it gives, once in UTC and once in a zone with daylight saving.
    void listsTheAlarmsWithTheirNextInstantInLocalTime() {
        h->authorize();
        // Rounded down to a whole second: the local time printed has no fraction, and the expected
        // text is built from whole seconds.
        const double at = std::floor(now()) + 3600;
        QCOMPARE(h->scheduleFixed(alarmId(1), "retry", at, "sonar.caf").type(),
                 QDBusError::NoError);
        // Weekday 2 is Monday here, as the dayOfWeek() check below confirms; Qt counts Monday as
        // 1.
        QCOMPARE(h->scheduleWeekly(alarmId(2), "main", 2, 7, 30).type(), QDBusError::NoError);

        const Run utc = albrisactl(*bus, {"alarms", "--tz", "UTC"});
        QCOMPARE(utc.status, 0);
        // No power manager on the private bus: the alarm timer where the process may make one.
        QVERIFY2(utc.err.contains(::geteuid() == 0 ? "wake-ups from suspend: alarm-timer"
                                                   : "wake-ups from suspend: none"),
                 qPrintable(utc.err));
        const QJsonArray alarms = QJsonDocument::fromJson(utc.out).array();
        QCOMPARE(alarms.size(), 2);
        const QJsonObject fixed = byId(alarms, alarmId(1));
        QCOMPARE(fixed["kind"].toString(), "retry");
        QCOMPARE(fixed["schedule"].toString(), "fixed");
        QCOMPARE(fixed["sound"].toString(), "sonar.caf");
        QCOMPARE(fixed["state"].toString(), "scheduled");
        QCOMPARE(fixed["next"].toDouble(), at);
        // Instants are seconds since the start of 2001 in UTC, so 3600 is
        // 2001-01-01T01:00:00+00:00. The format string below has no offset, which is why it is
        // appended.
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        QCOMPARE(fixed["nextLocal"].toString(),
                 reference.addSecs(static_cast<qint64>(at)).toString("yyyy-MM-ddTHH:mm:ss") +
                     "+00:00");

        // Monday 07:30 in Madrid, an hour or two ahead of UTC by the season.
        const Run madrid = albrisactl(*bus, {"alarms", "--tz", "Europe/Madrid"});
        QCOMPARE(madrid.status, 0);
        const QJsonObject weekly = byId(QJsonDocument::fromJson(madrid.out).array(), alarmId(2));
        QCOMPARE(weekly["weekday"].toInt(), 2);
        QCOMPARE(weekly["hour"].toInt(), 7);
        QCOMPARE(weekly["minute"].toInt(), 30);
        const QString local = weekly["nextLocal"].toString();
        // Takes both +01:00 and +02:00, since the next Monday falls in winter or summer time
        // depending on the day the test runs.
        QVERIFY2(
            QRegularExpression(R"(^\d{4}-\d\d-\d\dT07:30:00\+0[12]:00$)").match(local).hasMatch(),
            qPrintable(local));
        // Parsing keeps the offset, so date() is the day in Madrid, and secsTo() below still
        // compares real instants: 07:30 at +02:00 is 05:30 UTC.
        const QDateTime next = QDateTime::fromString(local, Qt::ISODate);
        QCOMPARE(next.date().dayOfWeek(), 1);
        QCOMPARE(reference.secsTo(next), static_cast<qint64>(weekly["next"].toDouble()));

        // An unknown zone is an error in the arguments: exit status 2, and nothing on standard
        // output that a script could take for an empty list.
        const Run badZone = albrisactl(*bus, {"alarms", "--tz", "Mars/Olympus"});
        QCOMPARE(badZone.status, 2);
        QVERIFY(badZone.out.isEmpty());
    }

    // Takes the permission through grant, revoke and reset. It checks some steps through the
    // tool's own output and others by asking the service directly, so the tool cannot merely agree
    // with itself.
    void printsAndChangesThePermission() {
        QCOMPARE(albrisactl(*bus, {"permission"}).out, "notDetermined\n");
        QCOMPARE(albrisactl(*bus, {"permission", "grant"}).status, 0);
        QCOMPARE(h->manager.authorization(), "authorized");
        // Gives the revocation an alarm to remove; without it the check for an empty list would
        // hold in any case.
        QCOMPARE(h->scheduleFixed(alarmId(3), "main", now() + 600).type(), QDBusError::NoError);

        // Revoking removes the alarms, as the service's settings do.
        QCOMPARE(albrisactl(*bus, {"permission", "revoke"}).status, 0);
        QCOMPARE(albrisactl(*bus, {"permission"}).out, "denied\n");
        QVERIFY(h->alarms().isEmpty());
        QCOMPARE(albrisactl(*bus, {"permission", "reset"}).status, 0);
        QCOMPARE(h->manager.authorization(), "notDetermined");

        // A word outside the known changes ends with status 2, and the last check shows that the
        // service was not touched.
        const Run unknown = albrisactl(*bus, {"permission", "maybe"});
        QCOMPARE(unknown.status, 2);
        QVERIFY2(unknown.err.startsWith("albrisactl: permission: CHANGE: maybe not in "),
                 qPrintable(unknown.err));
        QCOMPARE(h->manager.authorization(), "notDetermined");
    }

    void changesTheNotificationPermission_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("authorization");
        QTest::newRow("grant") << "grant"
                               << "authorized";
        QTest::newRow("revoke") << "revoke"
                                << "denied";
        QTest::newRow("reset") << "reset"
                               << "notDetermined";
    }
    void changesTheNotificationPermission() {
        QFETCH(QString, change);
        QFETCH(QString, authorization);
        // Grants first, so that the reset has a decision to take back and cannot pass by doing
        // nothing.
        if (change == "reset") {
            QCOMPARE(albrisactl(*bus, {"permission", "--notifications", "grant"}).status, 0);
        }
        // The change prints the new state itself, and a second run then asks for it, which shows
        // that the service kept it.
        const Run changed = albrisactl(*bus, {"permission", "--notifications", change});
        QCOMPARE(changed.status, 0);
        QCOMPARE(changed.out, authorization.toUtf8() + "\n");
        QCOMPARE(albrisactl(*bus, {"permission", "--notifications"}).out,
                 authorization.toUtf8() + "\n");
        // The alarms' permission is another.
        QCOMPARE(albrisactl(*bus, {"permission"}).out, "notDetermined\n");
    }

    // Each fault that would stop an alarm from ringing is its line and exit 1; with none, every
    // line is fine and the exit is 0.
    void doctorReportsWhatStopsAnAlarm_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("problem"); // the subject of the expected PROBLEM line
        // The fault texts are compared word for word in the test below. A misspelt one would set
        // up no fault, and its row would fail for want of the PROBLEM line.
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("service stopped") << "service stopped"
                                         << "alarm service";
        QTest::newRow("not at login") << "not at login"
                                      << "alarm service at login";
        QTest::newRow("permission not asked") << "permission not asked"
                                              << "permission";
        QTest::newRow("no notification server") << "no notification server"
                                                << "notifications";
        QTest::newRow("no sound server") << "no sound server"
                                         << "sound";
        // Shares its subject with the row above: an unreachable server and a muted one both count
        // against sound.
        QTest::newRow("muted output") << "muted output"
                                      << "sound";
        QTest::newRow("damaged store") << "damaged store"
                                       << "stored settings";
    }

    // Builds a setup in which every check passes except for the one fault of the row, so exactly
    // one PROBLEM line is expected. A second one would mean that a fault spills over into another
    // check.
    void doctorReportsWhatStopsAnAlarm() {
        QFETCH(QString, fault);
        QFETCH(QString, problem);
        const TemporaryDirectory folder;
        PulseServer sound(folder.path() / "pulse");
        QVERIFY2(sound.start(), sound.failure().c_str());

        if (fault != "permission not asked") {
            h->authorize();
        }
        if (fault == "service stopped") {
            h.reset();
        }
        // The notification server lives in this process and is shared by the rows, so it is taken
        // off the bus just for this run.
        if (fault == "no notification server") {
            notifications.unregisterFrom(bus->connection());
        }
        if (fault == "muted output") {
            QVERIFY(muteOutput(sound));
        }
        // The entry goes into the folder that the run below gets as both XDG_CONFIG_HOME and
        // XDG_CONFIG_DIRS, so an autostart entry installed on the machine cannot hide a missing
        // one.
        if (fault != "not at login") {
            folder.write("config/autostart/albrisa-alarmd.desktop", "[Desktop Entry]\n");
        }
        const std::filesystem::path store = folder.path() / "albrisa.sqlite";
        // The damaged document breaks off before the value of version and so is not valid JSON;
        // the sound one is the encoded default state.
        const std::string document = fault == "damaged store"
                                         ? std::string("{\"version\": ")
                                         : albrisa::encodeStateDocument(albrisa::AlbrisaState{});
        // Written through the store's own class and key, so the database itself is readable and
        // just the document in it is damaged.
        QVERIFY(albrisa::SqliteKeyValueStore(store).write(albrisa::stateDocumentKey, document));

        const QString config = QString::fromStdString((folder.path() / "config").string());
        const Run run =
            albrisactl(*bus, {"doctor", "--store", QString::fromStdString(store.string())},
                       {{"XDG_CONFIG_HOME", config},
                        {"XDG_CONFIG_DIRS", config},
                        {"TZ", "Europe/Madrid"},
                        {"PULSE_SERVER", fault == "no sound server"
                                             ? QStringLiteral("unix:/nonexistent")
                                             : QString::fromStdString(sound.address())}});
        // Put back before the checks on the output, because a failed QVERIFY2 returns at once and
        // would leave the later tests without a server.
        if (fault == "no notification server") {
            QVERIFY(notifications.registerOn(bus->connection()));
        }

        const QString out = QString::fromUtf8(run.out);
        const QStringList problems = out.split('\n').filter(QRegularExpression("^PROBLEM "));
        if (problem.isEmpty()) {
            QVERIFY2(run.status == 0 && problems.isEmpty(), qPrintable(out + run.err));
        } else {
            // The subject starts in column 10 for every verdict: PROBLEM and two spaces take 9
            // characters, as do ok and seven spaces in the test below. The line must also offer a
            // fix.
            QVERIFY2(run.status == 1 && problems.size() == 1 &&
                         problems.first().startsWith("PROBLEM  " + problem + ": ") &&
                         problems.first().contains("; fix: "),
                     qPrintable(out + run.err));
        }
        // Every check has its line, the clock's with the zone.
        QVERIFY2(out.contains("  clock: zone Europe/Madrid\n"), qPrintable(out));
        QVERIFY2(out.contains(QRegularExpression("  sound: ")), qPrintable(out));
    }

    // An alarm missed by more than the hour (the service was down) is shown by both commands.
    void alarmsAndDoctorShowTheLastMissedAlarm() {
        // Moves a stored alarm into the past while the service is down, then checks that the
        // restarted service's missed alarm reaches both commands.
        h->authorize();
        // Shows that nothing counts as missed beforehand, so the warning at the end comes from the
        // alarm changed here.
        const Run before = albrisactl(*bus, {"doctor"}, {{"TZ", "UTC"}});
        QVERIFY2(before.out.contains("ok       missed alarms: none\n"), before.out.constData());

        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 3600).type(), QDBusError::NoError);
        // The service has to be down while its row changes; it then finds the past instant when it
        // starts again, as after a real outage.
        h->service.kill();
        // Two hours ago, well beyond the hour after which an alarm counts as missed, and in whole
        // seconds to match the printed time.
        const double missed = std::floor(now()) - 7200;
        QVERIFY(changeStoredRow(h->databasePath(), "UPDATE alarms SET at = ?1 WHERE id = ?2",
                                alarmId(1), missed));
        QVERIFY(h->start());
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        const QString local =
            reference.addSecs(static_cast<qint64>(missed)).toString("yyyy-MM-ddTHH:mm:ss") +
            "+00:00";

        const Run alarms = albrisactl(*bus, {"alarms", "--tz", "UTC"});
        QCOMPARE(alarms.status, 0);
        // The notice goes to standard error, which keeps standard output free for the JSON list.
        QVERIFY2(alarms.err.contains("last missed alarm: " + local), qPrintable(alarms.err));
        const Run doctor = albrisactl(*bus, {"doctor"}, {{"TZ", "UTC"}});
        // A past miss is a warning, not a PROBLEM: it does not stop the next alarm.
        QVERIFY2(doctor.out.contains("warning  missed alarms: the alarm of " + local.toUtf8() +
                                     " did not ring"),
                 doctor.out.constData());
    }

    // Uses a second private bus that no service was started on, while the one from init() keeps
    // running on the other. Reading and changing commands alike must end with status 1, apart from
    // the 2 for wrong arguments, and print nothing on standard output.
    void saysSoWhenTheServiceDoesNotAnswer() {
        const PrivateBus empty;
        for (const QStringList& arguments : {QStringList{"alarms"}, QStringList{"permission"},
                                             QStringList{"permission", "grant"}}) {
            const Run run = albrisactl(empty, arguments);
            QCOMPARE(run.status, 1);
            QVERIFY(run.out.isEmpty());
            QVERIFY2(run.err.contains("the alarm service does not answer"), qPrintable(run.err));
        }
    }
};

// Runs on a QCoreApplication, so no display is needed, yet there is an event loop for qWait() and
// the notification server. The include after it brings in moc's code, needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(AlbrisactlServiceTest)
#include "albrisactl_service_test.moc"
