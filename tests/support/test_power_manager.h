#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace albrisa::test {

// KDE's power manager as far as wake-ups go (org.kde.Solid.PowerManagement): records the
// wake-ups it is asked for and taken back, and calls back as the real one does at the instant.
class TestPowerManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.Solid.PowerManagement")
public:
    struct Wakeup {
        uint cookie = 0;
        QString service;
        QString path;
        qint64 at = 0; // Unix seconds
    };

    // Takes the power manager's name and object on the bus.
    bool registerOn(QDBusConnection bus);
    void unregisterFrom(QDBusConnection bus);

    // The wake-ups held now, oldest first.
    const std::vector<Wakeup>& held() const { return held_; }
    // The one held, when exactly one is.
    std::optional<Wakeup> only() const;
    // Calls wakeupCallback(cookie) on the requester of `wakeup`, as at its instant.
    void fire(const Wakeup& wakeup, QDBusConnection bus);

public slots:
    uint scheduleWakeup(const QString& service, const QDBusObjectPath& path, qint64 timestamp);
    void clearWakeup(int cookie);

private:
    std::vector<Wakeup> held_;
    uint nextCookie_ = 1;
};

} // namespace albrisa::test
