// Renders the app's screens in named states to PNG files, with the offscreen platform: each
// state is reached through the controller's and the models' operations, over the fake alarm
// service and a virtual clock. Usage: albrisa_screen_renderer [OUTPUT_DIR]
#include "support/app_models.h"

#include "screens/challenge_screen_model.h"
#include "ui/main_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(AlbrisaPlugin)

using namespace albrisa;

namespace {

const Timestamp mondaySeven = ControllerHarness::at(2026, 3, 2, 7, 0);

// One app over the fake service, its window and what it shows.
class Scene : public AppModels {
public:
    using AppModels::AppModels;

    // Tall enough for the whole home form, or a phone's screen.
    bool show(int height, int width) {
        window_ =
            loadMainWindow(engine_, {&root, &home, &info, &stats},
                           {{QStringLiteral("height"), height}, {QStringLiteral("width"), width}});
        if (!window_) {
            return false;
        }
        window_->show();
        root.setScenePhase(ScenePhase::active);
        settle();
        return true;
    }

    // Needs a challenge on the screen, as after ringMonday(), dismissInAdvance() or unlock().
    ChallengeScreenModel& challenge() { return *root.challengeScreen(); }

    // Enters the number through the keypad's own path: 42 becomes the presses 4, 2 and OK.
    void type(std::int64_t number) {
        for (const QChar digit : QString::number(number)) {
            challenge().press(digit);
        }
        challenge().press(QStringLiteral("OK"));
        settle();
    }
    void answerRight() { type(challenge().challenge().problem.answer); }
    // One above the right answer is wrong for whatever problem is shown.
    void answerWrong() { type(challenge().challenge().problem.answer + 1); }
    // Hides the base method and does not override it: a call from inside AppModels, as in
    // lockSettings(), skips the event processing, so callers settle afterwards.
    void advance(double seconds) {
        AppModels::advance(seconds);
        settle();
    }
    // Lets bindings and posted work catch up.
    void settle() {
        // The harness goes first, so that Qt events its work posts are handled in the same call.
        h.settle();
        QCoreApplication::processEvents();
    }

    void ringMonday() {
        AppModels::ringMonday();
        settle();
    }
    void dismissInAdvance() {
        h.enableWeekdays(7, 0);
        // 06:00, an hour before the alarm.
        h.advanceTo(mondaySeven - 3600);
        c.requestDismissInAdvance();
        settle();
    }
    void unlock() {
        lockSettings();
        c.requestUnlock();
        settle();
    }
    // Answers until the model reports the end, so the number of rounds is not fixed here. The 5
    // virtual seconds after each answer go straight to the harness, without the controller tick
    // that advance() adds.
    void finish() {
        while (!challenge().isFinished()) {
            answerRight();
            h.advance(5);
        }
        settle();
    }

    void openStatistics() {
        info.openStatistics();
        settle();
    }
    // An item of the window by its object name; null when there is none.
    QQuickItem* item(const QString& name) const { return itemIn(window_->contentItem(), name); }
    // A finger held on chart `index` at a fraction of its width, half way down.
    void holdOnChart(int index, double fraction) {
        QQuickItem* chart = item(QStringLiteral("trendChart%1").arg(index));
        if (!chart) {
            std::fprintf(stderr, "albrisa_screen_renderer: no chart %d\n", index);
            return;
        }
        // Mouse events take window coordinates, so the point is mapped from the chart's own: on a
        // chart 300 wide, a fraction of 0.6 is x = 180 before mapping.
        const QPointF at =
            chart->mapToScene(QPointF(chart->width() * fraction, chart->height() / 2));
        // The button is not released here, so the finger is still down when save() takes the
        // picture.
        QTest::mousePress(window_, Qt::LeftButton, {}, at.toPoint());
        // Real time, since the virtual clock does not drive Qt's handling of the pointer.
        QTest::qWait(900);
        // One pixel aside, so the chart also gets a move while it is held.
        QTest::mouseMove(window_, (at + QPointF(1, 0)).toPoint());
        settle();
    }

    // Scrolls the screen with that object name to `contentY`, once its form is laid out:
    // before, the view would stop at the end of a shorter form.
    void scroll(const QString& name, double contentY) {
        QQuickTest::qWaitForPolish(window_);
        if (QQuickItem* page = item(name)) {
            page->setProperty("contentY", contentY);
        }
        settle();
    }

    // A click on the item with that object name, as a pointer would.
    void click(const QString& name) {
        QQuickItem* target = item(name);
        // A missing item is reported on standard error but does not stop the state: its picture is
        // still taken, and the exit code does not change.
        if (!target) {
            std::fprintf(stderr, "albrisa_screen_renderer: nothing called %s\n", qPrintable(name));
            return;
        }
        const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window_, Qt::LeftButton, {}, at.toPoint());
        settle();
    }

    bool save(const QDir& directory, const QString& name) {
        // The ring's and the answer box's animations end within 0.35 s.
        QTest::qWait(450);
        // grabWindow() gives a null image when it fails; that and a failed write are reported the
        // same way.
        const QImage image = window_->grabWindow();
        const QString path = directory.filePath(name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(path)) {
            std::fprintf(stderr, "albrisa_screen_renderer: cannot save %s\n", qPrintable(path));
            return false;
        }
        // Standard output lists just the files written; errors go to standard error.
        std::printf("%s\n", qPrintable(path));
        return true;
    }

private:
    // Pushed screens hang in the visual tree only.
    static QQuickItem* itemIn(QQuickItem* parent, const QString& name) {
        // Searches depth first: a child is checked before its descendants, and those before the
        // next sibling. With duplicate names the first one met in that order wins.
        for (QQuickItem* child : parent->childItems()) {
            if (child->objectName() == name) {
                return child;
            }
            if (QQuickItem* found = itemIn(child, name)) {
                return found;
            }
        }
        return nullptr;
    }

    // Declared in the derived class, so the engine and its window are destroyed before the base's
    // models, which the QML refers to.
    QQmlApplicationEngine engine_;
    // Owned by the engine; null until show() has loaded the window, so the item, pointer and save
    // calls come after it.
    QQuickWindow* window_ = nullptr;
};

// One picture: its file name and the steps that lead to it. An entry can stop after the last field
// it needs to change; the rest keep the defaults below.
struct State {
    const char* name;
    std::function<void(Scene&)> reach;
    int height = 844; // logical pixels
    bool alarmService = true;
    bool history = false; // four months of wakes before Monday 2 March 2026
    int width = 390;      // a phone's; 320 is the narrowest the window allows
};

constexpr int formHeight = 3300;

// A first start: the alarm permission not asked for yet, or refused.
void askForPermission(Scene& s) {
    s.h.backend.setAuthorization(AlarmAuthorization::notDetermined);
    s.c.activate();
    s.settle();
}
void refusePermission(Scene& s) {
    s.h.backend.setAuthorization(AlarmAuthorization::denied);
    s.c.activate();
    s.settle();
}

// The statistics' summary over the whole history.
void summaryOfAll(Scene& s) {
    s.openStatistics();
    s.stats.choose(2, 0);
    s.settle();
}

// A week of wakes: Monday's alarm switched off through the challenge, then a test.
void wakeAWeek(Scene& s) {
    s.ringMonday();
    s.finish();
    s.challenge().done();
    s.advance(3600);
    s.c.requestTest();
    s.advance(61);
    // The test has to be scheduled by now, as its identifier is read from the controller's state.
    s.h.backend.ring(s.c.state().test->id, s.h.clock.now());
    s.settle();
    s.finish();
    s.challenge().done();
    // Removes any notice left by the steps above, so that the form is drawn without it.
    s.c.clearNotice();
    s.advance(5);
}

constexpr int statsHeight = 1400;
constexpr int chartsHeight = 2000;

const State states[] = {
    {"statistics-empty", [](Scene& s) { s.openStatistics(); }},
    {"statistics-summary", summaryOfAll, formHeight, true, true},
    {"statistics-summary-900", summaryOfAll, 844, true, true, 900},
    {"challenge-wake-900",
     [](Scene& s) {
         s.ringMonday();
         s.answerRight();
         s.advance(4);
     },
     844, true, false, 900},
    {"statistics-by-weekday",
     [](Scene& s) {
         s.openStatistics();
         s.stats.choose(1, 0);
         s.settle();
     },
     statsHeight, true, true},
    {"statistics-weekday-detail",
     [](Scene& s) {
         s.openStatistics();
         s.stats.choose(1, 0);
         s.settle();
         QMetaObject::invokeMethod(s.item(QStringLiteral("statsView")), "weekdayChosen",
                                   Q_ARG(int, 3));
         s.settle();
     },
     formHeight, true, true},
    {"statistics-charts-by-week",
     [](Scene& s) {
         s.openStatistics();
         s.stats.choose(0, 1);
         s.stats.choose(2, 0);
         s.settle();
         s.holdOnChart(0, 0.6);
     },
     chartsHeight, true, true},
    {"statistics-charts-by-weekday",
     [](Scene& s) {
         s.openStatistics();
         s.stats.choose(0, 1);
         s.stats.choose(1, 0);
         s.stats.choose(2, 1);
         s.settle();
         s.holdOnChart(1, 0.3);
     },
     chartsHeight, true, true},
    {"statistics-charts-one-month",
     [](Scene& s) {
         s.openStatistics();
         s.stats.choose(0, 1);
         s.settle();
     },
     chartsHeight, true, true},
    {"statistics-data-rows",
     [](Scene& s) {
         s.openStatistics();
         s.stats.choose(0, 1);
         s.stats.choose(2, 0);
         s.settle();
         s.stats.setDataExpanded(true);
         s.settle();
         s.scroll(QStringLiteral("statsView"), 1150);
     },
     chartsHeight, true, true},
    {"home-duration-menu",
     [](Scene& s) {
         s.h.enableWeekdays(7, 0);
         s.settle();
         s.click(QStringLiteral("durationChooser"));
     }},
    // The narrowest window and a desktop's.
    {"home-narrow-320", [](Scene& s) { wakeAWeek(s); }, formHeight, true, false, 320},
    {"home-desktop-900", [](Scene& s) { wakeAWeek(s); }, 1400, true, false, 900},
    {"home-information-alarm-service",
     [](Scene& s) {
         wakeAWeek(s);
         s.info.setHelpExpanded(true);
         s.settle();
     },
     formHeight},
    {"home-information-notifications",
     [](Scene& s) {
         s.c.activate();
         s.settle();
     },
     formHeight, false},
    {"home-first-launch", askForPermission, formHeight},
    {"home-first-launch-320", askForPermission, 844, true, false, 320},
    {"home-first-launch-900", askForPermission, 844, true, false, 900},
    {"home-permission-denied-320", refusePermission, 844, true, false, 320},
    {"home-locked",
     [](Scene& s) {
         s.lockSettings();
         s.settle();
     },
     formHeight},
    {"home-locked-pressed",
     [](Scene& s) {
         s.lockSettings();
         s.settle();
         s.click(QStringLiteral("alarmSwitchRow"));
     },
     844},
    {"home-time-wheels", [](Scene& s) { s.click(QStringLiteral("timeButton")); }, 844},
    {"home-ringing",
     [](Scene& s) {
         s.ringMonday();
         // The app shows the challenge over it; behind it the form reads as ringing.
         s.c.closeChallenge();
         s.settle();
     },
     formHeight},
    {"home-one-off-and-day-times",
     [](Scene& s) {
         s.h.enableWeekdays(7, 0);
         s.c.setSameTimeEveryDay(false);
         s.c.setTime(4, false, 6, 15);
         s.c.setTime(6, false, 8, 30);
         s.advance(1);
         s.c.setOverrideEnabled(true);
         s.c.setOverrideTime(6, 40);
         s.advance(1);
     },
     formHeight},
    {"home-permission-denied", refusePermission, formHeight},
    {"home-notice",
     [](Scene& s) {
         s.h.enableWeekdays(7, 0);
         s.c.requestTest();
         s.settle();
     }},
    {"challenge-wake-start", [](Scene& s) { s.ringMonday(); }},
    {"challenge-wake-running",
     [](Scene& s) {
         s.ringMonday();
         s.answerRight();
         s.advance(4);
         s.answerRight();
         s.advance(6);
         s.answerWrong();
         s.advance(1);
         s.challenge().press(QStringLiteral("4"));
         s.challenge().press(QStringLiteral("2"));
         s.settle();
     }},
    {"challenge-wake-paused",
     [](Scene& s) {
         s.ringMonday();
         s.answerRight();
         s.advance(20);
     }},
    {"challenge-wake-idle-ringing",
     [](Scene& s) {
         s.ringMonday();
         s.advance(16);
     }},
    {"challenge-wake-restarted",
     [](Scene& s) {
         s.ringMonday();
         s.answerRight();
         s.advance(8);
         s.root.setScenePhase(ScenePhase::background);
         s.root.setScenePhase(ScenePhase::active);
         s.settle();
     }},
    {"challenge-wake-finished",
     [](Scene& s) {
         s.ringMonday();
         s.finish();
     }},
    {"challenge-dismiss-start", [](Scene& s) { s.dismissInAdvance(); }},
    {"challenge-dismiss-finished",
     [](Scene& s) {
         s.dismissInAdvance();
         s.finish();
     }},
    {"challenge-unlock-start", [](Scene& s) { s.unlock(); }},
    {"challenge-unlock-finished",
     [](Scene& s) {
         s.unlock();
         s.finish();
     }},
};

} // namespace

int main(int argc, char* argv[]) {
    // A platform chosen by the caller is kept, so the renderer can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Draws without a GPU. Like the other variables here it is set before the application object,
    // so that Qt finds it when it starts up.
    qputenv("QT_QUICK_BACKEND", "software");
    // The charts' date axis writes dates in the process's zone, the models' one.
    qputenv("TZ", "Europe/Madrid");
    QGuiApplication app(argc, argv);
    const QDir directory(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens"));
    // Also succeeds when the directory is already there.
    if (!QDir().mkpath(directory.path())) {
        std::fprintf(stderr, "albrisa_screen_renderer: cannot make %s\n",
                     qPrintable(directory.path()));
        return 1;
    }
    // A picture that cannot be saved is counted and the rest are still rendered; a window that
    // cannot be made ends the run at once.
    int failures = 0;
    for (const State& state : states) {
        // Built afresh for each state, so no clock, history or setting carries over from the one
        // before.
        Scene scene(state.alarmService,
                    state.history ? wakeHistory(Calendar::fixed("Europe/Madrid"),
                                                ControllerHarness::at(2026, 3, 2, 6, 0), 120)
                                  : std::vector<WakeRecord>{});
        if (!scene.show(state.height, state.width)) {
            std::fprintf(stderr, "albrisa_screen_renderer: the window could not be made\n");
            return 1;
        }
        state.reach(scene);
        failures += scene.save(directory, QString::fromLatin1(state.name)) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
