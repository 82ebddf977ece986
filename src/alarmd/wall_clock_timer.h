#pragma once

#include "model/timestamp.h"

#include <QObject>

#include <optional>

class QSocketNotifier;

namespace albrisa::alarmd {

// One wake-up pinned to wall-clock time: a timerfd on CLOCK_REALTIME armed at an absolute
// instant, cancelled by any change of the clock. Between wake-ups nothing runs.
class WallClockTimer : public QObject {
    Q_OBJECT
public:
    explicit WallClockTimer(QObject* parent = nullptr);
    ~WallClockTimer() override;

    // Wakes at the instant (at once when it has passed); absent disarms.
    void arm(std::optional<Timestamp> instant);
    // The wall clock's current instant.
    static Timestamp now();

signals:
    void expired();
    // The clock was set: every instant must be looked at again.
    void clockChanged();
    // Armed for the instant, or disarmed (for the wake-ups from suspend).
    void armed(std::optional<Timestamp> instant);

private:
    void readExpiry();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace albrisa::alarmd
