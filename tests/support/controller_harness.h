#pragma once

#include "support/fake_alarm_backend.h"

#include "controller/alarm_controller.h"
#include "model/calendar.h"
#include "platform/memory_key_value_store.h"
#include "platform/virtual_clock.h"
#include "sound/sound_library.h"

#include <QCoroTask>

#include <memory>

namespace albrisa {

// A controller over the fake backend, an in-memory store, a virtual clock in Madrid and a
// three-sound catalogue. Time starts on Monday 2 March 2026 at 06:00 local time.
class ControllerHarness {
public:
    ControllerHarness();
    ~ControllerHarness();

    // Local wall time in Madrid.
    static Timestamp at(int year, int month, int day, int hour, int minute, double second = 0);

    AlarmController& create();
    AlarmController& controller() { return *controller_; }

    // Runs posted events until the controller's queue and pending work are done.
    void settle();
    // Moves the clock forward, waking sleepers and running what they start.
    void advance(double seconds);
    // Moves the clock to an instant.
    void advanceTo(Timestamp instant);
    // Runs a task to its end without moving the clock.
    template <typename T> T run(QCoro::Task<T> task);
    void run(QCoro::Task<> task);

    // Switches the alarm on for Monday to Friday at hour:minute and lets the reconciliation run.
    void enableWeekdays(int hour, int minute);

    Calendar calendar() const { return clock.calendar(); }

    // Stores a state document for the next create().
    void seed(const AlbrisaState& state);
    // The scheduled main record of a weekday, if any.
    const MainAlarmRecord* mainFor(Weekday weekday) const;
    // Fire instants of the recorded re-rings of an occurrence, in list order.
    std::vector<Timestamp> retryTimes(Timestamp occurrence) const;
    // The file of the day's sound.
    std::optional<std::string> soundFile(Timestamp date) const;

    MemoryKeyValueStore store;
    FakeAlarmBackend backend;
    VirtualClock clock;
    SoundLibrary sounds;

private:
    std::unique_ptr<AlarmController> controller_;
};

template <typename T> T ControllerHarness::run(QCoro::Task<T> task) {
    for (int i = 0; i < 1000 && !task.isReady(); ++i) {
        settle();
    }
    return QCoro::waitFor(std::move(task));
}

} // namespace albrisa
