/*
 * Keeps a list of sleepers with deadlines in virtual time. sleep adds an entry and suspends;
 * advance moves the time from deadline to deadline, releasing one latch at a time and settling the
 * event loop in between. With sleepers due at 3 and 5, advance(4) from 0 wakes the first at 3 and
 * stops at 4.
 */
#include "platform/virtual_clock.h"

#include "platform/cancellation.h"
#include "platform/sleep_latch.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <algorithm>

namespace albrisa {

VirtualClock::VirtualClock(Timestamp start, Calendar calendar)
    : now_(start), calendar_(std::move(calendar)) {}

QCoro::Task<bool> VirtualClock::sleep(double seconds,
                                      std::shared_ptr<const Cancellation> cancellation) const {
    if (cancellation && cancellation->isCancelled()) {
        co_return false;
    }
    SleepLatch latch(wakeContext_.get());
    QObject connections; // disconnects the cancellation when this frame ends
    releaseWhenCancelled(cancellation.get(), latch, connections);
    sleepers_.push_back(Sleeper{now_ + std::max(0.0, seconds), &latch});
    const bool elapsed = co_await latch.wait();
    // A cancelled sleep is still listed here; one woken by advance was already removed.
    std::erase_if(sleepers_, [&](const Sleeper& s) { return s.latch == &latch; });
    co_return elapsed;
}

void VirtualClock::settle() {
    // Posted events may post more (queued work starting other work); stop when quiet.
    auto* dispatcher = QCoreApplication::eventDispatcher();
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents)) {
            return;
        }
    }
}

void VirtualClock::advance(double seconds) {
    const Timestamp target = now_ + seconds;
    settle();
    for (;;) {
        auto next = std::ranges::min_element(sleepers_, {}, &Sleeper::deadline);
        if (next == sleepers_.end() || next->deadline > target) {
            break;
        }
        now_ = std::max(now_, next->deadline);
        // The entry is erased before the release because resumed code may call sleep again, and
        // growing the vector would invalidate next.
        SleepLatch* latch = next->latch;
        sleepers_.erase(next);
        latch->release(true);
        // Woken code may add a sleeper due before target, which the next pass finds.
        settle();
    }
    now_ = target;
    settle();
}

} // namespace albrisa
