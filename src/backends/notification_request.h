#pragma once

#include "bus/calendar_trigger.h"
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

// Local date and time fields to match, as the centre's trigger on the bus holds them.
using albrisa::CalendarTrigger;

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
