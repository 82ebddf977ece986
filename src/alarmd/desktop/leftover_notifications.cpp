/*
 * Stores the client's on-screen record under one settings key after each change, and hands the
 * stored one back to the client at the next start.
 */
#include "alarmd/desktop/leftover_notifications.h"

#include "alarmd/desktop/notification_client.h"
#include "alarmd/store/sqlite_database.h"

#include <QtDebug>

#include <string_view>

namespace albrisa::alarmd {

namespace {

constexpr std::string_view onScreenKey = "notifications.onScreen";

} // namespace

LeftoverNotifications::LeftoverNotifications(NotificationClient& notifications,
                                             SqliteDatabase& settings, QObject* parent)
    : QObject(parent), notifications_(notifications), settings_(settings) {}

void LeftoverNotifications::start() {
    // Must be read before keep() is connected, as the first change overwrites the stored record.
    // After a failed read or with no stored value, nothing is closed.
    if (const auto left = settings_.setting(onScreenKey); left && *left) {
        notifications_.closeLeftovers(QString::fromStdString(**left));
    }
    connect(&notifications_, &NotificationClient::onScreenChanged, this,
            &LeftoverNotifications::keep);
}

void LeftoverNotifications::keep() {
    const auto kept =
        settings_.setSetting(onScreenKey, notifications_.onScreenRecord().toStdString());
    // Of the results fail, fail, kept, fail, the first and the last are logged.
    if (!kept && !warned_) {
        warned_ = true;
        qWarning("albrisa-alarmd: could not keep the notifications on the screen: %s; an earlier "
                 "run's may stay there after a crash",
                 kept.error().c_str());
    } else if (kept) {
        warned_ = false;
    }
}

} // namespace albrisa::alarmd
