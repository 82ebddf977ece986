#include "alarmd/desktop/app_action_caller.h"

#include "bus/app_bus.h"

#include <QDBusMessage>
#include <QVariantList>
#include <QVariantMap>

namespace albrisa::alarmd {

void AppActionCaller::stopAlarm(const QString& id) const {
    activate(app_bus::stopAlarmAction, id);
}

void AppActionCaller::openChallenge(const QString& id) const {
    activate(app_bus::openChallengeAction, id);
}

void AppActionCaller::notificationResponse(const QString& id, const QString& response) const {
    activate(app_bus::notificationResponseAction, QStringList{id, response});
}

void AppActionCaller::activate(const QString& action, const QVariant& parameter) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        app_bus::name, app_bus::objectPath, app_bus::interface, QStringLiteral("ActivateAction"));
    call << action << QVariantList{parameter} << QVariantMap{};
    bus_.send(call);
}

} // namespace albrisa::alarmd
