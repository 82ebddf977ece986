#include "support/test_logind.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace albrisa::test {

namespace {

const QString name = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");

} // namespace

TestLogind::~TestLogind() {
    for (const int fd : locks_) {
        ::close(fd);
    }
}

bool TestLogind::registerOn(QDBusConnection bus) {
    return bus.registerObject(
               path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(name);
}

void TestLogind::unregisterFrom(QDBusConnection bus) {
    bus.unregisterService(name);
    bus.unregisterObject(path);
}

int TestLogind::heldLocks() const {
    int held = 0;
    for (const int fd : locks_) {
        // The read end sees a hang-up once every copy of the write end is closed.
        pollfd check{fd, POLLIN, 0};
        if (::poll(&check, 1, 0) == 0) {
            ++held;
        }
    }
    return held;
}

void TestLogind::announce(bool sleeping) {
    emit PrepareForSleep(sleeping);
}

QDBusUnixFileDescriptor TestLogind::Inhibit(const QString&, const QString&, const QString&,
                                            const QString&) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    locks_.push_back(ends[0]);
    // The descriptor is duplicated into the reply; ours is closed.
    QDBusUnixFileDescriptor lock(ends[1]);
    ::close(ends[1]);
    return lock;
}

} // namespace albrisa::test
