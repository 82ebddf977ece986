#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace albrisa::alarmd {

// Runs the app's actions (org.freedesktop.Application) with an alarm's id or a response, without
// waiting: bus activation starts the app when it is installed and not running. An action that
// opens a window passes the notification server's activation token in the platform data, as
// "activation-token" (xdg-activation) and "desktop-startup-id" (X11 startup notification).
class AppActionCaller {
public:
    explicit AppActionCaller(QDBusConnection bus) : bus_(std::move(bus)) {}

    void stopAlarm(const QString& id) const;
    void openChallenge(const QString& id, const QString& activationToken = {}) const;
    // The user's response to a delivered notification: "default", "dismiss" or an action id.
    void notificationResponse(const QString& id, const QString& response,
                              const QString& activationToken = {}) const;

    // The platform data of an action call: the token under both names; empty without one.
    static QVariantMap platformData(const QString& activationToken);

private:
    void activate(const QString& action, const QVariant& parameter,
                  const QString& activationToken) const;

    QDBusConnection bus_;
};

} // namespace albrisa::alarmd
