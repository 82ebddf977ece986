#pragma once

#include "bus/caller_check.h"
#include "model/timestamp.h"

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace albrisa::alarmd {

class AuthorizationState;
class WakeUps;

// The object behind app.albrisa.SystemSettings1: what a settings tool may change. Calls are
// answered once the bus has told the caller's user (CallerGate).
class SystemSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(QString WakeUpProvider READ wakeUpProvider)
    Q_PROPERTY(double LastMissedAlarm READ lastMissedAlarm)
public:
    using MissedSource = std::function<std::optional<Timestamp>()>;

    SystemSettings(AuthorizationState& authorization, AuthorizationState& notificationAuthorization,
                   const WakeUps& wakeUps, MissedSource lastMissed, QObject* parent = nullptr);

    QString wakeUpProvider() const;
    // Seconds since 2001-01-01 UTC; 0 when no alarm was missed.
    double lastMissedAlarm() const;

public slots:
    void SetAuthorization(const QString& authorization);
    void SetNotificationAuthorization(const QString& authorization);

private:
    AuthorizationState& authorization_;
    AuthorizationState& notificationAuthorization_;
    const WakeUps& wakeUps_;
    MissedSource lastMissed_;
    CallerGate callers_;
};

} // namespace albrisa::alarmd
