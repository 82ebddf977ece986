// The D-Bus notification centre against the real albrisa-alarmd, started in its
// notifications-only mode on a private bus.
#include "backends/dbus_notification_center.h"
#include "model/calendar.h"
#include "support/scoped_environment.h"
#include "support/service_harness.h"

#include "bus/alarm_service_types.h"

#include <QCoroTask>
#include <QDBusMessage>
#include <QTest>

#include <cmath>

using namespace albrisa;
using namespace albrisa::notifications;
using namespace albrisa::test;

namespace {

// Blocks the test while a nested event loop runs, so that D-Bus replies and signals can still
// reach this thread until the task ends. The task is moved in because it has a single owner.
template <typename T> T run(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// Year, month, day and second stay unset. The same value is later compared with what the service
// lists, so an absent component that came back as zero would fail the test.
CalendarTrigger weeklyTrigger() {
    CalendarTrigger trigger;
    trigger.weekday = 2;
    trigger.hour = 7;
    trigger.minute = 5;
    trigger.repeats = true;
    return trigger;
}

NotificationContent content() {
    return NotificationContent{
        .title = QStringLiteral("Prueba de Albrisa"),
        .body = QStringLiteral("Vuelve a sonar hasta que completes el reto en Albrisa."),
        .sound = std::nullopt,
        .categoryId = QStringLiteral("albrisa.alarm"),
        .threadId = QStringLiteral("albrisa.alarm"),
        .interruptionLevel = InterruptionLevel::timeSensitive,
        .relevanceScore = 1.0,
    };
}

// The settings page's switch for the notification permission.
void setPermission(const PrivateBus& bus, const QString& status) {
    // The call blocks until the service answers, so the new permission has been accepted before
    // the caller goes on. An error reply fails the test with the service's own message.
    QDBusMessage call =
        QDBusMessage::createMethodCall(alarm_service::busName, alarm_service::settingsPath,
                                       QStringLiteral("app.albrisa.SystemSettings1"),
                                       QStringLiteral("SetNotificationAuthorization"));
    call << status;
    const QDBusMessage reply = bus.connection().call(call);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

} // namespace

// Each test builds its own bus and service, so permissions and requests from one cannot show up in
// the other. The zone is a member so that it is set before either service starts and inherits it.
class DBusNotificationCenterServiceTest : public QObject {
    Q_OBJECT
private:
    // The service and the test share the zone.
    ScopedEnvironment zone{{"TZ", "Europe/Madrid"}};

private slots:
    void refusesRequestsUntilAuthorizedWithTheServicesText();
    void requestsGoPendingAndADeliveryIsHeard();
};

void DBusNotificationCenterServiceTest::refusesRequestsUntilAuthorizedWithTheServicesText() {
    PrivateBus bus;
    ServiceHarness service(bus, {QStringLiteral("--notifications-only")});
    QVERIFY(service.start());
    DBusNotificationCenter center(bus.connection());

    // The outer result says whether the bus call worked, and the value inside it is the
    // permission. A fresh service starts undetermined, which the refusal below depends on.
    const auto status = run(center.authorizationStatus());
    QVERIFY(status);
    QCOMPARE(*status, NotificationAuthorizationStatus::notDetermined);

    // The request itself is well formed, and the other test has the same one accepted, so the
    // missing permission is the only ground for refusing it.
    const auto refused = run(center.add(
        NotificationRequest{.id = alarmId(1), .content = content(), .trigger = weeklyTrigger()}));
    QVERIFY(!refused);
    QCOMPARE(refused.error().name,
             QStringLiteral("app.albrisa.NotificationCenter1.Error.NotAuthorized"));
    QVERIFY(!refused.error().localizedDescription.isEmpty());
    // A non-empty text could still be the one used when the service does not answer. Ruling that
    // text out shows that the service replied and that its own explanation reached the caller.
    QVERIFY(refused.error().localizedDescription !=
            QStringLiteral("el servicio de alarmas no responde."));
}

// A weekly request and a one-shot one two seconds ahead are listed with their triggers; the
// one-shot one is delivered, heard, listed and then removed.
void DBusNotificationCenterServiceTest::requestsGoPendingAndADeliveryIsHeard() {
    PrivateBus bus;
    ServiceHarness service(bus, {QStringLiteral("--notifications-only")});
    QVERIFY(service.start());
    // Permission comes before any add, since an undetermined service refuses requests.
    setPermission(bus, QStringLiteral("authorized"));
    DBusNotificationCenter center(bus.connection());
    QCOMPARE(*run(center.authorizationStatus()), NotificationAuthorizationStatus::authorized);
    QString heardId;
    center.setPresentHandler([&](const QString& id, Timestamp) { heardId = id; });

    QVERIFY(run(center.add(
        NotificationRequest{.id = alarmId(1), .content = content(), .trigger = weeklyTrigger()})));
    const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");
    // Rounded up to a whole second because the trigger has no fractions: at 100.3 this gives 103,
    // so the delivery is between two and three seconds away. That leaves time to add and list the
    // request first.
    const Timestamp soon{std::ceil(now()) + 2};
    const DateComponents local = madrid.components(soon);
    CalendarTrigger once;
    // A full date and time without a weekday names a single instant. The components are taken in
    // Madrid because the service matches them against its own local time.
    once.year = local.year;
    once.month = local.month;
    once.day = local.day;
    once.hour = local.hour;
    once.minute = local.minute;
    once.second = static_cast<int>(local.second);
    QVERIFY(run(
        center.add(NotificationRequest{.id = alarmId(2), .content = content(), .trigger = once})));

    const auto pending = run(center.pendingRequests());
    QVERIFY(pending);
    QCOMPARE(pending->size(), std::size_t(2));
    // Requests are told apart by id, so the test does not depend on the order of the list.
    for (const PendingNotification& request : *pending) {
        const bool isWeekly = request.id == alarmId(1);
        QVERIFY(request.trigger == (isWeekly ? weeklyTrigger() : once));
        QVERIFY(request.nextFire);
        // The exact instant is checked for the one-shot request alone. The weekly one's next
        // instant depends on the day the test runs, so it need only be present.
        if (!isWeekly) {
            QCOMPARE(request.nextFire->seconds, soon.seconds);
        }
    }

    // The wait keeps the event loop turning so the delivery can be heard, and ten seconds leaves
    // ample room over the three at most that the trigger needs.
    QTRY_COMPARE_WITH_TIMEOUT(heardId, alarmId(2), 10000);
    const auto delivered = run(center.deliveredNotifications());
    QVERIFY(delivered);
    QCOMPARE(delivered->size(), std::size_t(1));
    QCOMPARE(delivered->front().id, alarmId(2));
    // The delivery time comes from the running service, so it is compared with a tolerance instead
    // of exactly.
    QVERIFY(std::fabs(delivered->front().deliveredAt - soon) < 5);

    // Sent without waiting, counted until answered (an exit waits for them).
    center.removeDeliveredNotifications({alarmId(2)});
    center.removePendingRequests({alarmId(1)});
    // No event loop has run since the two removals, so their replies cannot have been handled yet.
    // Waiting for the count to clear then ensures both removals are done before the lists are read
    // again.
    QVERIFY(center.hasCallsInFlight());
    QTRY_VERIFY(!center.hasCallsInFlight());
    QVERIFY(run(center.deliveredNotifications())->empty());
    QVERIFY(run(center.pendingRequests())->empty());
}

QTEST_GUILESS_MAIN(DBusNotificationCenterServiceTest)
#include "dbus_notification_center_service_test.moc"
