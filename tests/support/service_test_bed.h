#pragma once

#include "support/private_bus.h"
#include "support/service_harness.h"
#include "support/test_notification_server.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace albrisa::test {

// What a test class of the real service stands on: a private session bus with a notification
// server that records and presses, and a stand-in for the app, for the whole class; and the
// service, started for a test and stopped after it. A Qt Test class derives from it too.
class ServiceTestBed {
protected:
    // For initTestCase(): the bus, with the notification server and the app on it.
    bool openBus();
    // The service on the bus with `arguments`, in `zone`; false when it does not start.
    bool startService(QStringList arguments = {}, const QString& zone = serviceZone);
    // For cleanup().
    void stopService() { h.reset(); }
    // For cleanupTestCase(): the service, then the bus.
    void closeBus();

    std::unique_ptr<PrivateBus> bus;
    TestNotificationServer notifications;
    FakeApp app;
    std::unique_ptr<ServiceHarness> h;
};

} // namespace albrisa::test
