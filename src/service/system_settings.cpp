/*
 * Lets a D-Bus caller change the alarm and notification permissions. Both slots take the same
 * path: check the caller, check the value, then store it through the matching state object. Each
 * failure is answered once with a D-Bus error, and a slot that returns without one leaves the
 * normal reply to QtDBus.
 */
#include "system_settings.h"

#include "authorization_state.h"
#include "caller_check.h"
#include "notification_authorization.h"
#include "service_texts.h"

#include <QtDebug>

namespace albrisa {

namespace {

QString text(std::string_view value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

} // namespace

SystemSettings::SystemSettings(AuthorizationState& authorization,
                               NotificationAuthorization& notificationAuthorization,
                               QObject* parent)
    : QObject(parent), authorization_(authorization),
      notificationAuthorization_(notificationAuthorization) {}

void SystemSettings::SetAuthorization(const QString& authorization) {
    // A refused call has already been answered, so returning is enough and a second reply must not
    // be sent.
    if (!acceptCaller(*this)) {
        return;
    }
    // Checked before set() so that a bad value is answered as InvalidArgument and not as a storage
    // failure.
    if (!AuthorizationState::isKnown(authorization)) {
        sendErrorReply(QStringLiteral("app.albrisa.AlarmManager1.Error.InvalidArgument"),
                       text(service_texts::invalidAuthorization));
        return;
    }
    if (auto stored = authorization_.set(authorization); !stored) {
        qWarning("albrisa-alarmd: could not store the authorization: %s", stored.error().c_str());
        sendErrorReply(QDBusError::Failed, text(service_texts::storeFailed));
    }
}

void SystemSettings::SetNotificationAuthorization(const QString& authorization) {
    if (!acceptCaller(*this)) {
        return;
    }
    if (!NotificationAuthorization::isKnown(authorization)) {
        // The error name belongs to the notification interface, unlike the one in
        // SetAuthorization().
        sendErrorReply(QStringLiteral("app.albrisa.NotificationCenter1.Error.InvalidArgument"),
                       text(service_texts::invalidAuthorization));
        return;
    }
    if (auto stored = notificationAuthorization_.set(authorization); !stored) {
        qWarning("albrisa-alarmd: could not store the notification authorization: %s",
                 stored.error().c_str());
        sendErrorReply(QDBusError::Failed, text(service_texts::storeFailed));
    }
}

} // namespace albrisa
