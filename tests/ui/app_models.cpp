/*
 * Wires the controller, the player and the screen models over one harness and moves them through
 * virtual time. Members are built in their declaration order, so the harness comes before
 * everything that refers to it.
 */
#include "app_models.h"

#include "fixture_path.h"

namespace albrisa {

namespace {

constexpr Weekday monday = 2;

AlarmController& create(ControllerHarness& harness, bool alarmService) {
    // The sounds and the kind of backend are set before the controller is created over them.
    harness.sounds = SoundLibrary::load(test::sourcePath("resources/sounds"));
    harness.backend.setAlarmService(alarmService);
    return harness.create();
}

} // namespace

AppModels::AppModels(bool alarmService)
    : c(create(h, alarmService)), player(h.sounds, h.clock),
      root(c, player, h.clock, [] { return std::uint64_t{20260302}; }),
      home(c, player, h.clock, [] {}),
      info(c, h.clock, alarmService ? 26 : 18, std::nullopt, QStringLiteral("0.1.0 (abc1234)")) {}

void AppModels::advance(double seconds) {
    h.advance(seconds);
    // One tick per call, however long the step: advance(400) ticks once, at its end.
    c.tick();
    h.settle();
}

void AppModels::ringMonday() {
    h.enableWeekdays(7, 0);
    const Timestamp seven = ControllerHarness::at(2026, 3, 2, 7, 0);
    h.advanceTo(seven + 2);
    h.backend.ring(h.mainFor(monday)->id, seven + 2);
    h.settle();
}

void AppModels::lockSettings() {
    h.enableWeekdays(7, 0);
    c.setLocksSettings(true);
    advance(400);
}

} // namespace albrisa
