#pragma once

#include "backends/calls_in_flight.h"
#include "backends/notification_center.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <memory>
#include <optional>

class NotificationCenterProxy;

namespace albrisa {

// The notification centre served by the alarm service (app.albrisa.NotificationCenter1).
// Instants on the bus are seconds since 2001-01-01 UTC; a failed call becomes a BackendError
// with the service's readable message.
class DBusNotificationCenter final : public notifications::NotificationCenter {
public:
    explicit DBusNotificationCenter(const QDBusConnection& bus);
    ~DBusNotificationCenter() override;

    QCoro::Task<BackendResult<notifications::NotificationAuthorizationStatus>>
    authorizationStatus() override;
    QCoro::Task<BackendResult<bool>>
    requestAuthorization(std::vector<notifications::NotificationPermission> permissions) override;
    void setCategories(std::vector<notifications::NotificationCategory> categories) override;
    QCoro::Task<BackendResult<void>> add(notifications::NotificationRequest request) override;
    void removePendingRequests(const QStringList& ids) override;
    void openSettings() override;
    QCoro::Task<BackendResult<std::vector<notifications::PendingNotification>>>
    pendingRequests() override;
    QCoro::Task<BackendResult<std::vector<notifications::DeliveredNotification>>>
    deliveredNotifications() override;
    void removeDeliveredNotifications(const QStringList& ids) override;
    void setPresentHandler(PresentHandler handler) override;
    bool hasCallsInFlight() const override { return callsInFlight_.any(); }

    // The bus forms of the values; a status text the app does not know is denied.
    static notifications::NotificationAuthorizationStatus statusFromText(const QString& text);
    static QVariantMap contentMap(const notifications::NotificationContent& content);
    static QVariantMap triggerMap(const notifications::CalendarTrigger& trigger);
    static std::optional<notifications::CalendarTrigger> triggerFromMap(const QVariantMap& map);
    static QVariantMap categoryMap(const notifications::NotificationCategory& category);

private:
    std::unique_ptr<NotificationCenterProxy> proxy_;
    CallsInFlight callsInFlight_; // categories and removals
    PresentHandler presentHandler_;
};

} // namespace albrisa
