// The controller over the notification backend: its main alarms become weekly notification
// requests, and a delivery while the app runs publishes the wake challenge.
#include "fake_notification_center.h"

#include "backends/notification_alarm_backend.h"
#include "controller/alarm_controller.h"
#include "platform/memory_key_value_store.h"
#include "platform/virtual_clock.h"
#include "sound/sound_library.h"

#include <QTest>

#include <algorithm>

using namespace albrisa;
using namespace albrisa::notifications;

namespace {

// A single calendar, built on first use, serves both the clock and at(), so every wall-clock time
// in the test is read in the same time zone.
const Calendar& madrid() {
    static const Calendar calendar = Calendar::fixed("Europe/Madrid", "es_ES");
    return calendar;
}

// The result of makeInstant is dereferenced unchecked, so pass only local times that exist in this
// calendar.
Timestamp at(int year, int month, int day, int hour, int minute) {
    return *madrid().makeInstant(year, month, day, hour, minute);
}

QString idText(const Uuid& id) {
    return QString::fromStdString(id.toString());
}

} // namespace

class NotificationControllerTest : public QObject {
    Q_OBJECT
private slots:
    void aDeliveryPublishesTheWakeChallenge();
};

// Switched on for Monday to Friday at 07:00 on Monday at 06:00; Monday's notification is
// delivered at 07:00.
void NotificationControllerTest::aDeliveryPublishesTheWakeChallenge() {
    VirtualClock clock(at(2026, 3, 2, 6, 0), madrid());
    MemoryKeyValueStore store;
    FakeNotificationCenter center(clock);
    center.status = NotificationAuthorizationStatus::authorized;
    const SoundLibrary sounds("/nonexistent", {{"alba.caf", "Alba"}, {"brisa.caf", "Brisa"}});
    NotificationAlarmBackend backend(center, store, clock);
    AlarmController controller(backend, store, clock, sounds);
    // The callbacks are attached after both objects exist: the controller's constructor takes the
    // backend, while the callbacks need the controller.
    backend.setResponder([&controller] { return controller.stopAction(); },
                         [&controller] { controller.openChallengeAction(); });
    // Runs pending work in rounds until the controller reports idle. After 100 rounds it returns
    // anyway, so a controller that stays busy shows up as a failed check later and not as a hung
    // test.
    const auto settle = [&controller] {
        for (int i = 0; i < 100; ++i) {
            VirtualClock::settle();
            if (controller.isIdle()) {
                return;
            }
        }
    };
    const auto advance = [&](double seconds) {
        clock.advance(seconds);
        settle();
    };

    controller.activate();
    settle();
    // Weekday numbers start at Sunday = 1, so 2 to 6 are Monday to Friday.
    controller.setWeekdays({2, 3, 4, 5, 6});
    controller.setTime(0, true, 7, 0);
    // The task is held while virtual time moves on, because enabling finishes only as the event
    // loop and clock are driven. isReady() then proves it ended within that one second.
    QCoro::Task<> enabling = controller.enable();
    advance(1);
    QVERIFY(enabling.isReady());

    const std::vector<MainAlarmRecord>& mains = controller.state().mains;
    QCOMPARE(mains.size(), std::size_t(5));
    // The rest are the re-rings that follow each main.
    QCOMPARE(std::ranges::count(center.added, QStringLiteral("¡Despierta! Haz el reto"),
                                [](const NotificationRequest& r) { return r.content.title; }),
             5);
    // Found by weekday rather than by position, so the test doesn't depend on the order of the
    // mains.
    const MainAlarmRecord* monday = nullptr;
    for (const MainAlarmRecord& main : mains) {
        const NotificationRequest* request = center.request(idText(main.id));
        QVERIFY(request);
        CalendarTrigger expected;
        expected.weekday = main.weekday;
        expected.hour = 7;
        expected.minute = 0;
        expected.repeats = true;
        QVERIFY(request->trigger == expected);
        QCOMPARE(request->content.title, QStringLiteral("¡Despierta! Haz el reto"));
        if (main.weekday == 2) {
            monday = &main;
        }
    }
    QVERIFY(monday);
    // With no challenge before the delivery, the one found afterwards must come from what follows.
    QVERIFY(!controller.challenge());

    // The clock already moved one second while enabling, so the step is computed: 3599 s remain
    // until 07:00, not 3600.
    advance(at(2026, 3, 2, 7, 0) - clock.now());
    center.deliver(idText(monday->id));
    settle();
    QVERIFY(controller.hasAlertingAlarm());
    QVERIFY(controller.challenge().has_value());
    advance(1);
}

QTEST_GUILESS_MAIN(NotificationControllerTest)
#include "notification_controller_test.moc"
