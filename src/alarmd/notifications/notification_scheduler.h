#pragma once

#include "alarmd/notifications/service_notification.h"
#include "model/calendar.h"

#include <QObject>
#include <QStringList>

#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace albrisa::alarmd {

class AuthorizationState;

class InstantTimer;
class NotificationStore;
class ServiceClock;

// The notification centre's pending requests, delivered notifications and categories. Every
// change is written to the store before it is made in memory (a failed write changes nothing).
// The wall-clock timer is armed for the earliest next instant; at it the request is delivered:
// recorded as delivered, then a repeating one waits for its next instant and a one-shot one
// leaves. A request missed by the late window or more (the service was down, the clock was set
// forward) is skipped instead.
class NotificationScheduler : public QObject {
    Q_OBJECT
public:
    using CalendarSource = std::function<Calendar()>;

    NotificationScheduler(NotificationStore& store, const ServiceClock& clock, InstantTimer& timer,
                          CalendarSource calendar, QObject* parent = nullptr);

    // Reads the stored state, delivers what was missed by less than the late window, skips what
    // was missed by more and arms the timer.
    std::expected<void, std::string> start();

    // In id order.
    const std::vector<NotificationRequest>& pending() const { return pending_; }
    // Oldest first.
    const std::vector<DeliveredNotification>& delivered() const { return delivered_; }
    const std::vector<NotificationCategory>& categories() const { return categories_; }
    const NotificationCategory* category(const QString& id) const;
    bool holds(const QString& id) const;

    // Adds the request or replaces the one with its id; its next instant is computed here.
    std::expected<void, std::string> add(NotificationRequest request);
    // Unknown ids are no change (and cost no write).
    std::expected<void, std::string> removePending(const QStringList& ids);
    std::expected<void, std::string> removeAllPending();
    // Without the permission no notification may be delivered: every pending request is removed
    // when it is taken away.
    void followAuthorization(const AuthorizationState& authorization);
    std::expected<void, std::string> removeDelivered(const QStringList& ids);
    std::expected<void, std::string> setCategories(std::vector<NotificationCategory> categories);

    // Next instants again from now (a zone or clock change), then any due delivery.
    void recompute();

signals:
    // The request is delivered at `deliveredAt` (seconds since 2001-01-01 UTC).
    void delivering(const albrisa::alarmd::NotificationRequest& request, double deliveredAt);

private:
    void update();
    std::expected<void, std::string> store(const NotificationRequest& request);
    bool drop(const QString& id);
    void arm();

    NotificationStore& store_;
    const ServiceClock& clock_;
    InstantTimer& timer_;
    CalendarSource calendar_;
    std::vector<NotificationRequest> pending_;
    std::vector<DeliveredNotification> delivered_;
    std::vector<NotificationCategory> categories_;
};

} // namespace albrisa::alarmd
