#pragma once

#include "alarmd/wakeups/wake_up_provider.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace albrisa::alarmd {

// A CLOCK_REALTIME_ALARM timerfd: the kernel wakes the machine from suspend at its instant.
// Making one takes CAP_WAKE_ALARM (the package may grant it as a file capability).
class AlarmTimerWakeUp final : public QObject, public WakeUpProvider {
    Q_OBJECT
public:
    // Absent when the timer cannot be made here (no capability, or no such clock).
    static std::unique_ptr<AlarmTimerWakeUp> create();
    ~AlarmTimerWakeUp() override;

    void request(std::optional<Timestamp> instant, std::function<void()> done) override;
    QString name() const override { return QStringLiteral("alarm-timer"); }

signals:
    // The instant came (the machine is awake).
    void fired();

private:
    explicit AlarmTimerWakeUp(int fd);
    void readExpiry();

    int fd_;
    QSocketNotifier* notifier_;
};

} // namespace albrisa::alarmd
