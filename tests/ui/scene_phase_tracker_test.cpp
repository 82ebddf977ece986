// The scene phase: the decision from what the platform says of the window, and a real
// (offscreen) window that the platform never gives the focus, on a virtual clock.
#include "support/controller_harness.h"

#include "screens/scene_phase.h"
#include "ui/scene_phase_tracker.h"

#include <QTest>
#include <QWindow>

using namespace albrisa;

class ScenePhaseTrackerTest : public QObject {
    Q_OBJECT
private slots:
    // Focus makes it active and being out of sight puts it in the background; a window without
    // the focus is inactive for its first second, then in the background if it lost the focus
    // it had, and active if it is drawn and never had it since it was shown.
    void thePhaseFollowsFocusSightAndTheFirstSecond() {
        struct Case {
            const char* name;
            WindowStanding window;
            ScenePhase expected;
        };
        const Case cases[] = {
            {"focused",
             {.shown = true, .exposed = true, .focused = true, .hadFocus = true},
             ScenePhase::active},
            {"hidden", {.exposed = true, .hadFocus = true}, ScenePhase::background},
            {"app hidden",
             {.shown = true, .exposed = true, .focused = true, .appHidden = true},
             ScenePhase::background},
            {"lost focus, first second",
             {.shown = true, .exposed = true, .hadFocus = true},
             ScenePhase::inactive},
            {"lost focus, settled",
             {.shown = true, .exposed = true, .hadFocus = true, .waited = true},
             ScenePhase::background},
            {"never focused, first second", {.shown = true, .exposed = true}, ScenePhase::inactive},
            {"never focused, settled",
             {.shown = true, .exposed = true, .waited = true},
             ScenePhase::active},
            {"never focused, not drawn, settled",
             {.shown = true, .waited = true},
             ScenePhase::background},
        };
        for (const Case& c : cases) {
            QVERIFY2(scenePhaseOf(c.window) == c.expected, c.name);
        }
    }

    // Shown in front without the focus (the offscreen platform never activates a tool tip):
    // inactive at first, then active, so the app counts the user in; hidden, in the background.
    void aShownWindowThatNeverGetsTheFocusIsActiveAfterASecond() {
        ControllerHarness h;
        ScenePhaseTracker tracker(h.clock);
        QWindow window;
        window.setFlag(Qt::ToolTip);
        tracker.track(&window);
        window.show();
        QTRY_VERIFY(window.isExposed());
        h.settle();
        QCOMPARE(tracker.phase(), ScenePhase::inactive);
        QVERIFY(!window.isActive());
        h.advance(1.1);
        QCOMPARE(tracker.phase(), ScenePhase::active);
        window.hide();
        QTRY_COMPARE(tracker.phase(), ScenePhase::background);
        window.show();
        QTRY_VERIFY(window.isExposed());
        h.advance(1.1);
        QCOMPARE(tracker.phase(), ScenePhase::active);
        h.settle();
    }
};

QTEST_MAIN(ScenePhaseTrackerTest)
#include "scene_phase_tracker_test.moc"
