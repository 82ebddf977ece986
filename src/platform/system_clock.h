#pragma once

#include "clock.h"

namespace albrisa {

// The wall clock, the system's zone and Qt timers.
class SystemClock final : public Clock {
public:
    Timestamp now() const override;
    Calendar calendar() const override;
    QCoro::Task<bool> sleep(double seconds,
                            std::shared_ptr<const Cancellation> cancellation) const override;
};

} // namespace albrisa
