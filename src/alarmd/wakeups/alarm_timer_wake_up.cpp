/*
 * Wakes the machine through one kernel timer, exposed as a file descriptor. request() sets or
 * clears the timer, and the event loop's notifier calls readExpiry() when it runs out, which emits
 * fired(). A new request replaces the previous one.
 */
#include "alarmd/wakeups/alarm_timer_wake_up.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace albrisa::alarmd {

std::unique_ptr<AlarmTimerWakeUp> AlarmTimerWakeUp::create() {
    const int fd = ::timerfd_create(CLOCK_REALTIME_ALARM, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return std::unique_ptr<AlarmTimerWakeUp>(new AlarmTimerWakeUp(fd));
}

AlarmTimerWakeUp::AlarmTimerWakeUp(int fd)
    : fd_(fd), notifier_(new QSocketNotifier(fd, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &AlarmTimerWakeUp::readExpiry);
}

AlarmTimerWakeUp::~AlarmTimerWakeUp() {
    // The notifier goes first, so that it never watches a closed descriptor.
    delete notifier_;
    ::close(fd_);
}

void AlarmTimerWakeUp::request(std::optional<Timestamp> instant, std::function<void()> done) {
    // An all-zero time disarms the timer, hence the minimum of 1 below: an instant at or before
    // 1970 still fires, at once.
    itimerspec spec{};
    if (instant) {
        // Whole seconds, rounded down: waking a little early is harmless.
        spec.it_value.tv_sec =
            std::max<time_t>(1, static_cast<time_t>(std::floor(instant->toUnix())));
    }
    if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        qWarning("albrisa-alarmd: cannot set the wake-up timer: %s", std::strerror(errno));
    }
    done();
}

void AlarmTimerWakeUp::readExpiry() {
    std::uint64_t expirations = 0;
    // Reading resets the expiry; otherwise the notifier would keep activating.
    if (::read(fd_, &expirations, sizeof expirations) == sizeof expirations) {
        emit fired();
    }
}

} // namespace albrisa::alarmd
