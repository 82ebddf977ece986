#include "app_driver.h"

#include "fixture_path.h"

namespace albrisa {

namespace {

constexpr Weekday monday = 2;

} // namespace

struct AppDriver::App {
    ControllerHarness h;
    AlarmController& c = create(h);
    AlarmAudioPlayer player{h.sounds, h.clock};
    RootScreenModel root{c, player, h.clock, [] { return std::uint64_t{7}; }};
    HomeScreenModel home{c, player, h.clock, [] {}};

    static AlarmController& create(ControllerHarness& harness) {
        harness.sounds = SoundLibrary::load(test::sourcePath("resources/sounds"));
        return harness.create();
    }
};

AppDriver::AppDriver(QObject* parent) : QObject(parent) {
    reset();
}

AppDriver::~AppDriver() = default;

QObject* AppDriver::root() const {
    return &app_->root;
}

QObject* AppDriver::home() const {
    return &app_->home;
}

void AppDriver::reset() {
    app_.reset();
    app_ = std::make_unique<App>();
    app_->root.setScenePhase(ScenePhase::active);
    app_->h.settle();
    emit rebuilt();
}

void AppDriver::advance(double seconds) {
    app_->h.advance(seconds);
    app_->c.tick();
    app_->h.settle();
}

void AppDriver::ringMonday() {
    ControllerHarness& h = app_->h;
    h.enableWeekdays(7, 0);
    const Timestamp seven = ControllerHarness::at(2026, 3, 2, 7, 0);
    h.advanceTo(seven + 2);
    h.backend.ring(h.mainFor(monday)->id, seven + 2);
    h.settle();
}

void AppDriver::lockSettings() {
    app_->h.enableWeekdays(7, 0);
    app_->c.setLocksSettings(true);
    advance(400);
}

bool AppDriver::ringTest() {
    const auto& test = app_->c.state().test;
    if (!test) {
        return false;
    }
    app_->h.backend.ring(test->id, app_->h.clock.now());
    app_->h.settle();
    return true;
}

bool AppDriver::alarmEnabled() const {
    return app_->c.state().settings.isEnabled;
}

QList<int> AppDriver::weekdays() const {
    const auto& days = app_->c.state().settings.weekdays;
    return QList<int>(days.begin(), days.end());
}

int AppDriver::wakeCount() const {
    return static_cast<int>(app_->c.state().history.size());
}

bool AppDriver::lastWakeWasTest() const {
    const auto& history = app_->c.state().history;
    return !history.empty() && history.front().isTest;
}

} // namespace albrisa
