/*
 * Requests enter through add(), wait in one list, and move on to the delivered list when a test
 * calls deliver(), which then tells the present handler. The lists, the permission and the planned
 * failure are plain members shared with the tests, so a test can prepare or inspect them between
 * calls. Instants come from the clock given at construction, which must outlive the object.
 */
#include "fake_notification_center.h"

#include "platform/clock.h"

#include <algorithm>

namespace albrisa {

using namespace notifications;

FakeNotificationCenter::FakeNotificationCenter(const Clock& clock) : clock_(clock) {}

QCoro::Task<BackendResult<NotificationAuthorizationStatus>>
FakeNotificationCenter::authorizationStatus() {
    co_return status;
}

QCoro::Task<BackendResult<bool>>
FakeNotificationCenter::requestAuthorization(std::vector<NotificationPermission> permissions) {
    permissionRequests.push_back(std::move(permissions));
    // Only an undetermined permission takes on the prepared answer. One already denied stays
    // denied, however often it is asked for.
    if (status == NotificationAuthorizationStatus::notDetermined) {
        status = answer;
    }
    co_return status == NotificationAuthorizationStatus::authorized;
}

void FakeNotificationCenter::setCategories(std::vector<NotificationCategory> replacement) {
    categories = std::move(replacement);
}

QCoro::Task<BackendResult<void>> FakeNotificationCenter::add(NotificationRequest request) {
    if (addFailure) {
        // The exchange clears the failure as it is read, so the add after this one succeeds again.
        const BackendError failure = *std::exchange(addFailure, std::nullopt);
        co_return std::unexpected(failure);
    }
    // Adding under an id already in use replaces the old request and moves it to the end.
    std::erase_if(added, [&](const NotificationRequest& old) { return old.id == request.id; });
    added.push_back(std::move(request));
    co_return BackendResult<void>{};
}

void FakeNotificationCenter::removePendingRequests(const QStringList& ids) {
    removedPending.append(ids);
    std::erase_if(added,
                  [&](const NotificationRequest& request) { return ids.contains(request.id); });
}

QCoro::Task<BackendResult<std::vector<PendingNotification>>>
FakeNotificationCenter::pendingRequests() {
    // An empty list means "not set", so the requests are then derived from what was added.
    if (!listed.empty()) {
        co_return listed;
    }
    // Only full-date triggers carry their next instant here; the app reads weekly ones by
    // their components.
    const Calendar calendar = clock_.calendar();
    std::vector<PendingNotification> requests;
    for (const NotificationRequest& request : added) {
        const CalendarTrigger& t = request.trigger;
        std::optional<Timestamp> next;
        if (t.year && t.month && t.day && t.hour && t.minute && t.second) {
            next = calendar.makeInstant(*t.year, *t.month, *t.day, *t.hour, *t.minute, *t.second);
        }
        requests.push_back(PendingNotification{.id = request.id, .trigger = t, .nextFire = next});
    }
    co_return requests;
}

QCoro::Task<BackendResult<std::vector<DeliveredNotification>>>
FakeNotificationCenter::deliveredNotifications() {
    co_return delivered;
}

void FakeNotificationCenter::removeDeliveredNotifications(const QStringList& ids) {
    removedDelivered.append(ids);
    std::erase_if(delivered, [&](const DeliveredNotification& notification) {
        return ids.contains(notification.id);
    });
}

void FakeNotificationCenter::setPresentHandler(PresentHandler handler) {
    presentHandler_ = std::move(handler);
}

void FakeNotificationCenter::deliver(const QString& id) {
    const Timestamp now = clock_.now();
    delivered.push_back(DeliveredNotification{.id = id, .deliveredAt = now});
    // A repeating request stays pending for its next occurrence.
    std::erase_if(added, [&](const NotificationRequest& request) {
        return request.id == id && !request.trigger.repeats;
    });
    // Called last, so a handler that reads the lists already sees the delivery.
    if (presentHandler_) {
        presentHandler_(id, now);
    }
}

const NotificationRequest* FakeNotificationCenter::request(const QString& id) const {
    // The pointer leads into the list, so it holds only until the next add or removal.
    const auto found = std::ranges::find(added, id, &NotificationRequest::id);
    return found == added.end() ? nullptr : &*found;
}

} // namespace albrisa
