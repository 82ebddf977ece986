/*
 * Takes the time from the system clock to the microsecond and the calendar from a cached object. A
 * sleep is a coroutine suspended on a latch, which either a timer or the cancellation can release.
 */
#include "platform/system_clock.h"

#include "platform/cached_system_calendar.h"
#include "platform/cancellation.h"
#include "platform/sleep_latch.h"

#include <QTimer>

#include <chrono>
#include <cmath>

namespace albrisa {

SystemClock::SystemClock(const QString& localtime)
    : calendar_(std::make_unique<CachedSystemCalendar>(localtime)) {}

SystemClock::~SystemClock() = default;

Timestamp SystemClock::now() const {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return Timestamp::fromUnix(double(sinceEpoch.count()) / 1e6);
}

Calendar SystemClock::calendar() const {
    return calendar_->calendar();
}

QCoro::Task<bool> SystemClock::sleep(double seconds,
                                     std::shared_ptr<const Cancellation> cancellation) const {
    if (cancellation && cancellation->isCancelled()) {
        co_return false;
    }
    // The latch must be declared before connections: locals are destroyed in reverse, so both
    // callbacks are disconnected while the latch they refer to still exists. A negative duration
    // becomes a zero timer.
    SleepLatch latch(wakeContext_.get());
    QObject connections; // disconnects both callbacks when this frame ends
    QTimer::singleShot(std::chrono::milliseconds(std::llround(std::max(0.0, seconds) * 1000)),
                       Qt::PreciseTimer, &connections, [&latch] { latch.release(true); });
    releaseWhenCancelled(cancellation.get(), latch, connections);
    co_return co_await latch.wait();
}

} // namespace albrisa
