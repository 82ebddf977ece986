#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

namespace albrisa {

class AuthorizationState;

// The object behind app.albrisa.SystemSettings1: what a settings tool may change.
class SystemSettings : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit SystemSettings(AuthorizationState& authorization, QObject* parent = nullptr);

public slots:
    void SetAuthorization(const QString& authorization);

private:
    AuthorizationState& authorization_;
};

} // namespace albrisa
