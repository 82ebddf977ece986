#pragma once

#include <QDBusConnection>
#include <QString>

namespace albrisa {

// Runs the app's actions (org.freedesktop.Application) with an alarm's id, without waiting: bus
// activation starts the app when it is installed and not running.
class AppActions {
public:
    explicit AppActions(QDBusConnection bus) : bus_(std::move(bus)) {}

    void stopAlarm(const QString& id) const { activate(QStringLiteral("stop-alarm"), id); }
    void openChallenge(const QString& id) const { activate(QStringLiteral("open-challenge"), id); }

private:
    void activate(const QString& action, const QString& id) const;

    QDBusConnection bus_;
};

} // namespace albrisa
