#pragma once

#include "backends/notification_request.h"

#include "controller/alarm_backend.h"
#include "model/timestamp.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace albrisa::notifications {

// The notification centre's permission as it reports it.
enum class NotificationAuthorizationStatus {
    notDetermined,
    denied,
    authorized,
    provisional, // quiet delivery until the user decides
    ephemeral,   // granted for a limited time
};

// The response of a user who swiped a notification away.
inline const QString systemDismissAction = QStringLiteral("dismiss");

// What the app may ask permission for.
enum class NotificationPermission { alert, sound, badge };

// The system's scheduled local notifications, as the notification backend uses them. Called from
// the main thread; the asynchronous calls may suspend while other main-thread work runs.
class NotificationCenter {
public:
    // A notification is being delivered while the app runs.
    using PresentHandler = std::function<void(const QString& id, Timestamp deliveredAt)>;

    virtual ~NotificationCenter() = default;

    // The permission now; an error when it could not be read.
    virtual QCoro::Task<BackendResult<NotificationAuthorizationStatus>> authorizationStatus() = 0;
    // Asks the user when undetermined; true when granted.
    virtual QCoro::Task<BackendResult<bool>>
    requestAuthorization(std::vector<NotificationPermission> permissions) = 0;
    // Replaces the registered categories. Failures are not reported.
    virtual void setCategories(std::vector<NotificationCategory> categories) = 0;
    // Adds a request, replacing a pending one with the same id.
    virtual QCoro::Task<BackendResult<void>> add(NotificationRequest request) = 0;
    // Unknown ids are no error; failures are not reported.
    virtual void removePendingRequests(const QStringList& ids) = 0;
    // Asks the user again for the permission, whatever it is now.
    virtual void openSettings() = 0;
    // Whether a change sent without waiting (categories, removals) has not been answered yet.
    virtual bool hasCallsInFlight() const { return false; }
    virtual QCoro::Task<BackendResult<std::vector<PendingNotification>>> pendingRequests() = 0;
    virtual QCoro::Task<BackendResult<std::vector<DeliveredNotification>>>
    deliveredNotifications() = 0;
    // Unknown ids are no error; failures are not reported.
    virtual void removeDeliveredNotifications(const QStringList& ids) = 0;
    // Replaces the handler of deliveries; it runs on the main thread.
    virtual void setPresentHandler(PresentHandler handler) = 0;
};

} // namespace albrisa::notifications
