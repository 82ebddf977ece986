#pragma once

#include "platform/clock.h"

#include <QObject>

#include <memory>

namespace albrisa {

// The wall clock, the system's zone and Qt timers.
class SystemClock final : public Clock {
public:
    Timestamp now() const override;
    Calendar calendar() const override;
    QCoro::Task<bool> sleep(double seconds,
                            std::shared_ptr<const Cancellation> cancellation) const override;

private:
    // Wake-ups are delivered through it, so none arrives after the clock is gone.
    std::unique_ptr<QObject> wakeContext_ = std::make_unique<QObject>();
};

} // namespace albrisa
