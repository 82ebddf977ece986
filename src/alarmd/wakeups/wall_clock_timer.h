#pragma once

#include "alarmd/wakeups/instant_timer.h"

class QSocketNotifier;

namespace albrisa::alarmd {

// One wake-up pinned to wall-clock time: a timerfd on CLOCK_REALTIME armed at an absolute
// instant, cancelled by any change of the clock. Between wake-ups nothing runs.
class WallClockTimer final : public InstantTimer {
    Q_OBJECT
public:
    explicit WallClockTimer(QObject* parent = nullptr);
    ~WallClockTimer() override;

    void arm(std::optional<Timestamp> instant) override;

private:
    void readExpiry();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace albrisa::alarmd
