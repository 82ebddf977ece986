#pragma once

#include "platform/clock.h"

#include <QObject>

#include <memory>
#include <vector>

namespace albrisa {

class SleepLatch;

// A clock that moves only when told to, for tests and benchmarks. Sleepers wake in deadline
// order as time is advanced past them, with posted events processed after each wake.
class VirtualClock final : public Clock {
public:
    VirtualClock(Timestamp start, Calendar calendar);

    Timestamp now() const override { return now_; }
    Calendar calendar() const override { return calendar_; }
    QCoro::Task<bool> sleep(double seconds,
                            std::shared_ptr<const Cancellation> cancellation) const override;

    void setCalendar(Calendar calendar) { calendar_ = std::move(calendar); }
    // Moves time forward by `seconds`, waking every sleeper whose deadline is reached.
    void advance(double seconds);
    // Runs posted events until nothing more is pending, without moving time.
    static void settle();
    // Sleepers not yet woken.
    std::size_t sleeperCount() const { return sleepers_.size(); }

private:
    struct Sleeper {
        Timestamp deadline;
        SleepLatch* latch;
    };

    Timestamp now_;
    Calendar calendar_;
    mutable std::vector<Sleeper> sleepers_;
    // Wake-ups are delivered through it, so none arrives after the clock is gone.
    std::unique_ptr<QObject> wakeContext_ = std::make_unique<QObject>();
};

} // namespace albrisa
