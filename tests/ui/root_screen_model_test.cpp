// The root screen's cover and its driving of the controller, over the fake alarm service and a
// virtual clock; and the scene phase of a real (offscreen) window.
#include "support/controller_harness.h"

#include "player/alarm_audio_player.h"
#include "screens/root_screen_model.h"
#include "ui/scene_phase_tracker.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <algorithm>

using namespace albrisa;

namespace {

constexpr Weekday monday = 2;
const Timestamp mondaySeven = ControllerHarness::at(2026, 3, 2, 7, 0);

struct Root {
    ControllerHarness h;
    AlarmController& c = h.create();
    AlarmAudioPlayer player{h.sounds, h.clock};
    RootScreenModel root{c, player, h.clock, [] { return std::uint64_t{1}; }};

    // Activations so far: each one asks the service for a fresh picture.
    long activations() const {
        return std::ranges::count_if(h.backend.calls(), [](const FakeAlarmBackend::Call& call) {
            return call.name == "refresh";
        });
    }
};

} // namespace

class RootScreenModelTest : public QObject {
    Q_OBJECT
private slots:
    // activate() runs once per change to active, the first report included.
    void eachChangeToActiveActivatesOnce() {
        Root r;
        r.h.settle();
        const long before = r.activations();
        for (const ScenePhase phase :
             {ScenePhase::active, ScenePhase::active, ScenePhase::inactive, ScenePhase::active,
              ScenePhase::background, ScenePhase::inactive, ScenePhase::active}) {
            r.root.setScenePhase(phase);
            r.h.settle();
        }
        QCOMPARE(r.activations() - before, 3);
    }

    // The cover follows the request: a new identifier is a fresh screen, an absent request
    // removes it, and leaving the app restarts the challenge on it.
    void theCoverFollowsTheRequest() {
        Root r;
        QSignalSpy covers(&r.root, &RootScreenModel::challengeScreenChanged);
        r.root.setScenePhase(ScenePhase::active);
        QVERIFY(!r.root.challengeScreen());

        r.h.enableWeekdays(7, 0);
        r.h.advanceTo(mondaySeven - 60);
        r.c.requestUnlock();
        QVERIFY(r.root.challengeScreen());
        ChallengeScreenModel* unlock = r.root.challengeScreen();
        QCOMPARE(unlock->request().id, r.c.challenge()->id);

        // The alarm rings: the wake replaces the unlock with a screen of its own.
        r.h.advanceTo(mondaySeven + 1);
        r.h.backend.ring(r.h.mainFor(monday)->id, mondaySeven + 1);
        r.h.settle();
        QVERIFY(r.root.challengeScreen());
        QVERIFY(r.root.challengeScreen() != unlock);
        QVERIFY(!r.root.challengeScreen()->isCancellable());
        ChallengeScreenModel* wake = r.root.challengeScreen();

        // The same request again keeps the screen and its progress.
        wake->appear();
        for (const QChar digit : QString::number(wake->challenge().problem.answer)) {
            wake->press(digit);
        }
        wake->press(QStringLiteral("OK"));
        r.h.advance(3);
        r.c.tick();
        QCOMPARE(r.root.challengeScreen(), wake);
        QVERIFY(wake->fraction() > 0);
        QVERIFY(r.root.keepsScreenAwake());

        r.root.setScenePhase(ScenePhase::background);
        QCOMPARE(wake->fraction(), 0.0);
        r.root.setScenePhase(ScenePhase::active);

        r.c.closeChallenge();
        QVERIFY(!r.root.challengeScreen());
        QVERIFY(!r.root.keepsScreenAwake());
        QCOMPARE(covers.count(), 3);
    }

    // A real window reports its first phase once shown, active once in front, background when
    // hidden, and active again when it comes back.
    void aWindowsPhaseFollowsItsVisibility() {
        ControllerHarness h;
        ScenePhaseTracker tracker(h.clock);
        QSignalSpy phases(&tracker, &ScenePhaseTracker::phaseChanged);
        QWindow window;
        tracker.track(&window);
        QCOMPARE(phases.count(), 0); // nothing before it is shown

        window.show();
        window.requestActivate();
        QTRY_COMPARE(tracker.phase(), ScenePhase::active);
        window.hide();
        QTRY_COMPARE(tracker.phase(), ScenePhase::background);
        window.show();
        window.requestActivate();
        QTRY_COMPARE(tracker.phase(), ScenePhase::active);
        QList<ScenePhase> seen;
        for (const auto& report : phases) {
            seen.append(report.at(0).value<ScenePhase>());
        }
        // Shown, the window is inactive until it has the focus.
        const QList<ScenePhase> expected{ScenePhase::inactive, ScenePhase::active,
                                         ScenePhase::background, ScenePhase::active};
        QCOMPARE(seen, expected);
        // The wait for the background that activation cancelled ends from the event loop; let
        // it end before the clock goes, or its coroutine is never resumed and freed.
        h.settle();
    }
};

QTEST_MAIN(RootScreenModelTest)
#include "root_screen_model_test.moc"
