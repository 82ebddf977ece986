#pragma once

#include "model/timestamp.h"

#include <QString>

#include <optional>
#include <vector>

// The app's side of the notification centre; apart from the service's own types of the same
// names.
namespace albrisa::notifications {

// How strongly a notification may interrupt.
enum class InterruptionLevel { passive, active, timeSensitive, critical };

// What a notification shows and plays.
struct NotificationContent {
    QString title;
    QString body;
    std::optional<QString> sound; // catalogue file name; absent for the default sound
    QString categoryId;           // a registered category, or empty
    QString threadId;
    InterruptionLevel interruptionLevel = InterruptionLevel::active;
    double relevanceScore = 0; // 0 to 1

    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// Local date and time fields to match; an absent field matches any value.
struct CalendarTrigger {
    std::optional<int> year;
    std::optional<int> month;   // 1 to 12
    std::optional<int> day;     // 1 to 31
    std::optional<int> weekday; // 1 = Sunday ... 7 = Saturday
    std::optional<int> hour;    // 0 to 23
    std::optional<int> minute;  // 0 to 59
    std::optional<int> second;  // 0 to 59
    bool repeats = false;       // fires at every match, not only the first

    friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
};

// A request handed to the notification centre.
struct NotificationRequest {
    QString id;
    NotificationContent content;
    CalendarTrigger trigger;

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// A request the centre will still deliver, as it lists it.
struct PendingNotification {
    QString id;
    std::optional<CalendarTrigger> trigger; // absent when it is not a calendar trigger
    std::optional<Timestamp> nextFire;      // absent when it will not fire again
};

// A notification the centre has delivered and still lists.
struct DeliveredNotification {
    QString id;
    Timestamp deliveredAt;
};

// A button of a notification.
struct NotificationAction {
    QString id;
    QString title;
    QString icon;            // a symbol name
    bool foreground = false; // the action opens the app

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

// A kind of notification with its buttons.
struct NotificationCategory {
    QString id;
    std::vector<NotificationAction> actions;
    bool customDismissAction = false; // the app hears of dismissals

    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

} // namespace albrisa::notifications
