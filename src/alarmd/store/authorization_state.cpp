/*
 * Keeps a permission's value in memory and in the settings table, for alarms or for notifications
 * depending on the AuthorizationValues given. The constructor loads the stored value, and set()
 * checks a new one, saves it, then takes it over and announces it.
 */
#include "alarmd/store/authorization_state.h"

#include "alarmd/store/sqlite_database.h"

#include <QtDebug>

namespace albrisa::alarmd {

namespace {

const QString notDetermined = QStringLiteral("notDetermined");
const QString denied = QStringLiteral("denied");
const QString authorized = QStringLiteral("authorized");

} // namespace

// `known` must start with notDetermined: the constructor uses the first entry when no usable value
// is stored.
AuthorizationValues alarmAuthorizationValues() {
    return {.key = "authorization",
            .known = {notDetermined, denied, authorized},
            .granted = {authorized}};
}

// Two further values count as granted here. The separate key lets both permissions share one
// settings table.
AuthorizationValues notificationAuthorizationValues() {
    const QString provisional = QStringLiteral("provisional");
    const QString ephemeral = QStringLiteral("ephemeral");
    return {.key = "notificationAuthorization",
            .known = {notDetermined, denied, authorized, provisional, ephemeral},
            .granted = {authorized, provisional, ephemeral}};
}

// Starts from the first known value and keeps it when the setting is absent, unreadable or
// unknown. Nothing is written back, so the stored text stays as it was.
AuthorizationState::AuthorizationState(SqliteDatabase& database, AuthorizationValues values,
                                       QObject* parent)
    : QObject(parent), database_(database), values_(std::move(values)),
      value_(values_.known.front()) {
    const auto stored = database_.setting(values_.key);
    if (!stored) {
        qWarning("albrisa-alarmd: could not read the setting %s: %s", values_.key.c_str(),
                 stored.error().c_str());
    } else if (*stored && isKnown(QString::fromStdString(**stored))) {
        value_ = QString::fromStdString(**stored);
    } else if (*stored) {
        qWarning("albrisa-alarmd: the setting %s holds an unknown value; it reads as %s",
                 values_.key.c_str(), qPrintable(value_));
    }
}

std::expected<void, std::string> AuthorizationState::set(const QString& value) {
    if (!isKnown(value)) {
        return std::unexpected(std::string("unknown authorization"));
    }
    // Setting the current value again neither writes nor emits.
    if (value == value_) {
        return {};
    }
    // Saving comes first: if it fails, value_ is unchanged and no one is told of a change.
    if (auto saved = database_.setSetting(values_.key, value.toStdString()); !saved) {
        return saved;
    }
    value_ = value;
    emit changed(value_);
    return {};
}

} // namespace albrisa::alarmd
