/*
 * Keeps the pending requests, delivered records and categories in memory in step with the store,
 * and delivers each request when its instant comes. Changes to pending requests end in arm(),
 * which sets the single timer to the earliest next instant; its expiry runs update(), while a
 * clock change runs recompute() first. Delivery is announced by a signal, so showing it is left to
 * the receivers. start() may already deliver, so receivers have to be connected before it is
 * called.
 */
#include "alarmd/notifications/notification_scheduler.h"

#include "alarmd/alarm_rules.h"
#include "alarmd/notifications/notification_store.h"
#include "alarmd/notifications/notification_trigger.h"
#include "alarmd/store/authorization_state.h"
#include "alarmd/wakeups/instant_timer.h"
#include "alarmd/wakeups/service_clock.h"

#include <QSet>
#include <QtDebug>

#include <algorithm>

namespace albrisa::alarmd {

namespace {

// An instant equal to now is already due; a request without a next instant never is.
bool isDue(const NotificationRequest& request, Timestamp now) {
    return request.next && *request.next <= now;
}

// A request exactly lateWindow late already counts as too late. isDue() comes first because it
// also ensures that next has a value.
bool isTooLate(const NotificationRequest& request, Timestamp now) {
    return isDue(request, now) && now - *request.next >= alarm_rules::lateWindow;
}

// The ids of `list` among `asked`: what a removal has to write.
template <typename Held>
QStringList heldOf(const std::vector<Held>& list, const QSet<QString>& asked) {
    QStringList held;
    for (const Held& item : list) {
        if (asked.contains(item.id)) {
            held.append(item.id);
        }
    }
    return held;
}

} // namespace

NotificationScheduler::NotificationScheduler(NotificationStore& store, const ServiceClock& clock,
                                             InstantTimer& timer, CalendarSource calendar,
                                             QObject* parent)
    : QObject(parent), store_(store), clock_(clock), timer_(timer), calendar_(std::move(calendar)) {
    // Expiry leaves the other instants valid, so update() is enough. A changed clock can shift
    // them, so they are all worked out again.
    connect(&timer_, &InstantTimer::expired, this, &NotificationScheduler::update);
    connect(&timer_, &InstantTimer::clockChanged, this, &NotificationScheduler::recompute);
}

// Reads all three lists before assigning one, so a failed read leaves the memory untouched.
std::expected<void, std::string> NotificationScheduler::start() {
    auto categories = store_.categories();
    if (!categories) {
        return std::unexpected(categories.error());
    }
    auto delivered = store_.delivered();
    if (!delivered) {
        return std::unexpected(delivered.error());
    }
    auto pending = store_.requests();
    if (!pending) {
        return std::unexpected(pending.error());
    }
    categories_ = std::move(*categories);
    delivered_ = std::move(*delivered);
    // The stored requests must come in id order, as holds() and store() search this list by
    // bisection.
    pending_ = std::move(*pending);
    recompute();
    return {};
}

// The pointer leads into categories_ and is valid only until the next setCategories(). Null means
// that no category has this id.
const NotificationCategory* NotificationScheduler::category(const QString& id) const {
    const auto at = std::find_if(categories_.begin(), categories_.end(),
                                 [&](const NotificationCategory& c) { return c.id == id; });
    return at == categories_.end() ? nullptr : &*at;
}

std::expected<void, std::string> NotificationScheduler::store(const NotificationRequest& request) {
    if (auto saved = store_.saveRequest(request); !saved) {
        qWarning("albrisa-alarmd: could not write a notification request: %s",
                 saved.error().c_str());
        return saved;
    }
    // Finds the first id not below the new one, which keeps the list sorted: with "a" and "c"
    // held, "b" goes in before "c", while a second "c" overwrites the first.
    const auto at = std::lower_bound(
        pending_.begin(), pending_.end(), request.id,
        [](const NotificationRequest& held, const QString& id) { return held.id < id; });
    if (at != pending_.end() && at->id == request.id) {
        *at = request;
    } else {
        pending_.insert(at, request);
    }
    return {};
}

// On a failed write the request stays in memory, and the caller decides what to do with it.
bool NotificationScheduler::drop(const QString& id) {
    if (auto removed = store_.removeRequests({id}); !removed) {
        qWarning("albrisa-alarmd: could not remove a notification request: %s",
                 removed.error().c_str());
        return false;
    }
    std::erase_if(pending_, [&](const NotificationRequest& held) { return held.id == id; });
    return true;
}

std::expected<void, std::string> NotificationScheduler::add(NotificationRequest request) {
    // Overwrites what the caller put in next. Without a coming instant it is empty, and the
    // request is held but never arms the timer.
    request.next =
        notification_trigger::nextFireInstant(request.trigger, clock_.now(), calendar_());
    if (auto stored = store(request); !stored) {
        return stored;
    }
    arm();
    return {};
}

bool NotificationScheduler::holds(const QString& id) const {
    return std::ranges::binary_search(pending_, id, {}, &NotificationRequest::id);
}

std::expected<void, std::string> NotificationScheduler::removePending(const QStringList& ids) {
    const QSet<QString> asked(ids.begin(), ids.end());
    const QStringList held = heldOf(pending_, asked);
    if (held.isEmpty()) {
        return {};
    }
    if (auto removed = store_.removeRequests(held); !removed) {
        return removed;
    }
    std::erase_if(pending_,
                  [&](const NotificationRequest& request) { return asked.contains(request.id); });
    // The removed request may have been the one the timer was set for.
    arm();
    return {};
}

void NotificationScheduler::followAuthorization(const AuthorizationState& authorization) {
    // The reference is valid whenever the function runs, as the object it refers to is the sender
    // of the signal.
    connect(&authorization, &AuthorizationState::changed, this, [this, &authorization] {
        if (authorization.isGranted()) {
            return;
        }
        if (auto removed = removeAllPending(); !removed) {
            qWarning("albrisa-alarmd: could not remove notification requests: %s",
                     removed.error().c_str());
        }
    });
}

std::expected<void, std::string> NotificationScheduler::removeAllPending() {
    if (auto removed = store_.removeAllRequests(); !removed) {
        return removed;
    }
    pending_.clear();
    arm();
    return {};
}

// Delivered records have no part in the timer, so nothing is armed afterwards.
std::expected<void, std::string> NotificationScheduler::removeDelivered(const QStringList& ids) {
    const QSet<QString> asked(ids.begin(), ids.end());
    const QStringList held = heldOf(delivered_, asked);
    if (held.isEmpty()) {
        return {};
    }
    if (auto removed = store_.removeDelivered(held); !removed) {
        return removed;
    }
    std::erase_if(delivered_,
                  [&](const DeliveredNotification& record) { return asked.contains(record.id); });
    return {};
}

std::expected<void, std::string>
NotificationScheduler::setCategories(std::vector<NotificationCategory> categories) {
    if (auto replaced = store_.replaceCategories(categories); !replaced) {
        return replaced;
    }
    categories_ = std::move(categories);
    return {};
}

void NotificationScheduler::recompute() {
    const Timestamp now = clock_.now();
    const Calendar calendar = calendar_();
    std::vector<NotificationRequest> moved;
    for (NotificationRequest& request : pending_) {
        // A due request keeps its old instant, since a new one would lose the delivery: with next
        // at 8:00 and now 8:05, a daily request would jump to tomorrow.
        if (isDue(request, now)) {
            continue; // delivered or skipped in update()
        }
        const auto next = notification_trigger::nextFireInstant(request.trigger, now, calendar);
        if (next != request.next) {
            request.next = next;
            moved.push_back(request);
        }
    }
    // One write for all: the instants are derived, so memory moves on even when it fails.
    if (!moved.empty()) {
        if (auto saved = store_.saveRequests(moved); !saved) {
            qWarning("albrisa-alarmd: could not write the notification requests' next instants: %s",
                     saved.error().c_str());
        }
    }
    // Runs even when no instant moved, as it handles the requests passed over above and arms the
    // timer.
    update();
}

// Delivers the due requests and skips those too late, then arms the timer for what is next.
void NotificationScheduler::update() {
    const Timestamp now = clock_.now();
    const Calendar calendar = calendar_();
    std::vector<NotificationRequest> due;
    // Loops over a copy, because store() and drop() change pending_ on the way.
    for (const NotificationRequest& request : std::vector(pending_)) {
        if (!isDue(request, now)) {
            continue;
        }
        if (!isTooLate(request, now)) {
            const DeliveredNotification record{.id = request.id, .deliveredAt = now};
            // A failed write is only logged: the notification is still recorded in memory and
            // delivered.
            if (auto saved = store_.saveDelivered(record); !saved) {
                qWarning("albrisa-alarmd: could not record a delivered notification: %s",
                         saved.error().c_str());
            }
            // A repeating request replaces its earlier record, and adding the new one at the end
            // keeps the list oldest first.
            std::erase_if(delivered_,
                          [&](const DeliveredNotification& held) { return held.id == request.id; });
            delivered_.push_back(record);
            due.push_back(request);
        }
        // Reached by skipped requests too, so one that came too late also moves on or leaves.
        if (request.trigger.repeats) {
            NotificationRequest after = request;
            // The request is due, so its instant is not after now and the search starts from now.
            // Several missed repeats therefore lead to one delivery at most, not one for each.
            after.next = notification_trigger::nextFireInstant(
                request.trigger, std::max(now, *request.next), calendar);
            if (!store(after)) {
                // Moved on all the same: it must not be delivered again at once.
                *std::find(pending_.begin(), pending_.end(), request) = after;
            }
        } else if (!drop(request.id)) {
            // Taken out of memory although the write failed; otherwise it would still be due and
            // be delivered again at the next update.
            std::erase(pending_, request);
        }
    }
    arm();
    // Emitted last, from copies, so a receiver that adds or removes requests finds the lists
    // complete and the loop undisturbed.
    for (const NotificationRequest& request : due) {
        emit delivering(request, now.seconds);
    }
}

// Passes over requests without an instant: with 300, none and 120 the timer gets 120. If no
// request has one, it gets an empty value.
void NotificationScheduler::arm() {
    std::optional<Timestamp> earliest;
    for (const NotificationRequest& request : pending_) {
        if (request.next && (!earliest || *request.next < *earliest)) {
            earliest = request.next;
        }
    }
    timer_.arm(earliest);
}

} // namespace albrisa::alarmd
