/*
 * Carries notification values over the session between the app and the alarm service's bus
 * interface: values go out as string-keyed maps, and replies come back as typed results. Calls
 * whose outcome matters are coroutines that await the pending reply, test it for an error and only
 * then read its value. Category updates and removals are sent without waiting and handed to
 * callsInFlight_, which counts them until they are answered. In the other direction, the
 * WillPresent signal is passed to the one handler kept in presentHandler_.
 */
#include "backends/dbus_notification_center.h"

#include "bus/alarm_service_types.h"
#include "bus/notification_center_proxy.h"

#include "controller/controller_texts.h"

#include <QCoroDBusPendingReply>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>

#include <array>
#include <utility>

namespace albrisa {

using namespace notifications;

namespace {

// The permission prompt waits for the user.
constexpr int authorizationRequestTimeout = 10 * 60 * 1000; // milliseconds

// Failures of the bus itself carry no text for the user; the service's own errors do.
BackendError backendError(const QDBusError& error) {
    static const std::array busFailures = {
        QDBusError::NoReply,          QDBusError::ServiceUnknown, QDBusError::Timeout,
        QDBusError::TimedOut,         QDBusError::Disconnected,   QDBusError::UnknownObject,
        QDBusError::UnknownInterface, QDBusError::UnknownMethod,  QDBusError::NoServer,
    };
    // An error without a message counts as a bus failure too, since there would be nothing to show
    // the user.
    bool isBusFailure = error.message().isEmpty();
    for (const QDBusError::ErrorType type : busFailures) {
        // Errors are matched by name, and one match is enough. An error named
        // org.freedesktop.DBus.Error.NoReply gets the fixed "unreachable" text even if it carries
        // a message, while a name outside the list keeps the service's message.
        isBusFailure = isBusFailure || error.name() == QDBusError::errorString(type);
    }
    // The name is kept in both cases, so callers can still tell apart errors that share the same
    // description.
    return BackendError{
        .localizedDescription = isBusFailure ? texts::alarmServiceUnreachable : error.message(),
        .name = error.name(),
    };
}

QString permissionText(NotificationPermission permission) {
    switch (permission) {
    case NotificationPermission::sound:
        return QStringLiteral("sound");
    case NotificationPermission::badge:
        return QStringLiteral("badge");
    case NotificationPermission::alert:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration. Without a default label, a compiler that warns about switches can point out
        // a newly added permission.
        break;
    }
    return QStringLiteral("alert");
}

QString interruptionText(InterruptionLevel level) {
    switch (level) {
    case InterruptionLevel::passive:
        return QStringLiteral("passive");
    case InterruptionLevel::timeSensitive:
        return QStringLiteral("timeSensitive");
    case InterruptionLevel::critical:
        return QStringLiteral("critical");
    case InterruptionLevel::active:
        break;
    }
    return QStringLiteral("active");
}

// A dictionary nested in a variant arrives still marshalled.
QVariantMap mapOf(const QVariant& value) {
    // Anything that is neither marshalled nor a map, such as the invalid variant of a missing key,
    // ends as an empty map, which triggerFromMap() turns into no trigger.
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }
    return value.toMap();
}

} // namespace

DBusNotificationCenter::DBusNotificationCenter(const QDBusConnection& bus)
    : proxy_(std::make_unique<NotificationCenterProxy>(alarm_service::busName,
                                                       alarm_service::objectPath, bus)) {
    // Qt D-Bus can marshal a list of maps only once that type is registered, so this comes before
    // any member can send or read one.
    registerAlarmServiceTypes();
    // The proxy is both sender and context, so the connection ends when proxy_ is destroyed along
    // with this object, whose address the lambda holds.
    QObject::connect(proxy_.get(), &NotificationCenterProxy::WillPresent, proxy_.get(),
                     [this](const QString& id, double deliveredAt) {
                         // A signal that arrives while no handler is set is dropped.
                         if (presentHandler_) {
                             presentHandler_(id, Timestamp{deliveredAt});
                         }
                     });
}

// Defined here, where the proxy's type is complete: the header only declares it, and unique_ptr
// needs the full type to delete it.
DBusNotificationCenter::~DBusNotificationCenter() = default;

// The comparison is exact, including case: "authorized" is recognised, "Authorized" falls through
// to denied.
NotificationAuthorizationStatus DBusNotificationCenter::statusFromText(const QString& text) {
    if (text == QStringLiteral("notDetermined")) {
        return NotificationAuthorizationStatus::notDetermined;
    }
    if (text == QStringLiteral("authorized")) {
        return NotificationAuthorizationStatus::authorized;
    }
    if (text == QStringLiteral("provisional")) {
        return NotificationAuthorizationStatus::provisional;
    }
    if (text == QStringLiteral("ephemeral")) {
        return NotificationAuthorizationStatus::ephemeral;
    }
    return NotificationAuthorizationStatus::denied;
}

// Each key is present in the map whatever the content holds; a notification without a sound sends
// an empty text under "sound".
QVariantMap DBusNotificationCenter::contentMap(const NotificationContent& content) {
    return QVariantMap{
        {QStringLiteral("title"), content.title},
        {QStringLiteral("body"), content.body},
        {QStringLiteral("sound"), content.sound.value_or(QString())},
        {QStringLiteral("category"), content.categoryId},
        {QStringLiteral("thread"), content.threadId},
        {QStringLiteral("interruptionLevel"), interruptionText(content.interruptionLevel)},
        {QStringLiteral("relevanceScore"), content.relevanceScore},
    };
}

QVariantMap DBusNotificationCenter::triggerMap(const CalendarTrigger& trigger) {
    QVariantMap map{{QStringLiteral("repeats"), trigger.repeats}};
    for (const auto& [name, field] : calendarTriggerFields) {
        // Components without a value are left out, not sent as zero, because hour 0 or minute 0 is
        // a real time. triggerFromMap() walks the same table, which keeps names and fields matched
        // in both directions.
        if (const std::optional<int>& value = trigger.*field) {
            map.insert(QString::fromLatin1(name), *value);
        }
    }
    return map;
}

std::optional<CalendarTrigger> DBusNotificationCenter::triggerFromMap(const QVariantMap& map) {
    CalendarTrigger trigger;
    bool hasComponent = false;
    for (const auto& [name, field] : calendarTriggerFields) {
        const auto found = map.find(QString::fromLatin1(name));
        if (found == map.end()) {
            continue;
        }
        bool ok = false;
        const int value = found->toInt(&ok);
        if (!ok) {
            // One unreadable component rejects the whole trigger. Skipping just that one would
            // widen it: a weekly 7:30 that lost its weekday would read as a daily 7:30.
            return std::nullopt;
        }
        trigger.*field = value;
        hasComponent = true;
    }
    // A map that is empty or holds only "repeats" names no moment, so it gives no trigger.
    if (!hasComponent) {
        return std::nullopt;
    }
    // A missing "repeats" reads as false, which makes the trigger a single one.
    trigger.repeats = map.value(QStringLiteral("repeats")).toBool();
    return trigger;
}

QVariantMap DBusNotificationCenter::categoryMap(const NotificationCategory& category) {
    QList<QVariantMap> actions;
    for (const NotificationAction& action : category.actions) {
        QStringList options;
        if (action.foreground) {
            options.append(QStringLiteral("foreground"));
        }
        actions.append(QVariantMap{
            {QStringLiteral("id"), action.id},
            {QStringLiteral("title"), action.title},
            {QStringLiteral("icon"), action.icon},
            {QStringLiteral("options"), options},
        });
    }
    QStringList options;
    if (category.customDismissAction) {
        options.append(QStringLiteral("customDismissAction"));
    }
    // QVariant has no constructor for a list of maps, so the actions are wrapped with fromValue().
    return QVariantMap{
        {QStringLiteral("id"), category.id},
        {QStringLiteral("options"), options},
        {QStringLiteral("actions"), QVariant::fromValue(actions)},
    };
}

QCoro::Task<BackendResult<NotificationAuthorizationStatus>>
DBusNotificationCenter::authorizationStatus() {
    // Reading a property through a Qt D-Bus proxy blocks the thread until the service answers; an
    // asynchronous call for the property does not.
    QDBusPendingReply<QDBusVariant> reply = proxy_->connection().asyncCall(
        servicePropertyCall(proxy_->interface(), QStringLiteral("Authorization")));
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(backendError(reply.error()));
    }
    // The text is wrapped twice: the reply holds a QDBusVariant, which holds the QVariant.
    co_return statusFromText(reply.value().variant().toString());
}

QCoro::Task<BackendResult<bool>>
DBusNotificationCenter::requestAuthorization(std::vector<NotificationPermission> permissions) {
    QStringList options;
    for (const NotificationPermission permission : permissions) {
        options.append(permissionText(permission));
    }
    // The message is built by hand so that this call alone gets the long timeout of 600000
    // milliseconds; the proxy's own method would use the timeout shared by its other calls.
    QDBusMessage call =
        QDBusMessage::createMethodCall(alarm_service::busName, alarm_service::objectPath,
                                       proxy_->interface(), QStringLiteral("RequestAuthorization"));
    call << options;
    QDBusPendingReply<bool> reply =
        proxy_->connection().asyncCall(call, authorizationRequestTimeout);
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(backendError(reply.error()));
    }
    // False is an answer here, not a failure; failures have already left through the error branch.
    co_return reply.value();
}

void DBusNotificationCenter::setCategories(std::vector<NotificationCategory> categories) {
    QList<QVariantMap> maps;
    for (const NotificationCategory& category : categories) {
        maps.append(categoryMap(category));
    }
    callsInFlight_.track(proxy_->SetCategories(maps));
}

// The request is taken by value, so the coroutine owns it however long the reply takes and
// whatever the caller passed.
QCoro::Task<BackendResult<void>> DBusNotificationCenter::add(NotificationRequest request) {
    QDBusPendingReply<> reply =
        proxy_->AddRequest(request.id, contentMap(request.content), triggerMap(request.trigger));
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(backendError(reply.error()));
    }
    co_return BackendResult<void>{};
}

void DBusNotificationCenter::removePendingRequests(const QStringList& ids) {
    callsInFlight_.track(proxy_->RemovePendingRequests(ids));
}

void DBusNotificationCenter::openSettings() {
    (void)proxy_->OpenSettings();
}

QCoro::Task<BackendResult<std::vector<PendingNotification>>>
DBusNotificationCenter::pendingRequests() {
    QDBusPendingReply<QList<QVariantMap>> reply = proxy_->PendingRequests();
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(backendError(reply.error()));
    }
    std::vector<PendingNotification> requests;
    // A request whose trigger cannot be read is still listed, with the trigger absent; the caller
    // decides what to do with it.
    for (const QVariantMap& listed : reply.value()) {
        PendingNotification request{
            .id = listed.value(QStringLiteral("id")).toString(),
            .trigger = triggerFromMap(mapOf(listed.value(QStringLiteral("trigger")))),
            .nextFire = std::nullopt,
        };
        // The next firing time is optional: if it is missing or not a number, nextFire stays empty
        // instead of becoming 0, which would be a real instant in 2001.
        bool ok = false;
        const double next = listed.value(QStringLiteral("next")).toDouble(&ok);
        if (ok && listed.contains(QStringLiteral("next"))) {
            request.nextFire = Timestamp{next};
        }
        requests.push_back(std::move(request));
    }
    co_return requests;
}

QCoro::Task<BackendResult<std::vector<DeliveredNotification>>>
DBusNotificationCenter::deliveredNotifications() {
    QDBusPendingReply<QList<QVariantMap>> reply = proxy_->DeliveredNotifications();
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(backendError(reply.error()));
    }
    std::vector<DeliveredNotification> notifications;
    for (const QVariantMap& listed : reply.value()) {
        bool ok = false;
        const double at = listed.value(QStringLiteral("deliveredAt")).toDouble(&ok);
        // A delivery without a readable time is left out, since callers judge by its age whether
        // it still rings.
        if (!ok) {
            continue;
        }
        notifications.push_back(DeliveredNotification{
            .id = listed.value(QStringLiteral("id")).toString(),
            .deliveredAt = Timestamp{at},
        });
    }
    co_return notifications;
}

void DBusNotificationCenter::removeDeliveredNotifications(const QStringList& ids) {
    callsInFlight_.track(proxy_->RemoveDeliveredNotifications(ids));
}

// Replaces the earlier handler; an empty one switches delivery off.
void DBusNotificationCenter::setPresentHandler(PresentHandler handler) {
    presentHandler_ = std::move(handler);
}

} // namespace albrisa
