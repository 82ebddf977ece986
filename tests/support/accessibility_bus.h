#pragma once

#include "support/private_bus.h"
#include "support/temporary_directory.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace albrisa::test {

// The desktop's accessibility bus (AT-SPI) on a private session bus, as a screen reader finds
// it: at-spi-bus-launcher owning org.a11y.Bus, its own bus with the registry, and the screen
// reader switched on, so that applications started on the session bus expose their trees.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const PrivateBus& session);
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // Starts it and connects to it; false when it did not come up.
    bool start();
    QDBusConnection connection() const;

private:
    const PrivateBus& session_;
    TemporaryDirectory runtime_;
    QProcess launcher_;
    QString connectionName_;
};

} // namespace albrisa::test
