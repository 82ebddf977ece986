/*
 * Declares the D-Bus object through which permissions are changed; QDBusContext gives its slots
 * access to the call being handled.
 */
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

namespace albrisa {

class AuthorizationState;
class NotificationAuthorization;

// The object behind app.albrisa.SystemSettings1: what a settings tool may change.
class SystemSettings : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    SystemSettings(AuthorizationState& authorization,
                   NotificationAuthorization& notificationAuthorization, QObject* parent = nullptr);

public slots:
    void SetAuthorization(const QString& authorization);
    void SetNotificationAuthorization(const QString& authorization);

private:
    // Held by reference, so both state objects must outlive this one.
    AuthorizationState& authorization_;
    NotificationAuthorization& notificationAuthorization_;
};

} // namespace albrisa
