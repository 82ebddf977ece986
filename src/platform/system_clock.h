#pragma once

#include "platform/clock.h"

#include <QObject>
#include <QString>

#include <memory>

namespace albrisa {

class CachedSystemCalendar;

// The wall clock, the system's zone and Qt timers. The calendar is made once and made again
// only when the zone file (`localtime`) or its folder changes.
class SystemClock final : public Clock {
public:
    explicit SystemClock(const QString& localtime = QStringLiteral("/etc/localtime"));
    ~SystemClock() override;

    Timestamp now() const override;
    Calendar calendar() const override;
    QCoro::Task<bool> sleep(double seconds,
                            std::shared_ptr<const Cancellation> cancellation) const override;

private:
    // Wake-ups are delivered through it, so none arrives after the clock is gone.
    std::unique_ptr<QObject> wakeContext_ = std::make_unique<QObject>();
    std::unique_ptr<CachedSystemCalendar> calendar_;
};

} // namespace albrisa
