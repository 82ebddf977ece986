#pragma once

#include "alarmd/wakeups/wake_up_provider.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace albrisa::alarmd {

class AlarmTimerWakeUp;
class InstantTimer;
class PowerManagerWakeUp;
class ServiceClock;

// Keeps one wake-up from suspend requested for the earliest future instant of the timers it
// follows (the alarms' and the notification requests'), through the best provider there is:
// the desktop's power manager while one runs on the bus, else a CLOCK_REALTIME_ALARM timer when
// the process may make one, else none (said once in the log). The choice is made again when the
// power manager comes or goes; nothing waits on the bus.
class WakeUps : public QObject {
    Q_OBJECT
public:
    // `service` is the bus name the power manager calls back on.
    WakeUps(QDBusConnection bus, QString service, const ServiceClock& clock,
            QObject* parent = nullptr);
    ~WakeUps() override;

    // Follows the instants `timer` is armed for.
    void follow(const InstantTimer& timer);
    // "power-manager", "alarm-timer" or "none".
    QString providerName() const;
    // Asks for the earliest instant again (before a sleep); `done` once it is in place.
    void renew(std::function<void()> done);

signals:
    void providerChanged(const QString& name);
    // A provider's wake-up came.
    void woken();

private:
    void choose(bool powerManagerRuns);
    void use(WakeUpProvider& provider);
    void onWoken();
    // Requests the earliest future instant when it differs from the one requested.
    void update();
    std::optional<Timestamp> earliest() const;

    QDBusConnection bus_;
    QString service_;
    const ServiceClock& clock_;
    QDBusServiceWatcher watcher_;
    std::unique_ptr<AlarmTimerWakeUp> alarmTimer_;     // when the process may make one
    std::unique_ptr<PowerManagerWakeUp> powerManager_; // while the power manager runs
    NoWakeUp none_;
    WakeUpProvider* provider_ = nullptr;
    std::map<const InstantTimer*, std::optional<Timestamp>> instants_;
    std::optional<Timestamp> requested_;
    // The instant of the last wake-up, which both providers give on its whole second: asked
    // for again once that second has come, it would wake at once, again and again until the
    // instant itself.
    std::optional<Timestamp> woken_;
    bool toldNone_ = false;
};

} // namespace albrisa::alarmd
