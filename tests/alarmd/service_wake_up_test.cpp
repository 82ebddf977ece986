// Wake-ups from suspend: the real service with a stand-in for KDE's power manager and for
// logind's sleep locks on the private bus, and the CLOCK_REALTIME_ALARM timer in process.
#include "alarmd/wakeups/alarm_timer_wake_up.h"
#include "bus/notification_center_proxy.h"
#include "model/timestamp.h"
#include "support/service_harness.h"
#include "support/service_test_bed.h"
#include "support/test_logind.h"
#include "support/test_notification_server.h"
#include "support/test_power_manager.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace albrisa::test;

namespace {

constexpr int waitTimeout = 10000; // milliseconds

// What the power manager is asked for: whole Unix seconds, rounded down.
qint64 wakeAt(double at) {
    return static_cast<qint64>(std::floor(albrisa::Timestamp{at}.toUnix()));
}

// User and system CPU time a process has used, in seconds; -1 when it cannot be read.
double cpuSeconds(qint64 pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), {});
    const auto name = line.rfind(')');
    if (name == std::string::npos) {
        return -1;
    }
    std::istringstream fields(line.substr(name + 2));
    const std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
    if (values.size() < 13) {
        return -1;
    }
    // From the state, the third field: utime is the 14th, stime the 15th.
    return double(std::stoll(values[11]) + std::stoll(values[12])) / double(sysconf(_SC_CLK_TCK));
}

QVariantMap content(const QString& title) {
    return {{"title", title},
            {"body", "Es la hora"},
            {"sound", "sonar.caf"},
            {"category", QString()},
            {"interruptionLevel", "timeSensitive"},
            {"relevanceScore", 1.0}};
}

} // namespace

class ServiceWakeUpTest : public QObject, protected ServiceTestBed {
    Q_OBJECT
private:
    TestPowerManager powerManager;
    TestLogind logind;

    void startAuthorized() {
        QVERIFY(startService());
        h->authorize();
    }
    bool logSays(const QString& text) { return h->service.errorOutput().contains(text); }
    bool holds(qint64 at) {
        const auto held = powerManager.only();
        return held && held->at == at;
    }

private slots:
    void initTestCase() {
        QVERIFY(openBus());
        QVERIFY(logind.registerOn(bus->connection()));
    }
    void cleanup() {
        stopService();
        powerManager.unregisterFrom(bus->connection());
    }
    void cleanupTestCase() { closeBus(); }

    // The earliest instant of both halves is the one requested, moved by every change and
    // cleared when nothing is left; a callback for a cookie taken back changes nothing.
    void thePowerManagerHoldsTheEarliestInstantOfBothHalves() {
        QVERIFY(powerManager.registerOn(bus->connection()));
        startAuthorized();
        QTRY_VERIFY_WITH_TIMEOUT(logSays("through power-manager"), waitTimeout);

        const double later = now() + 3600;
        const double sooner = now() + 1800;
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", later).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(holds(wakeAt(later)), waitTimeout);
        const auto first = *powerManager.only();
        QCOMPARE(first.path, "/app/albrisa/WakeUp");

        // Two days on, so that it is never the earliest, whatever the day and hour of the run.
        QCOMPARE(
            h->scheduleWeekly(alarmId(2), "main", serviceWeekday(now() + 2 * 86400), 6, 0).type(),
            QDBusError::NoError);
        QCOMPARE(h->scheduleFixed(alarmId(3), "main", sooner).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(holds(wakeAt(sooner)), waitTimeout);

        // A notification request due first, from the other half.
        NotificationCenterProxy center(QStringLiteral("app.albrisa.AlarmService"),
                                       QStringLiteral("/app/albrisa/AlarmService"),
                                       bus->connection());
        auto granted = h->settings.SetNotificationAuthorization("authorized");
        granted.waitForFinished();
        QVERIFY(!granted.isError());
        const auto [trigger, soonest] = triggerAhead(600);
        auto added = center.AddRequest("pronto", content("Pronto"), trigger);
        added.waitForFinished();
        QVERIFY2(!added.isError(), qPrintable(added.error().message()));
        QTRY_VERIFY_WITH_TIMEOUT(holds(wakeAt(soonest)), waitTimeout);
        auto removed = center.RemovePendingRequests({"pronto"});
        removed.waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(holds(wakeAt(sooner)), waitTimeout);

        // A stale cookie is ignored; the current one's callback asks again for what is next.
        const auto current = *powerManager.only();
        powerManager.fire(first, bus->connection());
        h->sync();
        QCOMPARE(powerManager.only()->cookie, current.cookie);
        powerManager.fire(current, bus->connection());
        QTRY_VERIFY_WITH_TIMEOUT(holds(wakeAt(sooner)), waitTimeout);
        QVERIFY(powerManager.only()->cookie != current.cookie);

        h->manager.Cancel(alarmId(3)).waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(powerManager.only() && powerManager.only()->at < wakeAt(later),
                                 waitTimeout); // the weekly alarm's next instant, or the fixed one
        h->manager.Cancel(alarmId(2)).waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(holds(wakeAt(later)) || powerManager.held().empty(), waitTimeout);
        h->manager.Cancel(alarmId(1)).waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(powerManager.held().empty(), waitTimeout);
    }

    // The provider follows the power manager: present at start, absent, appearing, vanishing.
    void theProviderFollowsThePowerManager() {
        const QString fallback = ::geteuid() == 0 ? "through alarm-timer" : "will not wake";
        startAuthorized();
        QTRY_VERIFY_WITH_TIMEOUT(logSays(fallback), waitTimeout);
        const double at = now() + 3600;
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", at).type(), QDBusError::NoError);
        QVERIFY(!logSays("through power-manager"));

        QVERIFY(powerManager.registerOn(bus->connection()));
        QTRY_VERIFY_WITH_TIMEOUT(logSays("through power-manager"), waitTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(holds(wakeAt(at)), waitTimeout);

        powerManager.unregisterFrom(bus->connection());
        // The alarm timer is named again; "none" is said only once.
        QTRY_COMPARE_WITH_TIMEOUT(h->service.errorOutput().count(fallback),
                                  ::geteuid() == 0 ? 2 : 1, waitTimeout);
    }

    // Without CAP_WAKE_ALARM and without a power manager nothing wakes the machine, and the
    // log says so once.
    void withoutTheCapabilityTheServiceSaysAlarmsWillNotWake() {
        h = std::make_unique<ServiceHarness>(*bus);
        h->service.dropWakeAlarm();
        QVERIFY(h->start());
        QTRY_VERIFY_WITH_TIMEOUT(logSays("alarms will not wake the phone from suspend"),
                                 waitTimeout);
        QVERIFY(!logSays("through alarm-timer"));
    }

    // As root the alarm timer can be made, armed and fires.
    void theAlarmTimerFiresAsRoot() {
        if (::geteuid() != 0) {
            QSKIP("only root holds CAP_WAKE_ALARM here");
        }
        const auto timer = albrisa::alarmd::AlarmTimerWakeUp::create();
        QVERIFY(timer);
        QSignalSpy fired(timer.get(), &albrisa::alarmd::AlarmTimerWakeUp::fired);
        bool done = false;
        timer->request(albrisa::Timestamp{now() + 1.0}, [&] { done = true; });
        QVERIFY(done);
        QVERIFY(fired.wait(waitTimeout));
    }

    // Woken on the whole second before its instant, the service waits idle for the instant:
    // the same wake-up asked for again would wake it at once, again and again.
    void anEarlyWakeUpLeavesTheServiceIdleUntilTheInstant() {
        if (::geteuid() != 0) {
            QSKIP("only root holds CAP_WAKE_ALARM here");
        }
        startAuthorized();
        QTRY_VERIFY_WITH_TIMEOUT(logSays("through alarm-timer"), waitTimeout);
        const qint64 pid = h->service.processId();
        const double before = cpuSeconds(pid);
        QVERIFY(before >= 0);
        // Late in a second about two seconds ahead: woken some 0.9 s before it.
        const double at = std::floor(now()) + 2.9;
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", at).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(
            h->alarm(alarmId(1)).value_or(QVariantMap{}).value("state") == "alerting", waitTimeout);
        const double used = cpuSeconds(pid) - before;
        QVERIFY2(used < 0.3, qPrintable(QString("%1 s of CPU up to the ring").arg(used)));
    }

    // A sleep waits until the wake-up is asked for again, then the lock goes; a resume takes a
    // new lock and rings at once what came due while the machine slept, and the device is kept
    // awake (a block lock) while that ring lasts, and only then.
    void aSleepWaitsForTheWakeUpAndAResumeRingsWhatCameDue() {
        QVERIFY(powerManager.registerOn(bus->connection()));
        startAuthorized();
        QTRY_COMPARE_WITH_TIMEOUT(logind.heldLocks(), 1, waitTimeout);
        const int taken = logind.locksTaken();
        const double at = now() + 2.0;
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", at).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(holds(wakeAt(at)), waitTimeout);
        const uint before = powerManager.only()->cookie;
        const int blocks = logind.locksTaken("block");
        QCOMPARE(logind.heldLocks("block"), 0); // nothing rings yet

        // Anyone else on the bus who says a sleep comes is not logind: the wake-up is not asked
        // for again (a renewal would be in this process's queue once the service has answered).
        QDBusConnection stranger =
            QDBusConnection::connectToBus(bus->address(), QStringLiteral("stranger"));
        QDBusMessage sleep = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        sleep << true;
        QVERIFY(stranger.send(sleep));
        h->sync(stranger);
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
        QCoreApplication::processEvents();
        QCOMPARE(powerManager.only()->cookie, before);
        QCOMPARE(logind.heldLocks(), 1);

        logind.announce(true);
        QTRY_COMPARE_WITH_TIMEOUT(logind.heldLocks(), 0, waitTimeout);
        QVERIFY(holds(wakeAt(at)));
        QVERIFY(powerManager.only()->cookie != before); // asked for again before the lock went

        // The machine sleeps past the instant.
        QVERIFY(h->service.pause(true));
        QTest::qWait(int((at - now()) * 1000) + 500);
        QVERIFY(h->service.pause(false));
        logind.announce(false);
        QTRY_COMPARE_WITH_TIMEOUT(logind.heldLocks(), 1, waitTimeout);
        QCOMPARE(logind.locksTaken(), taken + 1);
        QTRY_VERIFY_WITH_TIMEOUT(h->alarm(alarmId(1)).has_value() &&
                                     h->alarm(alarmId(1))->value("state") == "alerting",
                                 waitTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(logind.heldLocks("block"), 1, waitTimeout);
        QCOMPARE(logind.blocked().last(), "sleep:idle");

        h->manager.Stop(alarmId(1)).waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(logind.heldLocks("block"), 0, waitTimeout);
        QCOMPARE(logind.locksTaken("block"), blocks + 1);
        QCOMPARE(logind.heldLocks(), 1); // the delay lock stays
    }

    // Two rings that overlap hold one block lock, let go when the last of them ends.
    void theDeviceStaysAwakeUntilTheLastRingEnds() {
        startAuthorized();
        const int taken = logind.locksTaken("block");
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 1.0).type(), QDBusError::NoError);
        QCOMPARE(h->scheduleFixed(alarmId(2), "retry", now() + 2.0).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(
            h->alarm(alarmId(2)).value_or(QVariantMap{}).value("state") == "alerting", waitTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(logind.heldLocks("block"), 1, waitTimeout);
        h->manager.Stop(alarmId(1)).waitForFinished();
        h->sync();
        QCOMPARE(logind.heldLocks("block"), 1);
        h->manager.Cancel(alarmId(2)).waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(logind.heldLocks("block"), 0, waitTimeout);
        QCOMPARE(logind.locksTaken("block"), taken + 1);
    }
};

QTEST_GUILESS_MAIN(ServiceWakeUpTest)
#include "service_wake_up_test.moc"
