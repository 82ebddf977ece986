/*
 * Presents the requests and notifications of a notification centre as a list of alarms, and works
 * out from the clock which of them are ringing. alarms() computes that list on each call from
 * pending_, delivered_ and silenced_: a firing counts as ringing until alertingWindow_ has passed,
 * unless the alarm was silenced since. refresh() rebuilds the first two maps from the centre and
 * drops old entries, while schedule(), cancel(), stop() and willPresent() adjust the maps in
 * between. The user's response enters at startResponse() and reaches the functions given to
 * setResponder().
 */
#include "backends/notification_alarm_backend.h"

#include "model/alarm_plan.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace albrisa {

using namespace notifications;

namespace {

const QString alarmCategoryId = QStringLiteral("albrisa.alarm");
const QString challengeActionId = QStringLiteral("albrisa.challenge");
const QString alarmBody = QStringLiteral("Vuelve a sonar hasta que completes el reto en Albrisa.");

// With no default case, a compiler can warn about a kind that is not handled. The return after the
// switch serves main and gives every path a value.
QString titleFor(AlarmKind kind) {
    switch (kind) {
    case AlarmKind::retry:
        return QStringLiteral("Sigue sonando: haz el reto");
    case AlarmKind::test:
        return QStringLiteral("Prueba de Albrisa");
    case AlarmKind::main:
        break;
    }
    return QStringLiteral("¡Despierta! Haz el reto");
}

std::optional<Uuid> parseId(const QString& text) {
    return Uuid::parse(text.toStdString());
}

QString idText(const Uuid& id) {
    return QString::fromStdString(id.toString());
}

// The start of the window counts and its end does not. With a window of 600, an elapsed time of 0
// or 599 is inside and 600 is outside; a negative one, for an instant still to come, is outside
// too.
bool isWithinWindow(Timestamp now, Timestamp since, double window) {
    const double elapsed = now - since;
    return elapsed >= 0 && elapsed < window;
}

// A repeating trigger on a weekday, hour and minute is a weekly alarm.
std::optional<WeeklySchedule> weeklyOf(const CalendarTrigger& trigger) {
    if (!trigger.repeats || !trigger.weekday || !trigger.hour || !trigger.minute) {
        return std::nullopt;
    }
    // Weekday 7 at 23:59 passes; weekday 0 or hour 24 does not. rebuildPending() then falls back
    // to the request's next firing time.
    if (*trigger.weekday < 1 || *trigger.weekday > 7 || *trigger.hour < 0 || *trigger.hour > 23 ||
        *trigger.minute < 0 || *trigger.minute > 59) {
        return std::nullopt;
    }
    return WeeklySchedule{
        .weekday = *trigger.weekday,
        .time = AlarmTime{.hour = *trigger.hour, .minute = *trigger.minute},
    };
}

} // namespace

NotificationAlarmBackend::NotificationAlarmBackend(NotificationCenter& center, KeyValueStore& store,
                                                   const Clock& clock, double alertingWindow,
                                                   QObject* parent)
    : QObject(parent), center_(center), store_(store), clock_(clock),
      alertingWindow_(alertingWindow) {
    const auto flag = store_.read(notificationAuthorizationKey);
    // The tests go from outside in: the read succeeded, the key has a value, the value is "true".
    // In other cases authorization_ keeps its initial value until the centre is read.
    if (flag && *flag && **flag == "true") {
        authorization_ = AlarmAuthorization::authorized;
    }
    center_.setPresentHandler(
        [this](const QString& id, Timestamp deliveredAt) { willPresent(id, deliveredAt); });
    // The category is handed over before any request from this object names its id.
    center_.setCategories({alarmCategory()});
    // The first read runs from the event loop, after construction.
    QMetaObject::invokeMethod(
        this, [this] { initialRead_.emplace(currentAuthorization()); }, Qt::QueuedConnection);
}

// Running tasks refer to this object; it lives as long as the controller.
NotificationAlarmBackend::~NotificationAlarmBackend() {
    // The handler captures this object, and the centre is only referenced here and may live
    // longer, so the handler is replaced by an empty one.
    center_.setPresentHandler({});
}

NotificationCategory NotificationAlarmBackend::alarmCategory() {
    return NotificationCategory{
        .id = alarmCategoryId,
        .actions = {NotificationAction{
            .id = challengeActionId,
            .title = QStringLiteral("Resolver reto"),
            .icon = QStringLiteral("brain.head.profile"),
            .foreground = true,
        }},
        .customDismissAction = true,
    };
}

AlarmAuthorization
NotificationAlarmBackend::authorizationFor(NotificationAuthorizationStatus status) {
    // Provisional permission counts as not yet decided, and ephemeral as granted. A value outside
    // the enumerators ends as denied, like denied itself.
    switch (status) {
    case NotificationAuthorizationStatus::notDetermined:
    case NotificationAuthorizationStatus::provisional:
        return AlarmAuthorization::notDetermined;
    case NotificationAuthorizationStatus::authorized:
    case NotificationAuthorizationStatus::ephemeral:
        return AlarmAuthorization::authorized;
    case NotificationAuthorizationStatus::denied:
        break;
    }
    return AlarmAuthorization::denied;
}

QCoro::Task<AlarmAuthorization> NotificationAlarmBackend::currentAuthorization() {
    const BackendResult<NotificationAuthorizationStatus> status =
        co_await center_.authorizationStatus();
    // A centre that cannot be read leaves the last known permission.
    if (status) {
        // Storing may call the permission observer before the caller of this task gets the result.
        storeAuthorization(authorizationFor(*status));
    }
    co_return authorization_;
}

QCoro::Task<AlarmAuthorization> NotificationAlarmBackend::requestAuthorization() {
    // The answer itself is not used: whatever happened, the centre is read again.
    std::vector<NotificationPermission> permissions{NotificationPermission::alert,
                                                    NotificationPermission::sound,
                                                    NotificationPermission::badge};
    (void)co_await center_.requestAuthorization(std::move(permissions));
    const AlarmAuthorization current = co_await currentAuthorization();
    co_return current;
}

// The flag is written on each call, changed or not, and holds just authorized or not: denied and
// notDetermined are both stored as "false". The observer is called only on a change, after
// authorization_ has the new value.
void NotificationAlarmBackend::storeAuthorization(AlarmAuthorization authorization) {
    (void)store_.write(notificationAuthorizationKey,
                       authorization == AlarmAuthorization::authorized ? "true" : "false");
    if (authorization == authorization_) {
        return;
    }
    authorization_ = authorization;
    if (onAuthorizationChange_) {
        onAuthorizationChange_(authorization_);
    }
}

// Silencing covers firings up to its own moment and none after it. An alarm silenced at 100 stays
// quiet for a firing at 90 or 100, but one at 200 rings, since 100 < 200.
bool NotificationAlarmBackend::isNotSilencedSince(const Uuid& id, Timestamp since) const {
    const auto found = silenced_.find(id);
    return found == silenced_.end() || found->second < since;
}

// No path returns an error, and willPresent() relies on this when it dereferences the result
// without a check.
BackendResult<std::vector<SystemAlarm>> NotificationAlarmBackend::alarms() const {
    const Timestamp now = clock_.now();
    const Calendar calendar = clock_.calendar();
    std::map<Uuid, bool> listed; // id to alerting
    for (const auto& [id, schedule] : pending_) {
        if (const auto* weekly = std::get_if<WeeklySchedule>(&schedule)) {
            // The bound lies a little past now, so an occurrence due at this very moment is inside
            // it. One that is still to come has a negative elapsed time and does not ring.
            const auto last =
                latestOccurrence({{weekly->weekday, weekly->time}}, now + 1, calendar);
            // A weekly alarm stays listed when it is not ringing, because it will fire again.
            listed[id] = last && isWithinWindow(now, *last, alertingWindow_) &&
                         isNotSilencedSince(id, *last);
            continue;
        }
        const Timestamp at = std::get<FixedSchedule>(schedule).at;
        // With a window of 600 and a firing at 1000, the alarm is listed as quiet at 999, as
        // alerting from 1000 until just before 1600, and not at all from 1600 on.
        if (at > now) {
            listed[id] = false;
        } else if (isWithinWindow(now, at, alertingWindow_) && isNotSilencedSince(id, at)) {
            listed[id] = true;
        }
        // Otherwise it has fired and can no longer ring.
    }
    for (const auto& [id, deliveredAt] : delivered_) {
        const auto found = listed.find(id);
        // This loop can turn a quiet entry into an alerting one or add an alarm that pending_ no
        // longer has, but it does not make one quiet.
        if (found != listed.end() && found->second) {
            continue;
        }
        if (isWithinWindow(now, deliveredAt, alertingWindow_) &&
            isNotSilencedSince(id, deliveredAt)) {
            listed[id] = true;
        }
    }
    std::vector<SystemAlarm> result;
    result.reserve(listed.size());
    for (const auto& [id, alerting] : listed) {
        result.push_back(SystemAlarm{.id = id, .isAlerting = alerting});
    }
    return result;
}

QCoro::Task<> NotificationAlarmBackend::refresh() {
    co_await currentAuthorization();
    const auto requests = co_await center_.pendingRequests();
    const auto notifications = co_await center_.deliveredNotifications();
    // The time is read after the centre has answered, so ages do not leave out the wait.
    const Timestamp now = clock_.now();

    // A list that could not be read leaves the picture as it was.
    if (requests) {
        rebuildPending(*requests);
    }
    if (notifications) {
        std::map<Uuid, Timestamp> delivered;
        QStringList removals;
        for (const DeliveredNotification& notification : *notifications) {
            const auto id = parseId(notification.id);
            if (!id) {
                // An id that is not a UUID cannot belong to an alarm of this backend, so its
                // notification is removed from the centre.
                removals.append(notification.id);
                continue;
            }
            // The latest delivery wins whatever the order of the list: 300 followed by 100 leaves
            // 300. This happens before the age test, so a notification about to be removed still
            // leaves its ring on record.
            auto [lastRing, isNew] = lastRings_.try_emplace(*id, notification.deliveredAt);
            if (!isNew) {
                lastRing->second = std::max(lastRing->second, notification.deliveredAt);
            }
            // A delivery dated after now has a negative age and is kept; alarms() does not let it
            // ring before its time.
            if (now - notification.deliveredAt < alertingWindow_) {
                auto [entry, added] = delivered.try_emplace(*id, notification.deliveredAt);
                if (!added) {
                    entry->second = std::max(entry->second, notification.deliveredAt);
                }
            } else {
                removals.append(notification.id);
            }
        }
        // The map is replaced as a whole, so a notification that has left the centre no longer
        // makes its alarm ring.
        delivered_ = std::move(delivered);
        if (!removals.isEmpty()) {
            center_.removeDeliveredNotifications(removals);
        }
    }
    std::erase_if(lastRings_,
                  [&](const auto& entry) { return !(now - entry.second < lastRingRetention); });
    // An old silencing can go without waking anything: it covers firings no later than itself, and
    // those are outside the window by then too. This clean-up runs even if neither list could be
    // read.
    std::erase_if(silenced_,
                  [&](const auto& entry) { return !(now - entry.second < alertingWindow_); });
}

// The result replaces pending_ entirely, so alarms the centre no longer holds disappear. Requests
// without a UUID, a trigger or a usable time are left out, and for a repeated id the last request
// wins.
void NotificationAlarmBackend::rebuildPending(const std::vector<PendingNotification>& requests) {
    std::map<Uuid, AlarmSchedule> pending;
    for (const PendingNotification& request : requests) {
        const auto id = parseId(request.id);
        if (!id || !request.trigger) {
            continue;
        }
        if (const auto weekly = weeklyOf(*request.trigger)) {
            pending[*id] = *weekly;
        } else if (request.nextFire) {
            pending[*id] = FixedSchedule{*request.nextFire};
        }
    }
    pending_ = std::move(pending);
}

NotificationRequest NotificationAlarmBackend::request(const Uuid& id, AlarmKind kind,
                                                      const AlarmSchedule& schedule,
                                                      const std::optional<std::string>& sound,
                                                      const Calendar& calendar) {
    // The request carries the alarm's UUID as its id, which is how parseId() finds the alarm again
    // in lists, deliveries and responses.
    NotificationRequest request{
        .id = idText(id),
        .content =
            NotificationContent{
                .title = titleFor(kind),
                .body = alarmBody,
                .sound = sound ? std::optional(QString::fromStdString(*sound)) : std::nullopt,
                .categoryId = alarmCategoryId,
                .threadId = alarmCategoryId,
                .interruptionLevel = InterruptionLevel::timeSensitive,
                .relevanceScore = 1.0,
            },
        .trigger = {},
    };
    CalendarTrigger& trigger = request.trigger;
    // These four fields are the ones weeklyOf() reads back, so a weekly alarm is recognised again
    // after a refresh().
    if (const auto* weekly = std::get_if<WeeklySchedule>(&schedule)) {
        trigger.weekday = weekly->weekday;
        trigger.hour = weekly->time.hour;
        trigger.minute = weekly->time.minute;
        trigger.repeats = true;
    } else {
        const DateComponents local = calendar.components(std::get<FixedSchedule>(schedule).at);
        trigger.year = local.year;
        trigger.month = local.month;
        trigger.day = local.day;
        trigger.hour = local.hour;
        trigger.minute = local.minute;
        // Rounding down keeps the second within the minute: 59.7 gives 59, where rounding to the
        // nearest would give 60.
        trigger.second = static_cast<int>(std::floor(local.second));
        trigger.repeats = false;
    }
    return request;
}

QCoro::Task<BackendResult<void>>
NotificationAlarmBackend::schedule(Uuid id, AlarmKind kind, AlarmSchedule schedule,
                                   std::optional<std::string> sound) {
    // The id and the schedule are used again after this wait, so the coroutine takes them by
    // value; references could have ended by then.
    BackendResult<void> added =
        co_await center_.add(request(id, kind, schedule, sound, clock_.calendar()));
    // A refused request leaves pending_ unchanged. An accepted one shows in alarms() without a
    // refresh(), replacing any earlier schedule under the same id.
    if (added) {
        pending_[id] = schedule;
    }
    co_return added;
}

void NotificationAlarmBackend::cancel(const Uuid& id) {
    const QStringList ids{idText(id)};
    center_.removePendingRequests(ids);
    center_.removeDeliveredNotifications(ids);
    // Both maps must lose the alarm, since either one can keep it in the list. lastRings_ keeps
    // its record of past rings.
    pending_.erase(id);
    delivered_.erase(id);
}

void NotificationAlarmBackend::stop(const Uuid& id) {
    center_.removeDeliveredNotifications({idText(id)});
    // The entry in pending_ stays, so a weekly alarm rings again at its next time; the noted
    // moment quiets the present ring.
    silenced_[id] = clock_.now();
}

// Nothing is sent at registration: the observer is first called when willPresent() reports a
// delivery.
void NotificationAlarmBackend::observe(AlarmsCallback onAlarmsChange) {
    onAlarmsChange_ = std::move(onAlarmsChange);
}

void NotificationAlarmBackend::observeAuthorization(AuthorizationCallback onAuthorizationChange) {
    onAuthorizationChange_ = std::move(onAuthorizationChange);
}

bool NotificationAlarmBackend::isLimitError(const BackendError& /*error*/) const {
    return false;
}

void NotificationAlarmBackend::setResponder(std::function<QCoro::Task<>()> watchdog,
                                            std::function<void()> openChallenge) {
    watchdog_ = std::move(watchdog);
    openChallenge_ = std::move(openChallenge);
}

void NotificationAlarmBackend::willPresent(const QString& id, Timestamp deliveredAt) {
    const auto alarmId = parseId(id);
    if (!alarmId) {
        return;
    }
    // The delivery is recorded without waiting for a refresh(), and before alarms() is called, so
    // the list given to the observer takes it into account.
    delivered_[*alarmId] = deliveredAt;
    lastRings_[*alarmId] = deliveredAt;
    if (onAlarmsChange_) {
        onAlarmsChange_(*alarms());
    }
}

QCoro::Task<> NotificationAlarmBackend::respond(QString id, QString action) {
    // Every action other than a dismissal opens the challenge, so challengeActionId needs no test
    // of its own.
    if (action != systemDismissAction) {
        // A tap or the challenge button: both open the app on the challenge.
        if (openChallenge_) {
            openChallenge_();
        }
        co_return;
    }
    if (const auto alarmId = parseId(id)) {
        // Silencing comes before the watchdog, so if that reads alarms() it finds the dismissed
        // ring already quiet.
        silenced_[*alarmId] = clock_.now();
    }
    // A re-ring must follow the swiped-away alarm.
    if (watchdog_) {
        co_await watchdog_();
    }
}

void NotificationAlarmBackend::startResponse(const QString& id, const QString& action) {
    // Finished tasks are cleared when the next response arrives, which keeps the list from
    // growing. QCoro starts a task at once, so respond() has run up to its first wait before the
    // task is stored.
    responses_.remove_if([](const QCoro::Task<>& task) { return task.isReady(); });
    responses_.push_back(respond(id, action));
}

void NotificationAlarmBackend::openSettings() {
    center_.openSettings();
}

} // namespace albrisa
