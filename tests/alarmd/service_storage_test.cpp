// Faults of the service's data file: a disk that fills up while the service runs or before it
// starts, and a file that is damaged. The service keeps ringing what it holds, says a failed
// write as an error, never spins, and always comes up.
#include "support/service_harness.h"
#include "support/service_test_bed.h"
#include "support/test_notification_server.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace albrisa::test;

namespace {

constexpr int ringTimeout = 15000; // milliseconds

const QString idHint = QStringLiteral("x-albrisa-alarm-id");
const QString diskFull = QStringLiteral("lleno");

// Runs SQL on the stopped service's file; closing it leaves no journal beside it.
bool runOnFile(const std::filesystem::path& path, const char* sql) {
    sqlite3* db = nullptr;
    const bool done = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return done;
}

QStringList damagedCopies(const std::filesystem::path& folder) {
    return QDir(QString::fromStdString(folder))
        .entryList({QStringLiteral("alarms.sqlite.damaged-*")}, QDir::Files);
}

} // namespace

class ServiceStorageTest : public QObject, protected ServiceTestBed {
    Q_OBJECT
private:
    bool alerted(const QString& id) const {
        return notifications.latestWithHint(idHint, id).has_value();
    }

private slots:
    void initTestCase() { QVERIFY(openBus()); }
    void init() {
        notifications.clear();
        QVERIFY(startService());
        h->authorize();
    }
    void cleanup() { stopService(); }
    void cleanupTestCase() { closeBus(); }

    // Stop and Cancel on a full disk take effect at once and answer with the failed write; the
    // writes land once the disk has room, before the next start reads the file.
    void aStopOrCancelOnAFullDiskTakesEffectAndSaysSo() {
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 1.0).type(), QDBusError::NoError);
        QCOMPARE(h->scheduleWeekly(alarmId(2), "main", 3, 6, 45).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);
        QVERIFY(h->service.fillDisk(true));

        auto stopped = h->manager.Stop(alarmId(1));
        stopped.waitForFinished();
        QVERIFY(stopped.isError());
        QVERIFY2(stopped.error().message().contains(diskFull),
                 qPrintable(stopped.error().message()));
        QVERIFY(!h->alarm(alarmId(1))); // done, though the disk still holds it
        QTRY_VERIFY(notifications.closedByClient().contains(
            notifications.latestWithHint(idHint, alarmId(1))->id));

        auto cancelled = h->manager.Cancel(alarmId(2));
        cancelled.waitForFinished();
        QVERIFY(cancelled.isError());
        QVERIFY(!h->alarm(alarmId(2)));

        const QDBusError refused = h->scheduleFixed(alarmId(3), "main", now() + 3600);
        QCOMPARE(refused.type(), QDBusError::Failed);
        QVERIFY2(refused.message().contains(diskFull), qPrintable(refused.message()));
        QVERIFY(!h->alarm(alarmId(3)));

        // A malformed id is refused as in the schedule calls; a valid unknown one is no change.
        auto malformed = h->manager.Cancel(QStringLiteral("not-an-id"));
        malformed.waitForFinished();
        QCOMPARE(malformed.error().name(), "app.albrisa.AlarmManager1.Error.InvalidArgument");
        auto unknown = h->manager.Stop(alarmId(9));
        unknown.waitForFinished();
        QVERIFY(!unknown.isError());

        // Room again: the next write takes the waiting ones with it.
        QVERIFY(h->service.fillDisk(false));
        QCOMPARE(h->scheduleFixed(alarmId(3), "main", now() + 3600).type(), QDBusError::NoError);
        h->service.kill();
        QVERIFY(h->start());
        QCOMPARE(h->alarms().size(), 1);
        QVERIFY(h->alarm(alarmId(3)));
        QTest::qWait(500);
        notifications.clear();
        QVERIFY(!alerted(alarmId(1)));
        // The writes that failed were said once.
        QCOMPARE(h->service.errorOutput().count(QStringLiteral("could not write the alarms")), 1);
    }

    // A stop the disk refused is written when the session ends the service, before the next
    // start reads the file.
    void theSessionsEndWritesWhatTheDiskRefused() {
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 1.0).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);
        QVERIFY(h->service.fillDisk(true));
        auto stopped = h->manager.Stop(alarmId(1));
        stopped.waitForFinished();
        QVERIFY(stopped.isError());

        QVERIFY(h->service.fillDisk(false));
        QCOMPARE(h->service.terminate(), std::optional<int>(0));
        QVERIFY(h->start());
        QVERIFY(h->alarms().isEmpty());
    }

    // A service that starts on a full disk with a checkpointed file comes up read-only: it rings
    // what is stored, drops what it missed long ago without writing it, and refuses changes
    // saying why, until the disk has room again.
    void startsOnAFullDiskAndRingsWhatIsStored() {
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 3.0).type(), QDBusError::NoError);
        QCOMPARE(h->scheduleFixed(alarmId(2), "main", now() + 3600).type(), QDBusError::NoError);
        h->service.kill();
        QVERIFY(changeStoredRow(h->databasePath(), "UPDATE alarms SET at = ?1 WHERE id = ?2",
                                alarmId(2), now() - 7200));
        QVERIFY(!std::filesystem::exists(h->databasePath().string() + "-wal"));

        QVERIFY(h->service.fillDisk(true));
        QVERIFY(h->start());
        QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);
        QCOMPARE(h->alarm(alarmId(1))->value("state").toString(), "alerting");
        QVERIFY(!h->alarm(alarmId(2)));
        QCOMPARE(h->manager.authorization(), "authorized");

        const QDBusError refused = h->scheduleFixed(alarmId(3), "main", now() + 3600);
        QCOMPARE(refused.type(), QDBusError::Failed);
        QVERIFY2(refused.message().contains(diskFull), qPrintable(refused.message()));

        QTRY_VERIFY(h->service.errorOutput().contains(QStringLiteral("disk full")));
        // Each failure is said once (two runs' worth of lines), and an idle second adds none.
        QTest::qWait(1000);
        const QString log = h->service.errorOutput();
        QVERIFY2(log.count(QLatin1Char('\n')) < 16, qPrintable(log.left(4000)));
        QTest::qWait(1000);
        QCOMPARE(h->service.errorOutput().count(QLatin1Char('\n')), log.count(QLatin1Char('\n')));

        QVERIFY(h->service.fillDisk(false));
        QTest::qWait(5100); // a read-only file is tried for writing at most every 5 s
        QCOMPARE(h->scheduleFixed(alarmId(3), "main", now() + 3600).type(), QDBusError::NoError);
    }

    // A first start on a full disk, with no file yet: the service comes up empty, refuses changes
    // saying why, leaves no file behind that a later start would take for a damaged one, and
    // takes changes once there is room.
    void aFirstStartOnAFullDiskStartsEmptyAndLeavesNoFile() {
        PrivateBus ownBus;
        ServiceHarness fresh(ownBus);
        QVERIFY(fresh.service.fillDisk(true));
        QVERIFY(fresh.start());
        QVERIFY(fresh.alarms().isEmpty());
        auto refused = fresh.settings.SetAuthorization("authorized");
        refused.waitForFinished();
        QVERIFY(refused.isError());
        QVERIFY2(refused.error().message().contains(diskFull),
                 qPrintable(refused.error().message()));
        QVERIFY(!fresh.service.errorOutput().contains("damaged"));
        QVERIFY(!std::filesystem::exists(fresh.databasePath()));

        QVERIFY(fresh.service.fillDisk(false));
        QTest::qWait(5100); // a read-only file is tried for writing at most every 5 s
        auto authorized = fresh.settings.SetAuthorization("authorized");
        authorized.waitForFinished();
        QVERIFY2(!authorized.isError(), qPrintable(authorized.error().message()));
        QCOMPARE(fresh.scheduleFixed(alarmId(1), "main", now() + 3600).type(), QDBusError::NoError);
        fresh.service.kill();
        QVERIFY(fresh.start());
        QCOMPARE(fresh.alarms().size(), 1);
    }

    void startsOverADamagedFile_data() {
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("truncated") << QByteArray("truncated");
        QTest::newRow("random bytes") << QByteArray("random");
        QTest::newRow("pages overwritten") << QByteArray("pages");
        QTest::newRow("unknown tables") << QByteArray("schema");
    }
    // The damaged file is kept aside under a dated name and the service starts empty.
    void startsOverADamagedFile() {
        QFETCH(QByteArray, damage);
        for (int n = 1; n <= 40; ++n) {
            QCOMPARE(h->scheduleWeekly(alarmId(n), "main", 1 + n % 7, n % 24, n % 60).type(),
                     QDBusError::NoError);
        }
        h->service.kill();
        const auto path = h->databasePath();
        QVERIFY(runOnFile(path, "PRAGMA wal_checkpoint(TRUNCATE)"));
        std::string bytes = fileBytes(path);
        QVERIFY(bytes.size() > 8192);
        if (damage == "truncated") {
            bytes.resize(bytes.size() / 2 + 100);
        } else if (damage == "random") {
            for (char& byte : bytes) {
                byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
            }
        } else if (damage == "pages") {
            for (std::size_t i = 4096; i < bytes.size(); i += 7) {
                bytes[i] = static_cast<char>(0xA5);
            }
        }
        if (damage == "schema") {
            QVERIFY(runOnFile(path, "DROP TABLE alarms; CREATE TABLE alarms (id TEXT, at TEXT)"));
        } else {
            writeFileBytes(path, bytes);
        }

        QVERIFY2(h->start(), qPrintable(h->service.errorOutput()));
        QVERIFY(h->alarms().isEmpty());
        QCOMPARE(damagedCopies(h->data.path()).size(), 1);
        QTRY_VERIFY(h->service.errorOutput().contains(QStringLiteral("damaged")));
        h->authorize();
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 3600).type(), QDBusError::NoError);
    }
};

QTEST_GUILESS_MAIN(ServiceStorageTest)
#include "service_storage_test.moc"
