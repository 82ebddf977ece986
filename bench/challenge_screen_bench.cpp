// The challenge screen while its alarm rings and the sound server hangs (stopped by SIGSTOP
// before the ring begins): the gaps between the frames the window draws, with a frame asked for
// every 16 ms as an animation would, over 10 s of the screen's 0.2 s ticks, each of which asks
// the player to ring. The app's models over the tests' fake alarm service, the player on a
// private PulseAudio server, the window under the offscreen platform (software renderer).
#include "support/app_models.h"
#include "support/pulse_client.h"
#include "support/pulse_server.h"
#include "support/scoped_environment.h"
#include "support/temporary_directory.h"

#include "ui/main_window.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

// One pass loads the QML window over the models, starts the ring, stops the sound server, moves
// the models past the quiet start, then runs an event loop in which one timer asks for frames and
// another advances the models. The software renderer draws on the thread that runs those timers,
// so time a tick spends in the player delays the next frame and shows as a gap. The server goes on
// again before the screen is destroyed, and the sorted gaps become the counters.
Q_IMPORT_QML_PLUGIN(AlbrisaPlugin)

using namespace albrisa;

namespace {

constexpr int runMilliseconds = 10'000;
constexpr int frameMilliseconds = 16;
constexpr double tickSeconds = 0.2;
// 15 s of quiet plus one 0.2 s tick, so the jump ends past the quiet start and not on its edge.
constexpr double graceSeconds = 15.2; // the screen's quiet start, and one tick

struct ChallengeOnScreen {
    AppModels models;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    ChallengeOnScreen() {
        window = loadMainWindow(engine, {&models.root, &models.home, &models.info, &models.stats});
        if (window) {
            window->show();
            models.root.setScenePhase(ScenePhase::active);
            models.ringMonday();
            QCoreApplication::processEvents();
        }
    }
};

// Reads the value at a share of an ascending list, cutting the index to a whole number. With 250
// gaps, 0.5 reads index 125 and 0.99 reads index 247; a share of 1 would give 250, which the clamp
// turns into 249.
double at(const std::vector<double>& sorted, double share) {
    if (sorted.empty()) {
        return 0;
    }
    return sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * share))];
}

void BM_ChallengeFrameGapsWhileTheServerHangs(benchmark::State& state) {
    test::TemporaryDirectory directory;
    test::PulseServer server(directory.path() / "pulse");
    if (!server.start()) {
        state.SkipWithError(("no private PulseAudio server: " + server.failure()).c_str());
        return;
    }
    test::ScopedEnvironment environment({});
    test::pointClientsAt(environment, server.address(), directory.path());

    for (auto _ : state) {
        auto screen = std::make_unique<ChallengeOnScreen>();
        if (!screen->window || !screen->models.root.challengeScreen()) {
            state.SkipWithError("the challenge could not be shown");
            return;
        }
        server.pause(true);
        screen->models.advance(graceSeconds);

        std::vector<double> gaps;
        QElapsedTimer sinceFrame;
        QObject::connect(screen->window, &QQuickWindow::frameSwapped, screen->window, [&] {
            // The first swap only starts the timer, so frames at 0, 16 and 40 ms give two gaps, 16
            // and 24; the "frames" counter adds the missing one.
            if (sinceFrame.isValid()) {
                gaps.push_back(double(sinceFrame.nsecsElapsed()) / 1e6);
            }
            sinceFrame.start();
        });
        QTimer frames;
        frames.setInterval(frameMilliseconds);
        // update() only requests a frame, and requests made before it is drawn merge, so a blocked
        // thread gives one long gap, not a burst of short ones.
        QObject::connect(&frames, &QTimer::timeout, screen->window,
                         [&] { screen->window->update(); });
        QTimer ticks;
        ticks.setInterval(int(tickSeconds * 1000));
        QObject::connect(&ticks, &QTimer::timeout, [&] { screen->models.advance(tickSeconds); });
        QEventLoop run;
        QTimer::singleShot(runMilliseconds, &run, &QEventLoop::quit);
        frames.start();
        ticks.start();
        run.exec();
        frames.stop();
        ticks.stop();

        // Read while the server is still stopped, so it tells the player's state during the hang.
        state.counters["ringing"] = screen->models.player.isRinging() ? 1 : 0;
        server.pause(false);
        screen.reset();

        std::sort(gaps.begin(), gaps.end());
        state.counters["frames"] = double(gaps.size() + 1);
        state.counters["gap_p50_ms"] = at(gaps, 0.5);
        state.counters["gap_p99_ms"] = at(gaps, 0.99);
        state.counters["gap_max_ms"] = gaps.empty() ? 0 : gaps.back();
    }
}
BENCHMARK(BM_ChallengeFrameGapsWhileTheServerHangs)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QGuiApplication is built, so these must be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
