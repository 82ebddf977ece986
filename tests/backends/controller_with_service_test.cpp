// The controller over the alarm-service backend against the real albrisa-alarmd: what the
// reconciliation keeps in the service, and a real ring reaching the controller.
#include "backends/alarm_service_backend.h"
#include "controller/alarm_controller.h"
#include "platform/memory_key_value_store.h"
#include "platform/system_clock.h"
#include "sound/sound_library.h"
#include "support/coming_minute.h"
#include "support/scoped_environment.h"
#include "support/service_harness.h"

#include <QTest>

#include <cmath>
#include <memory>

using namespace albrisa;
using namespace albrisa::test;

namespace {

QString idText(const Uuid& id) {
    return QString::fromStdString(id.toString());
}

} // namespace

class ControllerWithServiceTest : public QObject {
    Q_OBJECT
private:
    // The service and the test share the zone, as the app and the service share the system's.
    ScopedEnvironment zone{{"TZ", "Europe/Madrid"}};
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<ServiceHarness> h;
    SystemClock clock;
    MemoryKeyValueStore store;
    SoundLibrary sounds = SoundLibrary::load(testSounds().toStdString());

private slots:
    void initTestCase() { bus = std::make_unique<PrivateBus>(); }
    void cleanupTestCase() {
        h.reset();
        bus.reset();
    }

    // Switched on for every day at the coming minute, the controller keeps one weekly main per
    // day and its re-rings in the service; when the main rings, the controller hears it and
    // publishes the wake challenge; starting the challenge silences the ring and moves the
    // next re-ring 75 s ahead.
    void aRealRingPublishesTheWakeChallenge() {
        // A zone whose next whole minute is a few seconds away, so the ring comes soon.
        const QString nearMinute = zoneWithNextMinuteIn(8);
        zone.set("TZ", qPrintable(nearMinute));
        h = std::make_unique<ServiceHarness>(*bus, QStringList{}, nearMinute);
        QVERIFY(h->start());
        h->authorize();
        AlarmServiceBackend backend(bus->connection(), clock);
        AlarmController controller(backend, store, clock, sounds);
        controller.activate();
        QTRY_VERIFY(controller.isIdle());

        // At least 3 s ahead, so the service is told before the instant.
        const Calendar calendar = clock.calendar();
        const double ring = comingWholeMinute(calendar, clock.now(), 3).seconds;
        const DateComponents at = calendar.components(Timestamp{ring});
        controller.setWeekdays({1, 2, 3, 4, 5, 6, 7});
        controller.setTime(1, true, at.hour, at.minute);
        QCOMPARE(controller.state().settings.weekdays.size(), 7u);
        QCOMPARE(controller.state().settings.hour, at.hour);
        QCOMPARE(controller.state().settings.minute, at.minute);
        QCoro::waitFor(controller.enable());
        QTRY_VERIFY_WITH_TIMEOUT(controller.isIdle() && !controller.state().mains.empty(), 5000);

        // Every alarm the state records is in the service, with its kind.
        const AlbrisaState& state = controller.state();
        QCOMPARE(state.mains.size(), 7u);
        const auto listed = h->alarms();
        QCOMPARE(listed.size(), qsizetype(state.mains.size() + state.retries.size()));
        for (const MainAlarmRecord& main : state.mains) {
            const auto alarm = h->alarm(idText(main.id));
            QVERIFY(alarm);
            QCOMPARE(alarm->value("kind").toString(), "main");
            QCOMPARE(alarm->value("schedule").toString(), "weekly");
            QCOMPARE(alarm->value("weekday").toInt(), main.weekday);
            QCOMPARE(alarm->value("hour").toInt(), at.hour);
            QCOMPARE(alarm->value("minute").toInt(), at.minute);
        }
        for (const RetryRecord& retry : state.retries) {
            const auto alarm = h->alarm(idText(retry.id));
            QVERIFY(alarm);
            QCOMPARE(alarm->value("kind").toString(), "retry");
            QCOMPARE(alarm->value("at").toDouble(), retry.fireDate.seconds);
        }

        QTRY_VERIFY_WITH_TIMEOUT(controller.hasAlertingAlarm(), 80000);
        QVERIFY(clock.now().seconds >= ring);
        QTRY_VERIFY(controller.challenge().has_value());
        const auto* wake = std::get_if<ChallengeRequest::Wake>(&controller.challenge()->purpose);
        QVERIFY(wake);
        QCOMPARE(wake->occurrence.seconds, ring);
        QVERIFY(!wake->isTest);

        controller.challengeStarted(*controller.challenge());
        QTRY_VERIFY(controller.isIdle() && !controller.hasAlertingAlarm());
        const double started = clock.now().seconds;
        const auto after = h->alarms();
        QVERIFY(std::ranges::none_of(after, [](const QVariantMap& alarm) {
            return alarm.value("state").toString() == "alerting";
        }));
        double nearest = INFINITY;
        for (const QVariantMap& alarm : after) {
            if (alarm.value("kind").toString() == "retry") {
                nearest = std::min(nearest, alarm.value("next").toDouble());
            }
        }
        QVERIFY2(std::abs(nearest - (started + 75)) < 5,
                 qPrintable(QString::number(nearest - started)));
    }
};

QTEST_GUILESS_MAIN(ControllerWithServiceTest)
#include "controller_with_service_test.moc"
