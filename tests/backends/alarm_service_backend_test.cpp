// The alarm-service backend against the real albrisa-alarmd on a private bus.
#include "backends/alarm_service_backend.h"
#include "platform/system_clock.h"
#include "support/service_harness.h"

#include <QTest>

#include <memory>

using namespace albrisa;
using namespace albrisa::test;

namespace {

// Parses the same text that alarmId(n) gives, so the Uuid passed to the backend and the id looked
// up in the harness name the same alarm.
Uuid uuid(int n) {
    return *Uuid::parse(alarmId(n).toStdString());
}

// Runs a nested event loop until the task is done, so D-Bus messages and observer calls can be
// handled in the meantime.
template <typename T> T await(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

} // namespace

// The bus lives for the whole run, while a test function that needs the service starts its own and
// cleanup() ends it, so no alarm or permission carries over. bus is declared before h, so h, which
// is built on it, is destroyed first.
class AlarmServiceBackendTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<ServiceHarness> h;
    SystemClock clock;

    // Returns null if the service does not start, and the callers check that with QVERIFY. The
    // macro cannot be used in here, because on failure it leaves the function with a plain return.
    std::unique_ptr<AlarmServiceBackend> startAuthorized(QStringList arguments = {}) {
        h = std::make_unique<ServiceHarness>(*bus, std::move(arguments));
        if (!h->start()) {
            return nullptr;
        }
        // Permission is granted before the backend exists, so its first refresh already reads
        // "authorized".
        h->authorize();
        return std::make_unique<AlarmServiceBackend>(bus->connection(), clock);
    }

private slots:
    void initTestCase() { bus = std::make_unique<PrivateBus>(); }
    void cleanup() { h.reset(); }
    void cleanupTestCase() { bus.reset(); }

    void weekdaysOutsideOneToSixAreSentAsSaturday() {
        const auto backend = startAuthorized();
        QVERIFY(backend);
        // Nothing waits for the service: the list is there once refresh() has read it.
        QVERIFY(!backend->alarms());
        await(backend->refresh());
        QVERIFY(backend->alarms()->empty());
        QCOMPARE(backend->authorization(), AlarmAuthorization::authorized);
        struct Case {
            Weekday weekday;
            int sent;
        };
        int n = 0;
        // Saturday is 7: the weekdays 1, 6 and 7 pass unchanged, while 0 and 9 are both sent as 7.
        // Each case takes a fresh id from n, so the alarms stand side by side and the size check
        // at the end can expect 5.
        for (const Case& c : {Case{1, 1}, Case{6, 6}, Case{7, 7}, Case{0, 7}, Case{9, 7}}) {
            ++n;
            const auto scheduled =
                await(backend->schedule(uuid(n), AlarmKind::main,
                                        WeeklySchedule{c.weekday, AlarmTime{6, 30}}, std::nullopt));
            QVERIFY2(scheduled, qPrintable(QString::number(c.weekday)));
            QCOMPARE(h->alarm(alarmId(n))->value(QStringLiteral("weekday")).toInt(), c.sent);
        }
        // The picture is current when the calls return.
        QCOMPARE(backend->alarms()->size(), 5u);
    }

    void cancelAndStopAreHarmlessAndShowAtOnce() {
        const auto backend = startAuthorized();
        QVERIFY(backend);
        QVERIFY(await(backend->schedule(uuid(1), AlarmKind::retry,
                                        FixedSchedule{Timestamp{now() + 3600}}, "sonar.caf")));
        backend->cancel(uuid(99));
        backend->stop(uuid(98));
        backend->cancel(uuid(1));
        // No event loop runs between cancel() and this check, so the backend has to take the alarm
        // off its own list at once. The QTRY_VERIFY below then waits for the service to follow.
        QVERIFY(backend->alarms()->empty());
        QTRY_VERIFY(h->alarms().isEmpty());
    }

    // The limit is told apart from every other failure, and each failure reads in Spanish.
    void onlyTheServiceLimitIsALimitError() {
        const auto backend = startAuthorized({QStringLiteral("--max-alarms"), QStringLiteral("1")});
        QVERIFY(backend);
        const FixedSchedule later{Timestamp{now() + 3600}};
        QVERIFY(await(backend->schedule(uuid(1), AlarmKind::main, later, std::nullopt)));

        const auto full = await(backend->schedule(uuid(2), AlarmKind::main, later, std::nullopt));
        QVERIFY(!full);
        QVERIFY(backend->isLimitError(full.error()));

        // Uses id 1 again, which already holds the only place. A new id could be refused for the
        // limit, and the sound error would not be what is tested.
        const auto badSound = await(backend->schedule(uuid(1), AlarmKind::main, later, "../x"));
        QVERIFY(!badSound);
        QVERIFY(!backend->isLimitError(badSound.error()));
        QCOMPARE(badSound.error().localizedDescription,
                 QStringLiteral("El nombre del sonido no es válido."));

        h->service.kill();
        const auto noService =
            await(backend->schedule(uuid(1), AlarmKind::main, later, std::nullopt));
        QVERIFY(!noService);
        QVERIFY(!backend->isLimitError(noService.error()));
        QCOMPARE(noService.error().localizedDescription,
                 QStringLiteral("el servicio de alarmas no responde."));
    }

    // A ringing alarm reaches the observer; each alarm's first ring is kept while it rings.
    void ringsReachTheObserverWithTheirFirstInstant() {
        const auto backend = startAuthorized({QStringLiteral("--no-sound")});
        QVERIFY(backend);
        std::vector<std::vector<SystemAlarm>> updates;
        std::vector<AlarmAuthorization> permissions;
        backend->observe(
            [&](const std::vector<SystemAlarm>& alarms) { updates.push_back(alarms); });
        backend->observeAuthorization([&](AlarmAuthorization a) { permissions.push_back(a); });
        QTRY_VERIFY(!updates.empty());

        // Taken before both calls, so start + 1 and start + 3 are lower bounds for the two rings.
        // The two seconds between them let A ring first and be looked at again once B rings.
        const double start = now();
        QVERIFY(await(backend->schedule(uuid(1), AlarmKind::test,
                                        FixedSchedule{Timestamp{start + 1}}, std::nullopt)));
        QVERIFY(await(backend->schedule(uuid(2), AlarmKind::main,
                                        FixedSchedule{Timestamp{start + 3}}, std::nullopt)));
        QTRY_VERIFY_WITH_TIMEOUT(backend->lastRings().contains(uuid(1)), 10000);
        const Timestamp firstRingOfA = backend->lastRings().at(uuid(1));
        QVERIFY(firstRingOfA.seconds >= start + 1);
        QTRY_VERIFY_WITH_TIMEOUT(backend->lastRings().contains(uuid(2)), 10000);
        // A is still alerting when B starts to ring. Its entry must keep the first instant and not
        // move to that of a later update.
        QCOMPARE(backend->lastRings().at(uuid(1)), firstRingOfA);
        QVERIFY(backend->lastRings().at(uuid(2)).seconds >= start + 3);
        const auto listed = backend->alarms();
        QVERIFY(listed);
        QVERIFY(std::ranges::all_of(*listed, [](const SystemAlarm& a) { return a.isAlerting; }));
        QVERIFY(
            std::ranges::all_of(updates.back(), [](const SystemAlarm& a) { return a.isAlerting; }));

        // Stopped, A leaves the alerting set; its lastRings entry stays.
        backend->stop(uuid(1));
        QTRY_VERIFY(h->alarms().size() == 1);
        QCOMPARE(backend->lastRings().at(uuid(1)), firstRingOfA);

        // A permission change reaches the observer too.
        (void)h->settings.SetAuthorization(QStringLiteral("denied")).waitForFinished();
        QTRY_VERIFY(!permissions.empty() && permissions.back() == AlarmAuthorization::denied);
        QCOMPARE(backend->authorization(), AlarmAuthorization::denied);
        QCOMPARE(await(backend->currentAuthorization()), AlarmAuthorization::denied);
    }

    // An unknown text falls to the strictest answer, so a word added by a service is never taken
    // as permission: "provisional" gives denied, not authorized or notDetermined.
    void permissionTextsTheAppDoesNotKnowAreDenied() {
        struct Case {
            const char* text;
            AlarmAuthorization expected;
        };
        for (const Case& c : {Case{"notDetermined", AlarmAuthorization::notDetermined},
                              Case{"denied", AlarmAuthorization::denied},
                              Case{"authorized", AlarmAuthorization::authorized},
                              Case{"provisional", AlarmAuthorization::denied},
                              Case{"", AlarmAuthorization::denied}}) {
            QCOMPARE(AlarmServiceBackend::authorizationFromText(QString::fromUtf8(c.text)),
                     c.expected);
        }
    }
};

// Supplies a QCoreApplication, whose event loop the D-Bus replies and the QTRY waits depend on,
// without needing a display.
QTEST_GUILESS_MAIN(AlarmServiceBackendTest)

#include "alarm_service_backend_test.moc"
