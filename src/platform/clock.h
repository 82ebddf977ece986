#pragma once

#include "model/calendar.h"
#include "model/timestamp.h"

#include <QCoroTask>

#include <memory>

namespace albrisa {

class Cancellation;

// Where the app's time comes from: the current instant, the calendar (zone and locale) in
// force, and sleeps that can be cancelled.
class Clock {
public:
    virtual ~Clock() = default;

    virtual Timestamp now() const = 0;
    // The user's calendar as it is now; a change of zone shows in the next call.
    virtual Calendar calendar() const = 0;
    // Completes after `seconds`: true when the time passed, false when `cancellation` fired
    // first (or had already fired).
    virtual QCoro::Task<bool> sleep(double seconds,
                                    std::shared_ptr<const Cancellation> cancellation) const = 0;
};

} // namespace albrisa
