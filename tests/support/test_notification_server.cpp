/*
 * Plays the two peers the service talks to on the bus: a notification server and the app. Notify
 * and CloseNotification record what the service asks for, the lookups search that record, and
 * press(), dismiss() and close() send the signals a user's action would cause. These signals do
 * not check the id or change the record, so a test can also send them for a notification that was
 * never shown.
 */
#include "support/test_notification_server.h"
#include "bus/app_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusVariant>
#include <QTimer>

#include <algorithm>

namespace albrisa::test {

namespace {

const QString notificationsName = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

bool TestNotificationServer::registerOn(QDBusConnection bus) {
    // The object comes before the name, so a client that sees the name appear finds the object
    // already there.
    return bus.registerObject(notificationsPath, this,
                              QDBusConnection::ExportAllSlots |
                                  QDBusConnection::ExportAllSignals) &&
           bus.registerService(notificationsName);
}

void TestNotificationServer::unregisterFrom(QDBusConnection bus) {
    bus.unregisterService(notificationsName);
    bus.unregisterObject(notificationsPath);
}

std::optional<TestNotificationServer::Shown>
TestNotificationServer::latest(const QString& summary) const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        if (it->summary == summary) {
            return *it;
        }
    }
    return std::nullopt;
}

std::optional<TestNotificationServer::Shown>
TestNotificationServer::latestWithHint(const QString& key, const QString& value) const {
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        // A missing hint reads as an empty string, so an empty `value` also matches notifications
        // without the hint.
        if (it->hints.value(key).toString() == value) {
            return *it;
        }
    }
    return std::nullopt;
}

int TestNotificationServer::countWithHint(const QString& key, const QString& value) const {
    return int(std::ranges::count_if(
        shown_, [&](const Shown& shown) { return shown.hints.value(key).toString() == value; }));
}

void TestNotificationServer::clear() {
    // lastId_ is kept, so ids given after a clear() do not repeat earlier ones.
    shown_.clear();
    closedByClient_.clear();
}

void TestNotificationServer::press(uint id, const QString& actionKey) {
    emit ActionInvoked(id, actionKey);
}

void TestNotificationServer::pressWithToken(uint id, const QString& actionKey,
                                            const QString& token) {
    emit ActivationToken(id, token);
    emit ActionInvoked(id, actionKey);
}

void TestNotificationServer::dismiss(uint id) {
    emit NotificationClosed(id, 2); // dismissed by the user
}

void TestNotificationServer::close(uint id, uint reason) {
    emit NotificationClosed(id, reason);
}

uint TestNotificationServer::Notify(const QString&, uint, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expireTimeout) {
    // The id to replace is ignored: an update is recorded as a further entry with a new id.
    shown_.append(Shown{++lastId_, summary, body, actions, hints, expireTimeout});
    // A direct C++ call has no D-Bus message to answer later, so it just gets the return value.
    if (answerDelay_ > 0 && calledFromDBus()) {
        setDelayedReply(true);
        // The reply is built now, while the call's message is at hand and lastId_ is still this
        // call's id; a later Notify may raise it before the timer fires.
        QTimer::singleShot(
            answerDelay_, this,
            [bus = connection(), reply = message().createReply(lastId_)] { bus.send(reply); });
    }
    return lastId_;
}

void TestNotificationServer::CloseNotification(uint id) {
    closedByClient_.append(id);
    emit NotificationClosed(id, 3); // closed by a call
}

QStringList TestNotificationServer::GetCapabilities() {
    return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("persistence")};
}

bool FakeApp::registerOn(QDBusConnection bus) {
    return bus.registerObject(QStringLiteral("/app/albrisa/Albrisa"), this,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService(app_bus::name);
}

// Accepted, but leaves no trace in actions().
void FakeApp::Activate(const QVariantMap&) {}

void FakeApp::ActivateAction(const QString& name, const QVariantList& parameters,
                             const QVariantMap& platformData) {
    QVariantList plain;
    for (const QVariant& parameter : parameters) {
        // Values inside a D-Bus array of variants can arrive wrapped in QDBusVariant; unwrapping
        // them lets tests compare plain values.
        plain.append(parameter.canConvert<QDBusVariant>()
                         ? parameter.value<QDBusVariant>().variant()
                         : parameter);
    }
    actions_.append(Action{name, plain, platformData});
}

} // namespace albrisa::test
