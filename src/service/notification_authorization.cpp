/*
 * Keeps the notification permission in memory in step with the store. The constructor reads the
 * saved value once; afterwards set() writes the store first, then the member, then emits
 * changed().
 */
#include "notification_authorization.h"

#include "notification_store.h"

#include <QtDebug>

namespace albrisa {

NotificationAuthorization::NotificationAuthorization(NotificationStore& store, QObject* parent)
    : QObject(parent), store_(store), value_(QStringLiteral("notDetermined")) {
    // The result has two layers: a failed read is logged, while a missing or unknown value is
    // passed over silently. In each case value_ stays "notDetermined", so allowsRequests() is
    // false.
    const auto stored = store_.authorization();
    if (!stored) {
        qWarning("albrisa-alarmd: could not read the notification authorization: %s",
                 stored.error().c_str());
    } else if (*stored && isKnown(**stored)) {
        value_ = **stored;
    }
}

bool NotificationAuthorization::isKnown(const QString& value) {
    return value == QStringLiteral("notDetermined") || value == QStringLiteral("denied") ||
           value == QStringLiteral("authorized") || value == QStringLiteral("provisional") ||
           value == QStringLiteral("ephemeral");
}

bool NotificationAuthorization::allowsRequests() const {
    return value_ == QStringLiteral("authorized") || value_ == QStringLiteral("provisional") ||
           value_ == QStringLiteral("ephemeral");
}

std::expected<void, std::string> NotificationAuthorization::set(const QString& value) {
    if (!isKnown(value)) {
        return std::unexpected(std::string("unknown authorization"));
    }
    if (value == value_) {
        return {};
    }
    // Saved before value_ changes, so a failed write leaves the old permission in force and emits
    // nothing.
    if (auto saved = store_.setAuthorization(value); !saved) {
        return saved;
    }
    value_ = value;
    emit changed(value_);
    return {};
}

} // namespace albrisa
