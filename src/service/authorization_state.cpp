/*
 * Holds the authorization in memory and mirrors it to one database setting. The constructor loads
 * it once, and set() is the only later way to change it.
 */
#include "authorization_state.h"

#include "alarm_database.h"

#include <QtDebug>

namespace albrisa {

namespace {

constexpr std::string_view settingKey = "authorization";
const QString notDetermined = QStringLiteral("notDetermined");
const QString authorized = QStringLiteral("authorized");

} // namespace

AuthorizationState::AuthorizationState(AlarmDatabase& database, QObject* parent)
    : QObject(parent), database_(database), value_(notDetermined) {
    const auto stored = database_.setting(settingKey);
    // Two layers: the outer one fails when the read fails, the inner one is empty when nothing was
    // stored. In both cases, and for an unknown word, the value stays "notDetermined".
    if (!stored) {
        qWarning("albrisa-alarmd: could not read the authorization: %s", stored.error().c_str());
    } else if (*stored && isKnown(QString::fromStdString(**stored))) {
        value_ = QString::fromStdString(**stored);
    }
}

bool AuthorizationState::isKnown(const QString& value) {
    return value == notDetermined || value == authorized || value == QStringLiteral("denied");
}

bool AuthorizationState::isAuthorized() const {
    return value_ == authorized;
}

std::expected<void, std::string> AuthorizationState::set(const QString& value) {
    if (!isKnown(value)) {
        return std::unexpected(std::string("unknown authorization"));
    }
    if (value == value_) {
        return {};
    }
    // Saved before value_ changes, so a failed write keeps the old value and emits nothing.
    if (auto saved = database_.setSetting(settingKey, value.toStdString()); !saved) {
        return saved;
    }
    value_ = value;
    emit changed(value_);
    return {};
}

} // namespace albrisa
