#pragma once

#include "alarmd/notifications/notification_trigger.h"
#include "model/timestamp.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace albrisa::alarmd {

// What a delivered notification shows and plays.
struct NotificationContent {
    QString title;
    QString body;
    QString sound;    // catalogue file name; "" for the default sound
    QString category; // a category identifier, or ""
    QString thread;
    QString interruptionLevel; // "passive", "active", "timeSensitive" or "critical"
    double relevanceScore = 0; // 0 to 1

    bool isUrgent() const {
        return interruptionLevel == QStringLiteral("timeSensitive") ||
               interruptionLevel == QStringLiteral("critical");
    }
    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// A pending notification request.
struct NotificationRequest {
    QString id;
    NotificationContent content;
    CalendarTrigger trigger;
    std::optional<Timestamp> next; // absent when it never fires

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// A button of a category's notifications.
struct NotificationAction {
    QString id;
    QString title;
    QString icon;        // a symbol name
    QStringList options; // "foreground"

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

struct NotificationCategory {
    QString id;
    QStringList options; // "customDismissAction"
    std::vector<NotificationAction> actions;

    bool hearsDismissals() const { return options.contains(QStringLiteral("customDismissAction")); }
    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

struct DeliveredNotification {
    QString id;
    Timestamp deliveredAt;

    friend bool operator==(const DeliveredNotification&, const DeliveredNotification&) = default;
};

} // namespace albrisa::alarmd
