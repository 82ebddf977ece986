/*
 * Answers the notification centre's D-Bus calls by checking the caller and the arguments, then
 * handing the work to the scheduler, the stored authorization, the permission prompt or the
 * presenter. Each slot passes its work to callers_.admit() as a function that may run after the
 * slot has returned, so it captures copies of the arguments and answers through the HeldCall.
 * Arguments are checked before any state changes, and the first failure ends the call with an
 * error. The parts are held by reference and must outlive the adaptor.
 */
#include "alarmd/notifications/notification_center_adaptor.h"

#include "alarmd/alarm_rules.h"
#include "alarmd/desktop/permission_prompt.h"
#include "alarmd/notifications/notification_checks.h"
#include "alarmd/notifications/notification_presenter.h"
#include "alarmd/notifications/notification_scheduler.h"
#include "alarmd/service_texts.h"
#include "alarmd/store/authorization_state.h"
#include "bus/caller_check.h"

#include <QtDebug>

namespace albrisa::alarmd {

namespace {

// Must stay above the names built from it: within one file these constants are initialised in
// order of definition.
const QString errorPrefix = QStringLiteral("app.albrisa.NotificationCenter1.Error.");
const QString invalidArgument = errorPrefix + QStringLiteral("InvalidArgument");
const QString notAuthorized = errorPrefix + QStringLiteral("NotAuthorized");
const QString maximumLimitReached = errorPrefix + QStringLiteral("MaximumLimitReached");
const QString failed = QStringLiteral("org.freedesktop.DBus.Error.Failed");

// Turns a failed check into the error a client sees: tooLarge picks MaximumLimitReached, anything
// else InvalidArgument.
void refuse(HeldCall& call, const notification_checks::Refusal& refusal) {
    call.fail(refusal.tooLarge ? maximumLimitReached : invalidArgument,
              QString::fromStdString(refusal.text));
}

} // namespace

NotificationCenterAdaptor::NotificationCenterAdaptor(QObject* object, QDBusConnection bus,
                                                     Parts parts, uint platformVersion)
    : QDBusAbstractAdaptor(object), bus_(std::move(bus)), parts_(parts),
      platformVersion_(platformVersion), callers_(text(service_texts::otherUser)) {
    connect(&parts_.authorization, &AuthorizationState::changed, this,
            &NotificationCenterAdaptor::AuthorizationChanged);
    connect(&parts_.scheduler, &NotificationScheduler::delivering, this,
            [this](const NotificationRequest& request, double deliveredAt) {
                emit WillPresent(request.id, deliveredAt);
            });
}

QString NotificationCenterAdaptor::authorization() const {
    return parts_.authorization.value();
}

// Replies at once when the user has already decided, and shows the question only while the state
// is notDetermined. Bad options are refused in both cases, since they are checked first.
bool NotificationCenterAdaptor::RequestAuthorization(const QStringList& options,
                                                     const QDBusMessage& message) {
    callers_.admit(bus_, message, [this, options](HeldCall& call) {
        if (auto checked = notification_checks::checkedAuthorizationOptions(options); !checked) {
            refuse(call, checked.error());
            return;
        }
        if (parts_.authorization.value() != QStringLiteral("notDetermined")) {
            call.reply(parts_.authorization.isGranted());
            return;
        }
        // keep() lets the call outlive this function, so the reply waits for the user. isGranted()
        // is read when the callback runs, after ask() has tried to store the answer.
        ask([this, kept = call.keep()]() mutable { kept.reply(parts_.authorization.isGranted()); });
    });
    // Only fills the declared return type; the client gets the value given to reply().
    return false;
}

// Unlike RequestAuthorization, asks even when the user has decided before, and does not keep the
// call for the answer.
void NotificationCenterAdaptor::OpenSettings(const QDBusMessage& message) {
    callers_.admit(bus_, message, [this](HeldCall&) { ask([] {}); });
}

void NotificationCenterAdaptor::ask(std::function<void()> answered) {
    parts_.prompt.ask([this, answered = std::move(answered)](std::optional<QString> answer) {
        if (answer) {
            if (auto stored = parts_.authorization.set(*answer); !stored) {
                qWarning("albrisa-alarmd: could not store the notification authorization: %s",
                         stored.error().c_str());
            }
        }
        // Runs without an answer or after a failed write too, because a call kept by
        // RequestAuthorization gets its reply here. It must follow set(), as that reply reads the
        // new permission.
        answered();
    });
}

// Replaces the whole set of categories: one left out of the list is gone afterwards, and a refused
// list leaves the old set in place.
void NotificationCenterAdaptor::SetCategories(const QList<QVariantMap>& categories,
                                              const QDBusMessage& message) {
    callers_.admit(bus_, message, [this, categories](HeldCall& call) {
        auto checked = notification_checks::checkedCategories(categories);
        if (!checked) {
            refuse(call, checked.error());
            return;
        }
        if (auto stored = parts_.scheduler.setCategories(std::move(*checked)); !stored) {
            qWarning("albrisa-alarmd: could not store the notification categories: %s",
                     stored.error().c_str());
            call.fail(failed,
                      storeFailureText(service_texts::notificationStoreFailed, stored.error()));
        }
    });
}

// Checks the request itself before the service's state, so a malformed request is refused as such
// even without the permission. An id already pending replaces that request.
void NotificationCenterAdaptor::AddRequest(const QString& id, const QVariantMap& content,
                                           const QVariantMap& trigger,
                                           const QDBusMessage& message) {
    callers_.admit(bus_, message, [this, id, content, trigger](HeldCall& call) {
        const auto checkedId = notification_checks::checkedRequestId(id);
        if (!checkedId) {
            refuse(call, checkedId.error());
            return;
        }
        auto checkedContent = notification_checks::checkedContent(content, parts_.sounds);
        if (!checkedContent) {
            refuse(call, checkedContent.error());
            return;
        }
        const auto checkedTrigger = notification_checks::checkedTrigger(trigger);
        if (!checkedTrigger) {
            refuse(call, checkedTrigger.error());
            return;
        }
        // add() does not look at the permission, so it has to be checked here.
        if (!parts_.authorization.isGranted()) {
            call.fail(notAuthorized, text(service_texts::notificationsNotAuthorized));
            return;
        }
        // A replacement does not lengthen the list, so it is accepted even when the list is full;
        // only a new id meets the limit.
        if (!parts_.scheduler.holds(*checkedId) &&
            parts_.scheduler.pending().size() >= alarm_rules::maximumPendingRequests) {
            call.fail(maximumLimitReached, text(service_texts::requestLimitReached));
            return;
        }
        NotificationRequest request{.id = *checkedId,
                                    .content = std::move(*checkedContent),
                                    .trigger = *checkedTrigger,
                                    .next = std::nullopt};
        // No warning is logged here, as the scheduler's store() has already written one.
        if (auto stored = parts_.scheduler.add(std::move(request)); !stored) {
            call.fail(failed,
                      storeFailureText(service_texts::notificationStoreFailed, stored.error()));
        }
    });
}

void NotificationCenterAdaptor::RemovePendingRequests(const QStringList& ids,
                                                      const QDBusMessage& message) {
    callers_.admit(bus_, message, [this, ids](HeldCall& call) {
        if (auto checked = notification_checks::checkedIdList(ids); !checked) {
            refuse(call, checked.error());
            return;
        }
        // Ids that are not pending are passed over and still count as success. removePending()
        // does not log a failure, so it is logged here.
        if (auto removed = parts_.scheduler.removePending(ids); !removed) {
            qWarning("albrisa-alarmd: could not remove notification requests: %s",
                     removed.error().c_str());
            call.fail(failed,
                      storeFailureText(service_texts::notificationStoreFailed, removed.error()));
        }
    });
}

QList<QVariantMap> NotificationCenterAdaptor::PendingRequests(const QDBusMessage& message) {
    callers_.admit(bus_, message, [this](HeldCall& call) {
        QList<QVariantMap> list;
        for (const NotificationRequest& request : parts_.scheduler.pending()) {
            QVariantMap entry{
                {QStringLiteral("id"), request.id},
                {QStringLiteral("trigger"), notification_checks::triggerMap(request.trigger)}};
            // A request without a next instant is listed without this key, so a client has to
            // treat it as optional.
            if (request.next) {
                entry.insert(QStringLiteral("next"), request.next->seconds);
            }
            list.append(entry);
        }
        call.reply(QVariant::fromValue(list));
    });
    return {};
}

QList<QVariantMap> NotificationCenterAdaptor::DeliveredNotifications(const QDBusMessage& message) {
    callers_.admit(bus_, message, [this](HeldCall& call) {
        QList<QVariantMap> list;
        // Follows the scheduler's order, in which a repeated delivery moves its id to the end.
        for (const DeliveredNotification& delivered : parts_.scheduler.delivered()) {
            list.append(
                QVariantMap{{QStringLiteral("id"), delivered.id},
                            {QStringLiteral("deliveredAt"), delivered.deliveredAt.seconds}});
        }
        call.reply(QVariant::fromValue(list));
    });
    return {};
}

void NotificationCenterAdaptor::RemoveDeliveredNotifications(const QStringList& ids,
                                                             const QDBusMessage& message) {
    callers_.admit(bus_, message, [this, ids](HeldCall& call) {
        if (auto checked = notification_checks::checkedIdList(ids); !checked) {
            refuse(call, checked.error());
            return;
        }
        // The records go first: if their removal fails, the function returns before anything is
        // closed on the screen.
        if (auto removed = parts_.scheduler.removeDelivered(ids); !removed) {
            qWarning("albrisa-alarmd: could not remove delivered notifications: %s",
                     removed.error().c_str());
            call.fail(failed,
                      storeFailureText(service_texts::notificationStoreFailed, removed.error()));
            return;
        }
        // Goes over the ids asked for, not just those with a record; withdraw() closes only what
        // is shown.
        for (const QString& id : ids) {
            parts_.presenter.withdraw(id);
        }
    });
}

} // namespace albrisa::alarmd
