/*
 * Turns a fractional timestamp into an absolute timerfd setting and reports through Qt's event
 * loop when the descriptor becomes readable. arm() replaces the previous setting and announces the
 * instant; readExpiry() then tells a normal expiry from a change of the clock.
 */
#include "alarmd/wakeups/wall_clock_timer.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace albrisa::alarmd {

WallClockTimer::WallClockTimer(QObject* parent) : InstantTimer(parent) {
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) {
        qFatal("albrisa-alarmd: timerfd_create failed: %s", std::strerror(errno));
    }
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WallClockTimer::readExpiry);
}

WallClockTimer::~WallClockTimer() {
    // The notifier goes first, so that it never watches a descriptor already closed.
    delete notifier_;
    ::close(fd_);
}

void WallClockTimer::arm(std::optional<Timestamp> instant) {
    itimerspec spec{};
    if (instant) {
        const double unix = instant->toUnix();
        double whole = std::floor(unix);
        auto nanoseconds = static_cast<long>(std::llround((unix - whole) * 1e9));
        // Rounding can fill a whole second, and the kernel rejects a tv_nsec of 1000000000:
        // 5.9999999999 gives 5 s and 1000000000 ns, which becomes 6 s and 0 ns.
        if (nanoseconds >= 1000000000L) {
            whole += 1;
            nanoseconds -= 1000000000L;
        }
        spec.it_value.tv_sec = static_cast<time_t>(whole);
        spec.it_value.tv_nsec = nanoseconds;
        // An all-zero value would disarm; the earliest instant still expires at once.
        if (spec.it_value.tv_sec <= 0) {
            spec.it_value.tv_sec = 0;
            spec.it_value.tv_nsec = 1;
        }
    }
    if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
        qWarning("albrisa-alarmd: timerfd_settime failed: %s", std::strerror(errno));
    }
    emit armed(instant);
}

void WallClockTimer::readExpiry() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(fd_, &expirations, sizeof expirations);
    // A jump of the clock makes the read fail with ECANCELED instead of returning a count. Other
    // results, such as nothing to read yet, emit no signal.
    if (got == sizeof expirations) {
        emit expired();
    } else if (got < 0 && errno == ECANCELED) {
        emit clockChanged();
    }
}

} // namespace albrisa::alarmd
