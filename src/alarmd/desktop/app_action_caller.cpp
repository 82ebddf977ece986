/*
 * Each action method names an action and its parameter, and activate() puts them in one D-Bus
 * message that is sent without waiting, so a failure is not reported to the caller.
 */
#include "alarmd/desktop/app_action_caller.h"

#include "bus/app_bus.h"

#include <QDBusMessage>
#include <QVariantList>
#include <QVariantMap>

namespace albrisa::alarmd {

void AppActionCaller::stopAlarm(const QString& id) const {
    // Runs without a window: nothing to bring to the front.
    activate(app_bus::stopAlarmAction, id, {});
}

void AppActionCaller::openChallenge(const QString& id, const QString& activationToken) const {
    activate(app_bus::openChallengeAction, id, activationToken);
}

void AppActionCaller::notificationResponse(const QString& id, const QString& response,
                                           const QString& activationToken) const {
    // The action gets a single parameter, so id and response travel together as a string list, id
    // first.
    activate(app_bus::notificationResponseAction, QStringList{id, response}, activationToken);
}

QVariantMap AppActionCaller::platformData(const QString& activationToken) {
    if (activationToken.isEmpty()) {
        return {};
    }
    return {{app_bus::activationTokenKey, activationToken},
            {app_bus::startupIdKey, activationToken}};
}

void AppActionCaller::activate(const QString& action, const QVariant& parameter,
                               const QString& activationToken) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        app_bus::name, app_bus::objectPath, app_bus::interface, QStringLiteral("ActivateAction"));
    // ActivateAction takes the parameter as an array of variants, hence the list around it; a
    // string list stays one entry of that array.
    call << action << QVariantList{parameter} << platformData(activationToken);
    bus_.send(call);
}

} // namespace albrisa::alarmd
