// The controller over the notification backend against the real albrisa-alarmd in its
// notifications-only mode: the same scenario as over the alarm service, then an app restart
// that finds its requests in the centre, and a foreign notification cleared away.
#include "backends/dbus_notification_center.h"
#include "backends/notification_alarm_backend.h"
#include "controller/alarm_controller.h"
#include "platform/memory_key_value_store.h"
#include "platform/system_clock.h"
#include "sound/sound_library.h"
#include "support/coming_minute.h"
#include "support/scoped_environment.h"
#include "support/service_harness.h"

#include "bus/alarm_service_types.h"
#include "bus/notification_center_proxy.h"

#include <QDBusMessage>
#include <QSet>
#include <QTest>

#include <cmath>
#include <memory>

using namespace albrisa;
using namespace albrisa::test;

namespace {

QString idText(const Uuid& id) {
    return QString::fromStdString(id.toString());
}

// How long a delivered alarm counts as ringing here: shorter than the app's, to keep the test
// short.
constexpr double alertingWindow = 10; // seconds

// The controller as main.cpp builds it on this backend.
struct App {
    DBusNotificationCenter center;
    NotificationAlarmBackend backend;
    AlarmController controller;

    App(const PrivateBus& bus, KeyValueStore& store, const Clock& clock, const SoundLibrary& sounds)
        : center(bus.connection()), backend(center, store, clock, alertingWindow),
          controller(backend, store, clock, sounds) {
        backend.setResponder([this] { return controller.stopAction(); },
                             [this] { controller.openChallengeAction(); });
    }
};

} // namespace

class ControllerWithNotificationsTest : public QObject {
    Q_OBJECT
private:
    // The service and the test share the zone, as the app and the service share the system's.
    ScopedEnvironment zone{{"TZ", "Europe/Madrid"}};
    QString zoneId;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<ServiceHarness> h;
    std::unique_ptr<NotificationCenterProxy> centre;
    SystemClock clock;
    MemoryKeyValueStore store;
    SoundLibrary sounds = SoundLibrary::load(testSounds().toStdString());

    QList<QVariantMap> pending() {
        QDBusPendingReply<QList<QVariantMap>> reply = centre->PendingRequests();
        reply.waitForFinished();
        return reply.value();
    }
    QList<QVariantMap> delivered() {
        QDBusPendingReply<QList<QVariantMap>> reply = centre->DeliveredNotifications();
        reply.waitForFinished();
        return reply.value();
    }
    std::optional<QVariantMap> pendingRequest(const QString& id) {
        for (const QVariantMap& request : pending()) {
            if (request.value("id").toString() == id) {
                return request;
            }
        }
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        // A zone whose next whole minute is a few seconds away, so the first test's ring comes
        // soon.
        zoneId = zoneWithNextMinuteIn(10);
        zone.set("TZ", qPrintable(zoneId));
        bus = std::make_unique<PrivateBus>();
        h = std::make_unique<ServiceHarness>(*bus, QStringList{"--notifications-only"}, zoneId);
        QVERIFY(h->start());
        QDBusMessage allow =
            QDBusMessage::createMethodCall(alarm_service::busName, alarm_service::settingsPath,
                                           QStringLiteral("app.albrisa.SystemSettings1"),
                                           QStringLiteral("SetNotificationAuthorization"));
        allow << QStringLiteral("authorized");
        const QDBusMessage reply = bus->connection().call(allow);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
        centre = std::make_unique<NotificationCenterProxy>(
            alarm_service::busName, alarm_service::objectPath, bus->connection());
    }
    void cleanupTestCase() {
        centre.reset();
        h.reset();
        bus.reset();
    }

    // Switched on for every day at the coming minute, the controller keeps one weekly request
    // per day and its re-rings in the centre; the delivery at that minute reaches the
    // controller, which publishes the wake challenge; the alarm stops alerting after its window.
    void aRealDeliveryPublishesTheWakeChallenge() {
        App app(*bus, store, clock, sounds);
        AlarmController& controller = app.controller;
        controller.activate();
        QTRY_VERIFY(controller.isIdle());
        QCOMPARE(controller.authorization(), AlarmAuthorization::authorized);

        const Calendar calendar = clock.calendar();
        const double ring = comingWholeMinute(calendar, clock.now(), 3).seconds;
        const DateComponents at = calendar.components(Timestamp{ring});
        controller.setWeekdays({1, 2, 3, 4, 5, 6, 7});
        controller.setTime(1, true, at.hour, at.minute);
        QCoro::waitFor(controller.enable());
        QTRY_VERIFY_WITH_TIMEOUT(controller.isIdle() && !controller.state().mains.empty(), 5000);

        const AlbrisaState& state = controller.state();
        QCOMPARE(state.mains.size(), 7u);
        // The coming minute's fifteen re-rings (1 to 60 minutes after it) are scheduled ahead.
        QCOMPARE(state.retries.size(), 15u);
        QCOMPARE(pending().size(), qsizetype(state.mains.size() + state.retries.size()));
        for (const MainAlarmRecord& main : state.mains) {
            const auto request = pendingRequest(idText(main.id));
            QVERIFY(request);
            const QVariantMap trigger = qdbus_cast<QVariantMap>(request->value("trigger"));
            QCOMPARE(trigger.value("weekday").toInt(), main.weekday);
            QCOMPARE(trigger.value("hour").toInt(), at.hour);
            QCOMPARE(trigger.value("minute").toInt(), at.minute);
            QVERIFY(trigger.value("repeats").toBool());
        }
        for (const RetryRecord& retry : state.retries) {
            const auto request = pendingRequest(idText(retry.id));
            QVERIFY(request);
            QCOMPARE(request->value("next").toDouble(), retry.fireDate.seconds);
        }

        QTRY_VERIFY_WITH_TIMEOUT(controller.hasAlertingAlarm(), 80000);
        QTRY_VERIFY(controller.challenge().has_value());
        const auto* wake = std::get_if<ChallengeRequest::Wake>(&controller.challenge()->purpose);
        QVERIFY(wake);
        QCOMPARE(wake->occurrence.seconds, ring);
        QCOMPARE(delivered().size(), 1);

        // Nobody answers: the ring counts for the window after the delivery, then no more.
        QTRY_VERIFY_WITH_TIMEOUT(!app.backend.alarms()->empty(), 1000);
        QTest::qWait(int((ring + alertingWindow + 1 - clock.now().seconds) * 1000));
        const auto alarms = app.backend.alarms();
        QVERIFY(alarms);
        QVERIFY(std::ranges::none_of(*alarms, &SystemAlarm::isAlerting));
    }

    // A new app over the same store reads its requests back from the centre and schedules
    // nothing twice; a foreign request and its delivered notification are left out and cleared
    // away.
    void anAppRestartRebuildsItsPictureFromTheCentre() {
        const qsizetype before = pending().size();
        QVERIFY(before > 0);
        const double soon = std::ceil(now()) + 2;
        const DateComponents local =
            Calendar::fixed(zoneId.toStdString()).components(Timestamp{soon});
        const QVariantMap trigger{{"year", local.year},     {"month", local.month},
                                  {"day", local.day},       {"hour", local.hour},
                                  {"minute", local.minute}, {"second", int(local.second)},
                                  {"repeats", false}};
        const QVariantMap content{{"title", "Otra app"}, {"body", "Hola"}};
        QDBusPendingReply<> added = centre->AddRequest(QStringLiteral("ajena"), content, trigger);
        added.waitForFinished();
        QVERIFY2(!added.isError(), qPrintable(added.error().message()));
        QTRY_VERIFY_WITH_TIMEOUT(std::ranges::any_of(delivered(),
                                                     [](const QVariantMap& notification) {
                                                         return notification.value("id") == "ajena";
                                                     }),
                                 10000);

        App app(*bus, store, clock, sounds);
        app.controller.activate();
        QTRY_VERIFY_WITH_TIMEOUT(app.controller.isIdle(), 10000);
        // Every request in the centre is one the state records, and the reverse. The wake left
        // unfinished above keeps its fifteen re-rings (the first is still a minute away) and
        // the next occurrence, tomorrow, gets its own fifteen ahead, as every next one does:
        // 7 + 15 + 15, nothing twice.
        const AlbrisaState& state = app.controller.state();
        QSet<QString> recorded;
        for (const MainAlarmRecord& main : state.mains) {
            recorded.insert(idText(main.id));
        }
        for (const RetryRecord& retry : state.retries) {
            recorded.insert(idText(retry.id));
        }
        QSet<QString> listed;
        for (const QVariantMap& request : pending()) {
            listed.insert(request.value("id").toString());
        }
        QCOMPARE(listed, recorded);
        QCOMPARE(before, 7 + 15);
        QCOMPARE(listed.size(), 7 + 15 + 15);
        QVERIFY(std::ranges::none_of(delivered(), [](const QVariantMap& notification) {
            return notification.value("id") == "ajena";
        }));
        const auto alarms = app.backend.alarms();
        QVERIFY(alarms);
        QCOMPARE(qsizetype(alarms->size()), listed.size());
    }
};

QTEST_GUILESS_MAIN(ControllerWithNotificationsTest)
#include "controller_with_notifications_test.moc"
