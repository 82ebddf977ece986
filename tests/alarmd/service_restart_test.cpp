// Faults: albrisa-alarmd killed with -9 and started again loses no alarm, rings again what was
// ringing, rings late what it missed by less than an hour and drops what it missed by more; it
// ends when its bus goes away.
#include "support/service_harness.h"
#include "support/test_notification_server.h"

#include <QTest>

#include <memory>

using namespace albrisa::test;

namespace {

constexpr int ringTimeout = 15000; // milliseconds

const QString idHint = QStringLiteral("x-albrisa-alarm-id");

// Moves a stored fixed alarm's instant, as if the service had been down while it passed.
constexpr const char* moveInstant = "UPDATE alarms SET at = ?1 WHERE id = ?2";

} // namespace

class ServiceRestartTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateBus> bus;
    TestNotificationServer notifications;
    FakeApp app;
    std::unique_ptr<ServiceHarness> h;

    bool alerted(const QString& id) const {
        for (const auto& shown : notifications.shown()) {
            if (shown.hints.value(idHint).toString() == id) {
                return true;
            }
        }
        return false;
    }

private slots:
    void initTestCase() {
        bus = std::make_unique<PrivateBus>();
        QVERIFY(notifications.registerOn(bus->connection()));
        QVERIFY(app.registerOn(bus->connection()));
    }
    void init() {
        notifications.clear();
        h = std::make_unique<ServiceHarness>(*bus);
        QVERIFY(h->start());
        h->authorize();
    }
    void cleanup() { h.reset(); }
    void cleanupTestCase() { bus.reset(); }

    // With its bus gone no one can reach the service: it ends with a failure, not idles on.
    void endsWhenItsBusGoesAway() {
        PrivateBus ownBus;
        ServiceHarness alone(ownBus);
        QVERIFY(alone.start());
        ownBus.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!alone.service.isRunning(), ringTimeout);
        QVERIFY(alone.service.errorOutput().contains("the session bus went away"));
    }

    void keepsEveryPendingAlarmThroughAKill() {
        for (int n = 1; n <= 25; ++n) {
            const QDBusError error =
                n % 2 == 0
                    ? h->scheduleWeekly(alarmId(n), "main", 1 + n % 7, n % 24, n % 60, "sonar.caf")
                    : h->scheduleFixed(alarmId(n), n % 3 == 0 ? "retry" : "test", now() + 3600 * n);
            QCOMPARE(error.type(), QDBusError::NoError);
        }
        const auto before = h->alarms();
        QCOMPARE(before.size(), 25);

        h->service.kill();
        QVERIFY(h->start());
        QCOMPARE(h->alarms(), before);
        QCOMPARE(h->manager.authorization(), "authorized");
    }

    void aRingingAlarmRingsAgainAfterAKill() {
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 1.0).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);

        h->service.kill();
        notifications.clear();
        QVERIFY(h->start());
        QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);
        QCOMPARE(h->alarm(alarmId(1))->value("state").toString(), "alerting");

        // Stopped, it is done and stays done through the next restart.
        h->manager.Stop(alarmId(1)).waitForFinished();
        h->service.kill();
        notifications.clear();
        QVERIFY(h->start());
        QVERIFY(h->alarms().isEmpty());
        QTest::qWait(500);
        QVERIFY(!alerted(alarmId(1)));
    }

    void aFixedAlarmMissedWhileDownRingsLateWithinTheHour_data() {
        QTest::addColumn<double>("missedBy"); // seconds
        QTest::addColumn<bool>("rings");
        QTest::newRow("30 minutes") << 1800.0 << true;
        QTest::newRow("59 minutes") << 3540.0 << true;
        QTest::newRow("2 hours") << 7200.0 << false;
    }
    void aFixedAlarmMissedWhileDownRingsLateWithinTheHour() {
        QFETCH(double, missedBy);
        QFETCH(bool, rings);
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 3600).type(), QDBusError::NoError);
        QCOMPARE(h->scheduleWeekly(alarmId(2), "main", 3, 6, 45).type(), QDBusError::NoError);
        h->service.kill();
        QVERIFY(changeStoredRow(h->databasePath(), moveInstant, alarmId(1), now() - missedBy));

        QVERIFY(h->start());
        QCOMPARE(h->alarm(alarmId(2))->value("state").toString(), "scheduled");
        if (rings) {
            QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);
            QCOMPARE(h->alarm(alarmId(1))->value("state").toString(), "alerting");
        } else {
            QVERIFY(!h->alarm(alarmId(1)));
            QTest::qWait(500);
            QVERIFY(!alerted(alarmId(1)));
        }
    }

    // A service started with --notifications-only offers no alarm framework: what an earlier
    // full run stored does not ring, and is still there for the next full run.
    void aNotificationsOnlyStartRingsNoStoredAlarm() {
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 2.0).type(), QDBusError::NoError);
        h->service.kill();
        notifications.clear();

        ServiceProcess notificationsOnly(*bus, h->data.path(), {"--notifications-only"});
        QVERIFY(notificationsOnly.start());
        QTest::qWait(3000);
        QVERIFY(!alerted(alarmId(1)));
        notificationsOnly.kill();

        QVERIFY(h->start());
        QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);
    }
};

QTEST_GUILESS_MAIN(ServiceRestartTest)
#include "service_restart_test.moc"
