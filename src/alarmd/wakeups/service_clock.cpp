/*
 * Reads the system's real-time clock and joins its seconds and nanoseconds into one fractional
 * Unix timestamp.
 */
#include "alarmd/wakeups/service_clock.h"

#include <ctime>

namespace albrisa::alarmd {

Timestamp WallClock::now() const {
    timespec current{};
    ::clock_gettime(CLOCK_REALTIME, &current);
    return Timestamp::fromUnix(static_cast<double>(current.tv_sec) +
                               static_cast<double>(current.tv_nsec) / 1e9);
}

} // namespace albrisa::alarmd
