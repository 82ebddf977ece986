#pragma once

#include "model/timestamp.h"

namespace albrisa::alarmd {

// Where the service reads the current instant: the wall clock, or a test's own.
class ServiceClock {
public:
    virtual ~ServiceClock() = default;
    virtual Timestamp now() const = 0;
};

// The system's wall clock (CLOCK_REALTIME).
class WallClock final : public ServiceClock {
public:
    Timestamp now() const override;
};

} // namespace albrisa::alarmd
