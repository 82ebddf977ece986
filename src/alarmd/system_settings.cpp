/*
 * Answers a settings tool over D-Bus: the properties read from the wake-up and missed-alarm
 * sources at the time of asking, and the two setters change one permission each. A setter hands
 * its work to the caller gate, checks the value, then stores it through the matching
 * AuthorizationState. A refused value or a failed store becomes a D-Bus error on the held call.
 */
#include "alarmd/system_settings.h"

#include "alarmd/service_texts.h"
#include "alarmd/store/authorization_state.h"
#include "alarmd/wakeups/wake_ups.h"
#include "bus/caller_check.h"

#include <QtDebug>

#include <utility>

namespace albrisa::alarmd {

SystemSettings::SystemSettings(AuthorizationState& authorization,
                               AuthorizationState& notificationAuthorization,
                               const WakeUps& wakeUps, MissedSource lastMissed, QObject* parent)
    : QObject(parent), authorization_(authorization),
      notificationAuthorization_(notificationAuthorization), wakeUps_(wakeUps),
      lastMissed_(std::move(lastMissed)), callers_(text(service_texts::otherUser)) {}

QString SystemSettings::wakeUpProvider() const {
    return wakeUps_.providerName();
}

double SystemSettings::lastMissedAlarm() const {
    const std::optional<Timestamp> missed = lastMissed_();
    // The property is a plain double and cannot be absent, so 0 stands for no missed alarm.
    return missed ? missed->seconds : 0.0;
}

void SystemSettings::SetAuthorization(const QString& authorization) {
    // The text is captured by value because the work may run after this slot has returned and its
    // argument is gone.
    callers_.admit(*this, [this, authorization](HeldCall& call) {
        // Checked before storing, so an unknown value leaves the stored permission as it was.
        if (!authorization_.isKnown(authorization)) {
            call.fail(QStringLiteral("app.albrisa.AlarmManager1.Error.InvalidArgument"),
                      text(service_texts::invalidAuthorization));
            return;
        }
        if (auto stored = authorization_.set(authorization); !stored) {
            qWarning("albrisa-alarmd: could not store the authorization: %s",
                     stored.error().c_str());
            call.fail(QDBusError::Failed,
                      storeFailureText(service_texts::storeFailed, stored.error()));
        }
    });
}

// Takes the same steps as SetAuthorization() on the other state, with that half's own known values
// and error name. Setting one permission leaves the other alone.
void SystemSettings::SetNotificationAuthorization(const QString& authorization) {
    callers_.admit(*this, [this, authorization](HeldCall& call) {
        if (!notificationAuthorization_.isKnown(authorization)) {
            call.fail(QStringLiteral("app.albrisa.NotificationCenter1.Error.InvalidArgument"),
                      text(service_texts::invalidAuthorization));
            return;
        }
        if (auto stored = notificationAuthorization_.set(authorization); !stored) {
            qWarning("albrisa-alarmd: could not store the notification authorization: %s",
                     stored.error().c_str());
            call.fail(QDBusError::Failed,
                      storeFailureText(service_texts::storeFailed, stored.error()));
        }
    });
}

} // namespace albrisa::alarmd
