/*
 * Drives an alarm controller through virtual time. create() builds it from the harness's store,
 * backend, clock and sounds, which outlive it, so whatever seed() or an earlier controller stored
 * is there for the next one. advance() moves the clock, then settle() runs the work this woke.
 * create() has to come before mainFor(), retryTimes() and enableWeekdays(), which use the
 * controller unchecked.
 */
#include "support/controller_harness.h"

#include "model/state_document.h"

#include <QTest>

namespace albrisa {

namespace {

const Calendar& madrid() {
    static const Calendar calendar = Calendar::fixed("Europe/Madrid", "es_ES");
    return calendar;
}

} // namespace

ControllerHarness::ControllerHarness()
    : clock(at(2026, 3, 2, 6, 0), madrid()),
      sounds("/nonexistent",
             {{"alba.caf", "Alba"}, {"brisa.caf", "Brisa"}, {"campana.caf", "Campana"}}) {}

ControllerHarness::~ControllerHarness() {
    // Let delayed and queued work finish: it refers to the controller.
    if (controller_) {
        advance(1);
    }
}

Timestamp ControllerHarness::at(int year, int month, int day, int hour, int minute, double second) {
    return *madrid().makeInstant(year, month, day, hour, minute, second);
}

AlarmController& ControllerHarness::create() {
    // The old controller's delayed work gets one virtual second to finish before the assignment
    // below destroys it; the new one starts that second later.
    if (controller_) {
        advance(1);
    }
    controller_ = std::make_unique<AlarmController>(backend, store, clock, sounds);
    return *controller_;
}

void ControllerHarness::settle() {
    // One round runs even when the controller is already idle, as work may still be posted; after
    // 100 rounds it returns with the controller possibly still busy.
    for (int i = 0; i < 100; ++i) {
        VirtualClock::settle();
        if (!controller_ || controller_->isIdle()) {
            return;
        }
    }
}

void ControllerHarness::advance(double seconds) {
    clock.advance(seconds);
    settle();
}

void ControllerHarness::advanceTo(Timestamp instant) {
    advance(instant - clock.now());
}

void ControllerHarness::run(QCoro::Task<> task) {
    // A task that needs virtual time to pass does not finish here, and waitFor() would then go on
    // waiting for it.
    for (int i = 0; i < 1000 && !task.isReady(); ++i) {
        settle();
    }
    QCoro::waitFor(std::move(task));
}

void ControllerHarness::seed(const AlbrisaState& state) {
    (void)store.write(stateDocumentKey, encodeStateDocument(state));
}

const MainAlarmRecord* ControllerHarness::mainFor(Weekday weekday) const {
    for (const MainAlarmRecord& record : controller_->state().mains) {
        if (record.weekday == weekday) {
            return &record;
        }
    }
    return nullptr;
}

std::vector<Timestamp> ControllerHarness::retryTimes(Timestamp occurrence) const {
    std::vector<Timestamp> times;
    for (const RetryRecord& retry : controller_->state().retries) {
        if (isSameOccurrence(retry.occurrence, occurrence)) {
            times.push_back(retry.fireDate);
        }
    }
    return times;
}

std::optional<std::string> ControllerHarness::soundFile(Timestamp date) const {
    if (const auto info = sounds.sound(date, clock.calendar())) {
        return info->file;
    }
    return std::nullopt;
}

void ControllerHarness::enableWeekdays(int hour, int minute) {
    AlarmController& c = controller();
    c.activate();
    settle();
    c.setWeekdays({2, 3, 4, 5, 6});
    c.setTime(0, true, hour, minute);
    run(c.enable());
    // Lets work that enable() delayed by up to a second run; from the initial 06:00:00 the clock
    // ends at 06:00:01.
    advance(1);
}

} // namespace albrisa
