/*
 * Builds the app's screen models over the test harness, moves them into the states that tests want
 * to show, and makes up a wake history. Construction follows the members' order: the harness is
 * filled and its controller created first, because the player and the models take references to
 * them.
 */
#include "support/app_models.h"

#include "support/fixture_path.h"

namespace albrisa {

namespace {

constexpr Weekday monday = 2;

// Sounds, backend and stored history have to be in place before harness.create().
AlarmController& create(ControllerHarness& harness, bool alarmService,
                        std::vector<WakeRecord> history) {
    harness.sounds = SoundLibrary::load(test::sourcePath("resources/sounds"));
    harness.backend.setAlarmService(alarmService);
    if (!history.empty()) {
        AlbrisaState state;
        state.history = std::move(history);
        harness.seed(state);
    }
    return harness.create();
}

} // namespace

AppModels::AppModels(bool alarmService, std::vector<WakeRecord> history)
    : c(create(h, alarmService, std::move(history))), player(h.sounds, h.clock),
      root(c, player, h.clock, [] { return std::uint64_t{20260302}; }),
      home(c, player, h.clock, [] {}),
      info(c, h.clock, alarmService ? 26 : 18, std::nullopt, QStringLiteral("0.1.0 (abc1234)")),
      stats(c, h.clock, h.store) {}

void AppModels::advance(double seconds) {
    h.advance(seconds);
    c.tick();
    h.settle();
}

// 2 March 2026 is a Monday. The clock has to stand before 07:00 that day when this is called.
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

std::vector<WakeRecord> wakeHistory(const Calendar& calendar, Timestamp end, int days) {
    std::vector<WakeRecord> history;
    std::uint32_t random = 20260302;
    // Gives 0 to below - 1. The low 8 bits are dropped because they repeat soonest in a generator
    // of this kind.
    const auto next = [&random](int below) {
        random = random * 1664525u + 1013904223u;
        return int((random >> 8) % std::uint32_t(below));
    };
    const Timestamp lastDay = calendar.startOfDay(end);
    for (int back = 1; back <= days; ++back) {
        const Timestamp day = calendar.addingDays(lastDay, -back);
        const Weekday weekday = calendar.components(day).weekday;
        // Saturdays alone draw a number here, so a change to this condition shifts all later
        // values in the list.
        const bool saturday = weekday == 7 && next(2) == 0;
        if (weekday == 1 || (weekday == 7 && !saturday)) {
            continue;
        }
        const int hour = saturday ? 9 : 7;
        // Tuesdays and Thursdays ring at 7:00 less 15 minutes, 6:45.
        const int minute = (weekday == 3 || weekday == 5) ? -15 : 0;
        WakeRecord wake;
        wake.occurrence = day + hour * 3600.0 + minute * 60.0;
        wake.ringAt = wake.occurrence + (next(5) == 0 ? 60.0 * (1 + next(10)) : 0.0);
        wake.completedAt = *wake.ringAt + 60.0 * (3 + next(12)) + next(60);
        wake.solved = 8 + next(10);
        wake.mistakes = next(4);
        wake.isTest = next(25) == 0;
        history.push_back(wake);
    }
    return history;
}

} // namespace albrisa
