// The app's way out against the real albrisa-alarmd: a wake completed just before the exit is in
// the stored history and leaves no re-ring at the service; the process ends cleanly on SIGTERM.
#include "albrisa/app_actions.h"
#include "albrisa/app_lifetime.h"
#include "backends/alarm_service_backend.h"
#include "controller/alarm_controller.h"
#include "model/state_document.h"
#include "platform/sqlite_key_value_store.h"
#include "platform/system_clock.h"
#include "sound/sound_library.h"
#include "support/app_process.h"
#include "support/coming_minute.h"
#include "support/scoped_environment.h"
#include "support/service_harness.h"
#include "support/temporary_directory.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <csignal>
#include <memory>

using namespace albrisa;
using namespace albrisa::test;

namespace {

// Whether the service holds a re-ring of the wake that rang at `ring` (they follow it within the
// hour; the next day's are scheduled ahead too).
bool hasRetriesOf(ServiceHarness& h, double ring) {
    const auto alarms = h.alarms();
    return std::ranges::any_of(alarms, [&](const QVariantMap& alarm) {
        return alarm.value("kind").toString() == "retry" &&
               alarm.value("at").toDouble() < ring + 3600 + 60;
    });
}

} // namespace

class AppExitTest : public QObject {
    Q_OBJECT
private slots:
    // The exit waits for the wake's queued work (removing its re-rings) and its save.
    void aWakeCompletedJustBeforeTheExitIsKept() {
        const QString nearMinute = zoneWithNextMinuteIn(8);
        const QByteArray zoneName = nearMinute.toUtf8();
        ScopedEnvironment zone{{"TZ", zoneName.constData()}};
        PrivateBus bus;
        ServiceHarness h(bus, QStringList{}, nearMinute);
        QVERIFY(h.start());
        h.authorize();
        TemporaryDirectory folder;
        SqliteKeyValueStore store(folder.path() / "albrisa.sqlite");
        SystemClock clock;
        const SoundLibrary sounds = SoundLibrary::load(testSounds().toStdString());
        AlarmServiceBackend backend(bus.connection(), clock);
        AlarmController controller(backend, store, clock, sounds);
        AppActions actions(controller);
        AppLifetime lifetime(controller, actions);
        QSignalSpy finished(&lifetime, &AppLifetime::finished);

        controller.activate();
        QTRY_VERIFY(controller.isIdle());
        const Calendar calendar = clock.calendar();
        const double ring = comingWholeMinute(calendar, clock.now(), 3).seconds;
        const DateComponents at = calendar.components(Timestamp{ring});
        controller.setWeekdays({1, 2, 3, 4, 5, 6, 7});
        controller.setTime(1, true, at.hour, at.minute);
        QCoro::waitFor(controller.enable());
        QTRY_VERIFY_WITH_TIMEOUT(controller.challenge().has_value(), 80000);
        QVERIFY(hasRetriesOf(h, ring));

        const ChallengeRequest request = *controller.challenge();
        controller.challengeStarted(request);
        controller.complete(request, 5, 1);
        lifetime.requestExit();
        QTRY_COMPARE(finished.count(), 1);

        QVERIFY(!hasRetriesOf(h, ring));
        const auto stored = SqliteKeyValueStore(store.path()).read(stateDocumentKey);
        QVERIFY(stored && *stored);
        const auto state = decodeStateDocument(**stored);
        QVERIFY(state);
        QCOMPARE(state->history.size(), 1u);
        QCOMPARE(state->history.front().solved, 5);
    }

    // The session's SIGTERM ends the app through the same way out: it exits by itself, with 0.
    void sigtermEndsTheAppCleanly() {
        PrivateBus bus;
        ServiceHarness h(bus);
        QVERIFY(h.start());
        h.authorize();
        TemporaryDirectory folder;
        AppProcess app(bus, folder.path() / "albrisa.sqlite");
        QVERIFY(app.start());
        QTest::qWait(300);
        QVERIFY(app.signal(SIGTERM));
        QCOMPARE(app.waitForExit(), std::optional<int>(0));
    }
};

QTEST_GUILESS_MAIN(AppExitTest)
#include "app_exit_test.moc"
