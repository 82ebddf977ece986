/*
 * Forwards alarm and notification events to the app as D-Bus ActivateAction calls; the public
 * methods differ only in the action and parameter they hand to activate().
 */
#include "alarmd/app_actions.h"

#include "bus/app_bus.h"

#include <QDBusMessage>
#include <QVariantList>
#include <QVariantMap>

namespace albrisa::alarmd {

void AppActions::stopAlarm(const QString& id) const {
    activate(app_bus::stopAlarmAction, id);
}

void AppActions::openChallenge(const QString& id) const {
    activate(app_bus::openChallengeAction, id);
}

void AppActions::notificationResponse(const QString& id, const QString& response) const {
    activate(app_bus::notificationResponseAction, QStringList{id, response});
}

void AppActions::activate(const QString& action, const QVariant& parameter) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        app_bus::name, app_bus::objectPath, app_bus::interface, QStringLiteral("ActivateAction"));
    // The parameters travel as an array, here of one element: an id and its response share one
    // string list inside it.
    call << action << QVariantList{parameter} << QVariantMap{};
    // Queues the message and returns; no reply is awaited.
    bus_.send(call);
}

} // namespace albrisa::alarmd
