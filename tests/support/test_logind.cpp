/*
 * Hands out pipes as inhibitor locks on a test bus. Inhibit() keeps the read end and gives the
 * caller the write end, so the pipe itself tells heldLocks() whether the caller has let go.
 * Released locks stay in locks_, so locksTaken() and blocked() still report them, and the read
 * ends stay open until the destructor.
 */
#include "support/test_logind.h"

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace albrisa::test {

namespace {

const QString name = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");

} // namespace

TestLogind::~TestLogind() {
    for (const Lock& lock : locks_) {
        ::close(lock.fd);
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

int TestLogind::heldLocks(const QString& mode) const {
    int held = 0;
    for (const Lock& lock : locks_) {
        // The read end sees a hang-up once every copy of the write end is closed.
        pollfd check{lock.fd, POLLIN, 0};
        // With a timeout of 0 poll() returns at once: 0 means a write end is still open, while a
        // hang-up is reported unasked and gives 1.
        if (lock.mode == mode && ::poll(&check, 1, 0) == 0) {
            ++held;
        }
    }
    return held;
}

int TestLogind::locksTaken(const QString& mode) const {
    return int(std::ranges::count(locks_, mode, &Lock::mode));
}

QStringList TestLogind::blocked() const {
    QStringList what;
    for (const Lock& lock : locks_) {
        if (lock.mode == QStringLiteral("block")) {
            what.append(lock.what);
        }
    }
    return what;
}

void TestLogind::announce(bool sleeping) {
    emit PrepareForSleep(sleeping);
}

QDBusUnixFileDescriptor TestLogind::Inhibit(const QString& what, const QString&, const QString&,
                                            const QString& mode) {
    int ends[2];
    // Without O_CLOEXEC a program started by the test would inherit a write end, and a released
    // lock would still look held.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    locks_.push_back(Lock{.fd = ends[0], .what = what, .mode = mode});
    // The descriptor is duplicated into the reply; ours is closed.
    QDBusUnixFileDescriptor lock(ends[1]);
    ::close(ends[1]);
    return lock;
}

} // namespace albrisa::test
