// Faults: albrisa-alarmd killed with -9 and started again loses no alarm, goes on ringing what was
// ringing (from its first start), rings late what it missed by less than an hour, as one alert
// for what fell due together, and tells what it missed by more; it closes the notifications the
// killed process left; it ends when its bus goes away.
#include "support/service_harness.h"
#include "support/service_test_bed.h"
#include "support/test_notification_server.h"

#include "model/timestamp.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

#include <memory>

using namespace albrisa::test;

namespace {

constexpr int ringTimeout = 15000; // milliseconds

const QString idHint = QStringLiteral("x-albrisa-alarm-id");
const QString idsHint = QStringLiteral("x-albrisa-alarm-ids");
const QString missedTitle = QStringLiteral("Alarma perdida");

// Moves a stored alarm's instant (a fixed one's, or a weekly one's next), as if the service had
// been down while it passed.
constexpr const char* moveInstant = "UPDATE alarms SET at = ?1 WHERE id = ?2";
constexpr const char* ringStart = "SELECT alerting_since FROM alarms WHERE id = ?1";

// "La alarma de las 7:05 no sonó: …" for an instant, as Madrid's clocks read it.
QString missedBody(double at) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(
        qint64(std::floor(albrisa::Timestamp{at}.toUnix())), QTimeZone(serviceZone.toUtf8()));
    return QStringLiteral("La alarma de las %1 no sonó: el dispositivo estaba apagado o la alarma "
                          "no se pudo activar")
        .arg(local.toString(QStringLiteral("H:mm")));
}

} // namespace

class ServiceRestartTest : public QObject, protected ServiceTestBed {
    Q_OBJECT
private:
    int alerts() const {
        return int(std::ranges::count_if(
            notifications.shown(), [](const auto& shown) { return shown.hints.contains(idHint); }));
    }
    int missedNotices() const {
        return int(std::ranges::count_if(
            notifications.shown(), [](const auto& shown) { return shown.summary == missedTitle; }));
    }
    bool alerted(const QString& id) const {
        for (const auto& shown : notifications.shown()) {
            if (shown.hints.value(idHint).toString() == id) {
                return true;
            }
        }
        return false;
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

    void anAlarmMissedWhileDownRingsLateWithinTheHourAndIsToldAfter_data() {
        QTest::addColumn<bool>("weekly");
        QTest::addColumn<double>("missedBy"); // seconds
        QTest::addColumn<bool>("rings");
        for (const bool weekly : {false, true}) {
            const char* kind = weekly ? "weekly" : "fixed";
            QTest::addRow("%s, 30 minutes", kind) << weekly << 1800.0 << true;
            QTest::addRow("%s, 59 minutes", kind) << weekly << 3540.0 << true;
            QTest::addRow("%s, 2 hours", kind) << weekly << 7200.0 << false;
        }
    }
    // Down across the instant (crashed, the device off): within the late window it rings once
    // as the service comes back, and a weekly one then waits for next week; later than that it
    // does not ring, and one notice tells of it.
    void anAlarmMissedWhileDownRingsLateWithinTheHourAndIsToldAfter() {
        QFETCH(bool, weekly);
        QFETCH(double, missedBy);
        QFETCH(bool, rings);
        const double missedAt = std::floor(now() - missedBy);
        const QDateTime local = QDateTime::fromSecsSinceEpoch(
            qint64(albrisa::Timestamp{missedAt}.toUnix()), QTimeZone(serviceZone.toUtf8()));
        QCOMPARE(weekly ? h->scheduleWeekly(alarmId(1), "main", serviceWeekday(missedAt),
                                            local.time().hour(), local.time().minute())
                              .type()
                        : h->scheduleFixed(alarmId(1), "main", now() + 3600).type(),
                 QDBusError::NoError);
        QCOMPARE(h->scheduleWeekly(alarmId(2), "main", 3, 6, 45).type(), QDBusError::NoError);
        h->service.kill();
        QVERIFY(changeStoredRow(h->databasePath(), moveInstant, alarmId(1), missedAt));

        QVERIFY(h->start());
        QCOMPARE(h->alarm(alarmId(2))->value("state").toString(), "scheduled");
        if (rings) {
            QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);
            QCOMPARE(h->alarm(alarmId(1))->value("state").toString(), "alerting");
            if (weekly) {
                QVERIFY(h->alarm(alarmId(1))->value("next").toDouble() > now() + 6 * 86400);
            }
            QCOMPARE(h->settings.lastMissedAlarm(), 0.0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(missedNotices(), 1, ringTimeout);
            QCOMPARE(notifications.latest(missedTitle)->body, missedBody(missedAt));
            QCOMPARE(h->settings.lastMissedAlarm(), missedAt);
            QVERIFY(h->service.errorOutput().contains("did not ring"));
            if (weekly) {
                QCOMPARE(h->alarm(alarmId(1))->value("state").toString(), "scheduled");
                QVERIFY(h->alarm(alarmId(1))->value("next").toDouble() > now());
            } else {
                QVERIFY(!h->alarm(alarmId(1)));
            }
            QTest::qWait(500);
            QVERIFY(!alerted(alarmId(1)));
            // Told once: a restart does not tell it again, and keeps it for the doctor.
            h->service.kill();
            QVERIFY(h->start());
            h->sync();
            QTest::qWait(300);
            QCOMPARE(missedNotices(), 1);
            QCOMPARE(h->settings.lastMissedAlarm(), missedAt);
        }
    }

    // A main alarm and its fifteen re-rings, all passed while the service was down (the last 40 s
    // ago), ring as one alert, whose "Detener" stops them all; missed by more than the late window
    // they are told once.
    void alarmsThatFellDueTogetherRingAsOneAlert_data() {
        QTest::addColumn<double>("lastMissedBy"); // seconds
        QTest::addColumn<bool>("rings");
        QTest::newRow("within the hour") << 40.0 << true;
        QTest::newRow("after the hour") << 3700.0 << false;
    }
    void alarmsThatFellDueTogetherRingAsOneAlert() {
        QFETCH(double, lastMissedBy);
        QFETCH(bool, rings);
        for (int n = 0; n <= 15; ++n) {
            QCOMPARE(
                h->scheduleFixed(alarmId(n + 1), n == 0 ? "main" : "retry", now() + 3600).type(),
                QDBusError::NoError);
        }
        h->service.kill();
        const double last = std::floor(now() - lastMissedBy);
        for (int n = 0; n <= 15; ++n) {
            QVERIFY(changeStoredRow(h->databasePath(), moveInstant, alarmId(n + 1),
                                    last - (15 - n) * 30.0));
        }
        app.clear();

        QVERIFY(h->start());
        if (!rings) {
            QTRY_COMPARE_WITH_TIMEOUT(missedNotices(), 1, ringTimeout);
            QCOMPARE(notifications.latest(missedTitle)->body, missedBody(last - 15 * 30.0));
            QTest::qWait(500);
            QCOMPARE(alerts(), 0);
            QCOMPARE(missedNotices(), 1);
            QVERIFY(h->alarms().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(alerts(), 1, ringTimeout);
        for (int n = 1; n <= 16; ++n) {
            QCOMPARE(h->alarm(alarmId(n))->value("state").toString(), "alerting");
        }
        const auto alert = notifications.shown().first();
        QCOMPARE(alert.summary, "¡Despierta! Haz el reto");
        QCOMPARE(alert.hints.value(idHint).toString(), alarmId(1));
        QCOMPARE(alert.hints.value(idsHint).toString().split(',').size(), 16);
        QTest::qWait(500);
        QCOMPARE(alerts(), 1);

        h->sync();
        notifications.press(alert.id, "stop");
        QTRY_VERIFY_WITH_TIMEOUT(h->alarms().isEmpty(), ringTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 16, ringTimeout);
        QCOMPARE(missedNotices(), 0);
    }

    // Killed while ringing and started again: the ring goes on from its first start (its ten
    // minutes are not counted again), the killed process's notification is closed, and the new
    // one's "Detener" reaches the alarm.
    void aRingGoesOnFromItsFirstStartAndNoDeadButtonIsLeft() {
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 1.0).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(alerted(alarmId(1)), ringTimeout);
        const uint first = notifications.latestWithHint(idHint, alarmId(1))->id;
        QTRY_VERIFY_WITH_TIMEOUT(storedNumber(h->databasePath(), ringStart, alarmId(1)),
                                 ringTimeout);
        const double started = *storedNumber(h->databasePath(), ringStart, alarmId(1));
        h->sync(); // the record of what is on the screen is written with the server's answer

        h->service.kill();
        QTest::qWait(1200);
        QVERIFY(h->start());
        QTRY_VERIFY_WITH_TIMEOUT(notifications.closedByClient().contains(first), ringTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(notifications.countWithHint(idHint, alarmId(1)), 2, ringTimeout);
        QCOMPARE(h->alarm(alarmId(1))->value("state").toString(), "alerting");
        h->service.kill();
        QCOMPARE(storedNumber(h->databasePath(), ringStart, alarmId(1)), started);

        QVERIFY(h->start());
        QTRY_COMPARE_WITH_TIMEOUT(notifications.countWithHint(idHint, alarmId(1)), 3, ringTimeout);
        h->sync();
        app.clear();
        notifications.press(notifications.latestWithHint(idHint, alarmId(1))->id, "stop");
        QTRY_VERIFY_WITH_TIMEOUT(!h->alarm(alarmId(1)), ringTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 1, ringTimeout);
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
