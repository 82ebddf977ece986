// The ringing alarm's sound on a private PulseAudio server: heard while it rings, gone when it
// is stopped, a notification's sound heard once, and no sound server at all still leaves the
// alarm ringing.
#include "bus/notification_center_proxy.h"
#include "support/pulse_server.h"
#include "support/service_harness.h"

#include <QTest>

#include <memory>

using namespace albrisa::test;

namespace {

// The tests compare two views of one service: the alarm state it reports over D-Bus, and the
// streams that a sound server really carries, picked out by a media.role of "alarm". Each test
// sets PULSE_SERVER before it builds its harness, turns sound on before start(), and schedules
// something about to fire. Ringing and playing start and end on their own time, so both are polled
// with a limit and not read once.
bool hasAlarmStream(const std::string& server) {
    const auto streams = seenStreams(server);
    return std::ranges::any_of(streams, [](const SeenStream& stream) {
        const auto role = stream.properties.find("media.role");
        return role != stream.properties.end() && role->second == "alarm";
    });
}

// An alarm that isn't listed counts as not alerting, so this can be polled at any moment.
bool isAlerting(ServiceHarness& h, const QString& id) {
    const auto alarm = h.alarm(id);
    return alarm && alarm->value(QStringLiteral("state")).toString() == QStringLiteral("alerting");
}

} // namespace

class ServiceSoundTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<PrivateBus> bus;
    // Holds the sound servers' files; each test uses its own name inside it, so they don't
    // collide.
    TemporaryDirectory audio;

private slots:
    void initTestCase() { bus = std::make_unique<PrivateBus>(); }
    // Also runs after a skip or failure, so no later test inherits the address of a server that is
    // gone.
    void cleanup() { qunsetenv("PULSE_SERVER"); }
    void cleanupTestCase() { bus.reset(); }

    void theRingIsHeardUntilItIsStopped() {
        // Declared before the harness and therefore destroyed after it, so the sound server
        // outlasts the service that plays on it.
        PulseServer server(audio.path() / "pulse");
        if (!server.start()) {
            QSKIP(
                qPrintable(QString::fromStdString("no private sound server: " + server.failure())));
        }
        qputenv("PULSE_SERVER", QByteArray::fromStdString(server.address()));
        ServiceHarness h(*bus);
        h.service.enableSound();
        QVERIFY(h.start());
        h.authorize();

        QCOMPARE(h.scheduleFixed(alarmId(1), "test", now() + 1, "sonar.caf").type(),
                 QDBusError::NoError);
        // State first, then stream: if the test fails, the line tells whether the alarm never
        // fired or fired in silence.
        QTRY_VERIFY_WITH_TIMEOUT(isAlerting(h, alarmId(1)), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(hasAlarmStream(server.address()), 10000);

        h.manager.Stop(alarmId(1)).waitForFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!hasAlarmStream(server.address()), 10000);
    }

    void aNotificationsSoundIsPlayedOnce() {
        PulseServer server(audio.path() / "pulse-notification");
        if (!server.start()) {
            QSKIP(
                qPrintable(QString::fromStdString("no private sound server: " + server.failure())));
        }
        qputenv("PULSE_SERVER", QByteArray::fromStdString(server.address()));
        ServiceHarness h(*bus);
        h.service.enableSound();
        QVERIFY(h.start());
        // Notifications have a permission of their own; authorize() isn't called here.
        h.settings.SetNotificationAuthorization("authorized").waitForFinished();
        NotificationCenterProxy center("app.albrisa.AlarmService", "/app/albrisa/AlarmService",
                                       bus->connection());

        auto added = center.AddRequest("aviso", {{"title", "Aviso"}, {"sound", "sonar.caf"}},
                                       triggerAhead(1).first);
        added.waitForFinished();
        QVERIFY2(!added.isError(), qPrintable(added.error().message()));
        // The stream has to be seen first, or the wait for its absence would succeed before
        // playing had begun. That second wait is longer, 30 seconds against 10, because the sound
        // must run to its end.
        QTRY_VERIFY_WITH_TIMEOUT(hasAlarmStream(server.address()), 10000);
        // Nothing stops it: it ends after one play.
        QTRY_VERIFY_WITH_TIMEOUT(!hasAlarmStream(server.address()), 30000);
    }

    void withoutASoundServerTheAlarmStillRings() {
        // Points at a socket path where no server listens, so connecting fails.
        qputenv("PULSE_SERVER",
                QByteArray::fromStdString("unix:" + (audio.path() / "missing").string()));
        ServiceHarness h(*bus);
        h.service.enableSound();
        QVERIFY(h.start());
        h.authorize();

        QCOMPARE(h.scheduleFixed(alarmId(2), "main", now() + 1).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(isAlerting(h, alarmId(2)), 10000);
        // The failed sound connection must not take the service down with it.
        QVERIFY(h.service.isRunning());
    }
};

QTEST_GUILESS_MAIN(ServiceSoundTest)

#include "service_sound_test.moc"
