#pragma once

#include "model/timestamp.h"

#include <QString>

#include <functional>
#include <optional>

namespace albrisa::alarmd {

// What wakes the machine from suspend for the service's next instant. One request at a time: a
// new one replaces the last.
class WakeUpProvider {
public:
    virtual ~WakeUpProvider() = default;

    // Wakes the machine at `instant`; absent clears. `done` runs on this thread once the
    // request is in place or has failed (a sleep waits for it); it is never skipped.
    virtual void request(std::optional<Timestamp> instant, std::function<void()> done) = 0;
    // How albrisactl and the log name it: "power-manager", "alarm-timer" or "none".
    virtual QString name() const = 0;
};

// Wakes nothing: the plain timers ring once something else has woken the machine.
class NoWakeUp final : public WakeUpProvider {
public:
    void request(std::optional<Timestamp>, std::function<void()> done) override { done(); }
    QString name() const override { return QStringLiteral("none"); }
};

} // namespace albrisa::alarmd
