/*
 * Asks the app over D-Bus to run one of its actions.
 */
#include "app_actions.h"

#include <QDBusMessage>
#include <QVariantList>
#include <QVariantMap>

namespace albrisa {

void AppActions::activate(const QString& action, const QVariant& parameter) const {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("app.albrisa.Albrisa"), QStringLiteral("/app/albrisa/Albrisa"),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    // ActivateAction takes the action's name, a list of parameters and a map of platform data,
    // left empty here. send() does not wait for a reply.
    call << action << QVariantList{parameter} << QVariantMap{};
    bus_.send(call);
}

} // namespace albrisa
