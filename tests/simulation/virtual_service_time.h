#pragma once

#include "alarmd/wakeups/instant_timer.h"
#include "alarmd/wakeups/service_clock.h"

#include <optional>

namespace albrisa::test {

// The service's clock in a simulation: it reads what the simulation set.
class VirtualServiceClock final : public alarmd::ServiceClock {
public:
    Timestamp now() const override { return now_; }
    void set(Timestamp instant) { now_ = instant; }

private:
    Timestamp now_;
};

// The service's timer in a simulation: armed like the timerfd one, it expires when the
// simulation lets an instant it reaches pass (and disarms, as a timerfd does).
class VirtualInstantTimer final : public alarmd::InstantTimer {
    Q_OBJECT
public:
    void arm(std::optional<Timestamp> instant) override {
        instant_ = instant;
        emit armed(instant);
    }
    std::optional<Timestamp> instant() const { return instant_; }
    // Expires when its instant is at or before `now`.
    bool expireIfDue(Timestamp now) {
        if (!instant_ || *instant_ > now) {
            return false;
        }
        instant_.reset();
        emit expired();
        return true;
    }
    // The clock was set (forward or back).
    void clockSet() { emit clockChanged(); }

private:
    std::optional<Timestamp> instant_;
};

} // namespace albrisa::test
