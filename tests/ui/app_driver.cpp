/*
 * Owns one AppModels at a time and passes the QML tests' operations on to it. A reset replaces the
 * whole set and then emits rebuilt, so that bindings read the new objects; model pointers taken
 * earlier are no longer valid. The constructor builds the first set, so the accessors can
 * dereference app_ without a check.
 */
#include "app_driver.h"

namespace albrisa {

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

QObject* AppDriver::info() const {
    return &app_->info;
}

QObject* AppDriver::stats() const {
    return &app_->stats;
}

void AppDriver::reset() {
    start({});
}

void AppDriver::resetWithHistory() {
    start(wakeHistory(Calendar::fixed("Europe/Madrid"), ControllerHarness::at(2026, 3, 2, 6, 0),
                      120));
}

void AppDriver::start(std::vector<WakeRecord> history) {
    // The old set is destroyed before the new one is built, so the two do not overlap.
    app_.reset();
    app_ = std::make_unique<AppModels>(true, std::move(history));
    app_->root.setScenePhase(ScenePhase::active);
    app_->h.settle();
    emit rebuilt();
}

void AppDriver::advance(double seconds) {
    app_->advance(seconds);
}

void AppDriver::ringMonday() {
    app_->ringMonday();
}

void AppDriver::lockSettings() {
    app_->lockSettings();
}

bool AppDriver::ringTest() {
    const auto& test = app_->c.state().test;
    if (!test) {
        return false;
    }
    // Rings at the present virtual time, whatever time the test was scheduled for.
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
