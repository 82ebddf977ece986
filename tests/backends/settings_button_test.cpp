// "Abrir Ajustes" on both backends against the real albrisa-alarmd: the service asks the user for
// the permission again, whatever it is now, and the answer becomes the permission.
#include "backends/alarm_service_backend.h"
#include "backends/dbus_notification_center.h"
#include "backends/notification_alarm_backend.h"
#include "platform/memory_key_value_store.h"
#include "platform/system_clock.h"
#include "support/service_harness.h"
#include "support/test_notification_server.h"

#include <QTest>

#include <memory>

using namespace albrisa;
using namespace albrisa::test;

class SettingsButtonTest : public QObject {
    Q_OBJECT
private slots:
    // The flag picks both the service's mode and the backend under test. The question differs per
    // row because each mode asks for its own permission, and the test finds the notification by
    // that text.
    void asksForThePermissionAgain_data() {
        QTest::addColumn<bool>("alarmService");
        QTest::addColumn<QString>("question");
        QTest::newRow("alarm service") << true << "¿Permitir que Albrisa programe alarmas?";
        QTest::newRow("notifications only")
            << false << "¿Permitir que Albrisa te envíe notificaciones?";
    }
    void asksForThePermissionAgain() {
        QFETCH(bool, alarmService);
        QFETCH(QString, question);
        PrivateBus bus;
        TestNotificationServer notifications;
        // The notification server takes its place on the private bus before the service starts, so
        // the service's questions have somewhere to arrive.
        QVERIFY(notifications.registerOn(bus.connection()));
        ServiceHarness h(bus, alarmService ? QStringList{}
                                           : QStringList{QStringLiteral("--notifications-only")});
        QVERIFY(h.start());
        // Starting from authorized makes the later denial a visible change, and shows that the
        // question is asked even when permission is already granted.
        auto granted = alarmService
                           ? h.settings.SetAuthorization(QStringLiteral("authorized"))
                           : h.settings.SetNotificationAuthorization(QStringLiteral("authorized"));
        granted.waitForFinished();
        QVERIFY(!granted.isError());

        SystemClock clock;
        MemoryKeyValueStore store;
        DBusNotificationCenter center(bus.connection());
        // Declared after the clock, store and center, so it is destroyed before the objects it was
        // built on.
        std::unique_ptr<AlarmBackend> backend;
        if (alarmService) {
            backend = std::make_unique<AlarmServiceBackend>(bus.connection(), clock);
        } else {
            backend = std::make_unique<NotificationAlarmBackend>(center, store, clock);
        }

        backend->openSettings();
        // The question comes from another process over D-Bus, so this polls. It also guarantees
        // that latest() is not null when the next line dereferences it.
        QTRY_VERIFY(notifications.latest(question));
        notifications.press(notifications.latest(question)->id, QStringLiteral("deny"));
        // The answer travels back asynchronously too. Each retry makes a fresh authorization query
        // and waits for its result, until the denial has arrived.
        QTRY_COMPARE(QCoro::waitFor(backend->currentAuthorization()), AlarmAuthorization::denied);
    }
};

QTEST_GUILESS_MAIN(SettingsButtonTest)
#include "settings_button_test.moc"
