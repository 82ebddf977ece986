#pragma once

#include "alarmd/wakeups/wake_up_provider.h"

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <optional>

namespace albrisa::alarmd {

// The desktop's power manager on the session bus (KDE's org.kde.Solid.PowerManagement, as on
// Plasma and Plasma Mobile): scheduleWakeup(service, path, unix seconds) gives a cookie that
// clearWakeup takes back, and at the instant the manager calls wakeupCallback(cookie) on this
// object (interface org.kde.PowerManagement). Every call is asynchronous.
class PowerManagerWakeUp final : public QObject, public WakeUpProvider {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PowerManagement")
public:
    static const QString serviceName;
    static const QString callbackPath;

    // `service` is the bus name the manager calls back on.
    PowerManagerWakeUp(QDBusConnection bus, QString service, QObject* parent = nullptr);
    // Takes back the wake-up it holds.
    ~PowerManagerWakeUp() override;

    // Puts this object on the bus for the callback; false when that fails.
    bool publish();

    void request(std::optional<Timestamp> instant, std::function<void()> done) override;
    QString name() const override { return QStringLiteral("power-manager"); }

public slots:
    // A cookie other than the one held now (an earlier request's) is ignored.
    Q_SCRIPTABLE void wakeupCallback(int cookie);

signals:
    void woken();

private:
    void clear(int cookie);

    QDBusConnection bus_;
    QString service_;
    std::optional<int> cookie_;
    std::uint64_t requests_ = 0; // a reply to an overtaken request is taken back at once
    bool published_ = false;
    bool warned_ = false;
};

} // namespace albrisa::alarmd
