#pragma once

#include "bus/caller_check.h"

#include <QDBusContext>
#include <QObject>
#include <QString>

namespace albrisa::alarmd {

class AuthorizationState;
class WakeUps;

// The object behind app.albrisa.SystemSettings1: what a settings tool may change. Calls are
// answered once the bus has told the caller's user (CallerGate).
class SystemSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(QString WakeUpProvider READ wakeUpProvider)
public:
    SystemSettings(AuthorizationState& authorization, AuthorizationState& notificationAuthorization,
                   const WakeUps& wakeUps, QObject* parent = nullptr);

    QString wakeUpProvider() const;

public slots:
    void SetAuthorization(const QString& authorization);
    void SetNotificationAuthorization(const QString& authorization);

private:
    AuthorizationState& authorization_;
    AuthorizationState& notificationAuthorization_;
    const WakeUps& wakeUps_;
    CallerGate callers_;
};

} // namespace albrisa::alarmd
