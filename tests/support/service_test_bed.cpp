/*
 * Owns the private bus for a test class and one service harness at a time, and destroys the
 * harness first because its service refers to the bus.
 */
#include "support/service_test_bed.h"

#include <utility>

namespace albrisa::test {

bool ServiceTestBed::openBus() {
    bus = std::make_unique<PrivateBus>();
    return notifications.registerOn(bus->connection()) && app.registerOn(bus->connection());
}

bool ServiceTestBed::startService(QStringList arguments, const QString& zone) {
    h = std::make_unique<ServiceHarness>(*bus, std::move(arguments), zone);
    return h->start();
}

void ServiceTestBed::closeBus() {
    h.reset();
    bus.reset();
}

} // namespace albrisa::test
