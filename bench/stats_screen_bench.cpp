// The statistics screen with the longest history (3,700 wakes): from a change of a choice to
// the next frame drawn (software renderer), for each of the screen's views, and the memory the
// screen holds. Changes come a tap apart, with the event loop running between them, untimed.
// The app's models over the tests' fake alarm service, the window under the offscreen platform.
#include "support/app_models.h"

#include "ui/main_window.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(AlbrisaPlugin)

using namespace albrisa;

namespace {

constexpr int historyDays = 4750; // about 3,700 wakes
constexpr int tapInterval = 300;  // milliseconds between changes

double residentMegabytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The window on the home screen, over models with the long history.
struct Screen {
    AppModels models{true, wakeHistory(Calendar::fixed("Europe/Madrid"),
                                       ControllerHarness::at(2026, 3, 2, 6, 0), historyDays)};
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    // Frames drawn as the app draws them, into the window, rather than grabbed into an image of
    // the bench's own: slower to wait for, but the memory is all the app's.
    bool throughWindow = false;

    explicit Screen(bool drawnThroughWindow = false) : throughWindow(drawnThroughWindow) {
        window = loadMainWindow(engine, {&models.root, &models.home, &models.info, &models.stats});
        if (window) {
            window->show();
            nextFrame();
        }
    }

    // Draws the next frame now: polish, sync and render, as the render loop would at the next
    // vertical blank (whose wait is not part of the work).
    void nextFrame() {
        QCoreApplication::processEvents();
        // What the event loop would delete between frames.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!throughWindow) {
            window->grabWindow();
            return;
        }
        QEventLoop loop;
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
    }

    // The time between a user's taps, untimed: the screen's idle work runs, as in the app.
    void idle() {
        QEventLoop loop;
        QTimer::singleShot(tapInterval, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // A choice and the frame that shows it.
    double choose(int choice, int option) {
        QElapsedTimer timer;
        timer.start();
        models.stats.choose(choice, option);
        nextFrame();
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

// The statistics screen, opened once; it lives as long as the process, like the app's window.
Screen& screen() {
    static Screen* shown = [] {
        auto* s = new Screen;
        if (s->window) {
            s->models.info.openStatistics();
            s->nextFrame();
        }
        return s;
    }();
    return *shown;
}

// Two choices the screen switches between, and the fixed ones before.
void switching(benchmark::State& state, int metric, int grouping, int choice, int first,
               int second) {
    Screen& s = screen();
    if (!s.window) {
        state.SkipWithError("the window could not be made");
        return;
    }
    s.choose(0, metric);
    s.choose(1, grouping);
    s.choose(2, 0);
    bool flip = false;
    double worst = 0;
    for (auto _ : state) {
        s.idle();
        const double milliseconds = s.choose(choice, flip ? first : second);
        worst = std::max(worst, milliseconds);
        state.SetIterationTime(milliseconds / 1000);
        flip = !flip;
    }
    state.counters["worst_ms"] = worst;
    state.counters["wakes"] = double(s.models.c.state().history.size());
    state.counters["rss_MB"] = residentMegabytes();
}

void BM_SummaryPeriod(benchmark::State& state) {
    switching(state, 0, 1, 2, 0, 1);
}
void BM_WeekdaysPeriod(benchmark::State& state) {
    switching(state, 0, 0, 2, 0, 1);
}
void BM_ChartsPeriod(benchmark::State& state) {
    switching(state, 1, 1, 2, 0, 1);
}
void BM_ChartsWeekdaysPeriod(benchmark::State& state) {
    switching(state, 1, 0, 2, 0, 1);
}
void BM_ChartsGrouping(benchmark::State& state) {
    switching(state, 1, 1, 1, 0, 1);
}
void BM_Metric(benchmark::State& state) {
    switching(state, 0, 1, 0, 0, 1);
}

// The model alone, without a view: what of the time above is the figures' and texts'.
void BM_ChartsGroupingModelOnly(benchmark::State& state) {
    Screen& s = screen();
    StatsScreenModel model(s.models.c, s.models.h.clock, s.models.h.store);
    model.choose(0, 1);
    model.choose(2, 0);
    bool flip = false;
    for (auto _ : state) {
        model.choose(1, flip ? 0 : 1);
        flip = !flip;
    }
}
BENCHMARK(BM_ChartsGroupingModelOnly)->Unit(benchmark::kMillisecond)->Iterations(40);

// Memory of the app with the home screen, then with the statistics screen on its charts.
void BM_StatisticsMemory(benchmark::State& state) {
    for (auto _ : state) {
        auto s = std::make_unique<Screen>(true);
        const double home = residentMegabytes();
        s->models.info.openStatistics();
        s->choose(0, 1);
        s->choose(2, 0);
        state.counters["home_MB"] = home;
        state.counters["statistics_MB"] = residentMegabytes();
        state.counters["screen_MB"] = residentMegabytes() - home;
    }
}

BENCHMARK(BM_SummaryPeriod)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_WeekdaysPeriod)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ChartsPeriod)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ChartsWeekdaysPeriod)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ChartsGrouping)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_Metric)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_StatisticsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
