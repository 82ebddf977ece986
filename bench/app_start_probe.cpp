// Started by app_bench: shows Albrisa's window on its home screen ("home") or a minimal Qt
// Quick window ("minimal"), prints "frame <VmRSS kB>" once the first frame is on screen, and
// exits; "idle" shows the home screen, reports its first frame and stays. The home screen runs
// over the in-memory alarm service: the bus is not measured.
#include "support/fake_alarm_backend.h"

#include "controller/alarm_controller.h"
#include "platform/memory_key_value_store.h"
#include "platform/resource_directory.h"
#include "platform/system_clock.h"
#include "player/alarm_audio_player.h"
#include "screens/home_screen_model.h"
#include "screens/root_screen_model.h"
#include "ui/main_window.h"
#include "ui/start_warm_up.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

Q_IMPORT_QML_PLUGIN(AlbrisaPlugin)

using namespace albrisa;

namespace {

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// Reports the first frame of the window, then ends the process unless it is to `stay`.
void reportFirstFrame(QQuickWindow* window, bool stay = false) {
    auto reported = std::make_shared<bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [stay, reported] {
            if (*reported) {
                return;
            }
            *reported = true;
            std::printf("frame %ld\n", residentKilobytes());
            std::fflush(stdout);
            if (!stay) {
                std::_Exit(0);
            }
        },
        Qt::DirectConnection);
}

const char* minimalWindow = R"(
import QtQuick
Window {
    width: 390
    height: 844
    visible: true
    Text { anchors.centerIn: parent; text: "Albrisa" }
}
)";

} // namespace

int main(int argc, char* argv[]) {
    const bool idle = argc > 1 && std::strcmp(argv[1], "idle") == 0;
    const bool home = idle || (argc > 1 && std::strcmp(argv[1], "home") == 0);
    // As the app does.
    const std::jthread warmUp = home ? warmUpCalendar() : std::jthread();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;

    if (!home) {
        engine.loadData(minimalWindow);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        if (!window) {
            return 1;
        }
        reportFirstFrame(window);
        return QGuiApplication::exec();
    }

    MemoryKeyValueStore store;
    SystemClock clock;
    const auto resources = findResourceDirectory();
    const SoundLibrary sounds =
        SoundLibrary::load(resources ? soundDirectory(*resources) : std::filesystem::path());
    FakeAlarmBackend backend;
    AlarmController controller(backend, store, clock, sounds);
    AlarmAudioPlayer player(sounds, clock);
    RootScreenModel root(controller, player, clock, [] { return std::uint64_t{1}; });
    HomeScreenModel homeModel(controller, player, clock, [] {});
    auto* window = loadMainWindow(engine, {.root = &root, .home = &homeModel});
    if (!window) {
        return 1;
    }
    reportFirstFrame(window, idle);
    window->show();
    root.setScenePhase(ScenePhase::active);
    // The app's clock, as its lifetime runs it while the window is in front.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &controller, [&controller] { controller.tick(); });
    if (idle) {
        tick.start(5000);
    }
    return QGuiApplication::exec();
}
