#pragma once

#include "backends/notification_center.h"

#include <optional>
#include <vector>

namespace albrisa {

class Clock;

// The notification centre in memory: it keeps what is added, records what is removed, and lets
// a test deliver a notification, set the permission and make the next add fail. Every call
// completes at once.
class FakeNotificationCenter final : public notifications::NotificationCenter {
public:
    explicit FakeNotificationCenter(const Clock& clock);

    QCoro::Task<BackendResult<notifications::NotificationAuthorizationStatus>>
    authorizationStatus() override;
    QCoro::Task<BackendResult<bool>>
    requestAuthorization(std::vector<notifications::NotificationPermission> permissions) override;
    void setCategories(std::vector<notifications::NotificationCategory> categories) override;
    QCoro::Task<BackendResult<void>> add(notifications::NotificationRequest request) override;
    void removePendingRequests(const QStringList& ids) override;
    void openSettings() override { ++settingsOpened; }
    QCoro::Task<BackendResult<std::vector<notifications::PendingNotification>>>
    pendingRequests() override;
    QCoro::Task<BackendResult<std::vector<notifications::DeliveredNotification>>>
    deliveredNotifications() override;
    void removeDeliveredNotifications(const QStringList& ids) override;
    void setPresentHandler(PresentHandler handler) override;

    // Delivers the request `id` now: it is listed as delivered, a one-shot request leaves the
    // pending list, and the app hears of it.
    void deliver(const QString& id);
    // The request added under `id`, if it is still pending.
    const notifications::NotificationRequest* request(const QString& id) const;

    // What the centre holds; tests may set them directly.
    notifications::NotificationAuthorizationStatus status =
        notifications::NotificationAuthorizationStatus::notDetermined;
    // The status a permission request leads to, when undetermined.
    notifications::NotificationAuthorizationStatus answer =
        notifications::NotificationAuthorizationStatus::authorized;
    std::vector<notifications::NotificationRequest> added; // pending requests in order of adding
    std::vector<notifications::PendingNotification>
        listed; // when set, pendingRequests() answers this instead
    std::vector<notifications::DeliveredNotification> delivered;
    std::vector<notifications::NotificationCategory> categories;
    // Made by the next add, which then adds nothing.
    std::optional<BackendError> addFailure;

    // What was asked of it.
    std::vector<std::vector<notifications::NotificationPermission>> permissionRequests;
    QStringList removedPending;
    QStringList removedDelivered;
    int settingsOpened = 0;

private:
    const Clock& clock_;
    PresentHandler presentHandler_;
};

} // namespace albrisa
