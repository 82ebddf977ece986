/*
 * Keeps the wake-ups a client has asked for over D-Bus and lets a test set one off.
 * scheduleWakeup() adds an entry and returns its cookie, by which clearWakeup() or fire() removes
 * it. No clock is watched here: the instant is only recorded, and the callback goes out when the
 * test calls fire().
 */
#include "support/test_power_manager.h"

#include <QDBusMessage>

#include <algorithm>

namespace albrisa::test {

namespace {

const QString name = QStringLiteral("org.kde.Solid.PowerManagement");
const QString path = QStringLiteral("/org/kde/Solid/PowerManagement");

} // namespace

bool TestPowerManager::registerOn(QDBusConnection bus) {
    return bus.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
           bus.registerService(name);
}

void TestPowerManager::unregisterFrom(QDBusConnection bus) {
    bus.unregisterService(name);
    bus.unregisterObject(path);
    held_.clear();
}

std::optional<TestPowerManager::Wakeup> TestPowerManager::only() const {
    if (held_.size() != 1) {
        return std::nullopt;
    }
    return held_.front();
}

void TestPowerManager::fire(const Wakeup& wakeup, QDBusConnection bus) {
    std::erase_if(held_, [&](const Wakeup& w) { return w.cookie == wakeup.cookie; });
    QDBusMessage call = QDBusMessage::createMethodCall(wakeup.service, wakeup.path,
                                                       QStringLiteral("org.kde.PowerManagement"),
                                                       QStringLiteral("wakeupCallback"));
    // The cookie travels as a signed int, the type clearWakeup() takes too, though
    // scheduleWakeup() returns it unsigned.
    call << static_cast<int>(wakeup.cookie);
    bus.send(call);
}

uint TestPowerManager::scheduleWakeup(const QString& service, const QDBusObjectPath& path,
                                      qint64 timestamp) {
    // Counting goes on after unregisterFrom(), so a cookie from before it does not match a later
    // wake-up.
    const uint cookie = nextCookie_++;
    held_.push_back({cookie, service, path.path(), timestamp});
    return cookie;
}

void TestPowerManager::clearWakeup(int cookie) {
    std::erase_if(held_, [&](const Wakeup& w) { return int(w.cookie) == cookie; });
}

} // namespace albrisa::test
