#pragma once

#include "bus/caller_check.h"

#include <QDBusContext>
#include <QObject>
#include <QString>

namespace albrisa::alarmd {

class AuthorizationState;

// The object behind app.albrisa.SystemSettings1: what a settings tool may change. Calls are
// answered once the bus has told the caller's user (CallerGate).
class SystemSettings : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    SystemSettings(AuthorizationState& authorization, AuthorizationState& notificationAuthorization,
                   QObject* parent = nullptr);

public slots:
    void SetAuthorization(const QString& authorization);
    void SetNotificationAuthorization(const QString& authorization);

private:
    AuthorizationState& authorization_;
    AuthorizationState& notificationAuthorization_;
    CallerGate callers_;
};

} // namespace albrisa::alarmd
