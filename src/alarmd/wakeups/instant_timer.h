#pragma once

#include "model/timestamp.h"

#include <QObject>

#include <optional>

namespace albrisa::alarmd {

// One wake-up pinned to an instant of the service's clock. Between wake-ups nothing runs.
class InstantTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Wakes at the instant (at once when it has passed); absent disarms.
    virtual void arm(std::optional<Timestamp> instant) = 0;

signals:
    void expired();
    // The clock was set: every instant must be looked at again.
    void clockChanged();
    // Armed for the instant, or disarmed (for the wake-ups from suspend).
    void armed(std::optional<Timestamp> instant);
};

} // namespace albrisa::alarmd
