/*
 * Puts the service's objects on the bus under two paths and then claims the service's name. The
 * constructor attaches the adaptors to the objects, and publish() registers those objects and
 * waits for the name as a coroutine. The halves and shared parts are used by reference and must
 * outlive this object.
 */
#include "alarmd/wiring/service_objects.h"

#include "alarm_manager_adaptor.h"
#include "alarmd/notifications/notification_center_adaptor.h"
#include "alarmd/service_options.h"
#include "alarmd/wiring/alarm_half.h"
#include "alarmd/wiring/notification_half.h"
#include "alarmd/wiring/shared_parts.h"
#include "bus/alarm_service_types.h"
#include "bus/bus_daemon.h"
#include "system_settings_adaptor.h"

#include <utility>

namespace albrisa::alarmd {

std::string nameTakenFailure() {
    return "another alarm service already runs on this session bus (" +
           alarm_service::busName.toStdString() + " is taken)";
}

ServiceObjects::ServiceObjects(QDBusConnection bus, const ServiceOptions& options,
                               SharedParts& parts, AlarmHalf& alarmHalf,
                               NotificationHalf& notificationHalf)
    : bus_(std::move(bus)),
      settings_(alarmHalf.authorization, notificationHalf.authorization, parts.wakeUps,
                [&scheduler = alarmHalf.scheduler] { return scheduler.lastMissed(); }) {
    // The object at the service's path: the alarm manager with both interfaces, or a bare object
    // with the notification centre alone.
    if (!options.notificationsOnly) {
        // Adaptors are children of the object they are attached to and are deleted with it, so no
        // pointer is kept. The manager must already have been made, as the optional is
        // dereferenced unchecked.
        new AlarmManagerAdaptor(&*alarmHalf.manager);
        serviceObject_ = &*alarmHalf.manager;
    }
    // In a full run serviceObject_ is now the alarm manager, so both interfaces share one path;
    // otherwise it is still the bare object.
    new NotificationCenterAdaptor(
        serviceObject_, bus_,
        NotificationCenterAdaptor::Parts{.scheduler = notificationHalf.scheduler,
                                         .authorization = notificationHalf.authorization,
                                         .prompt = notificationHalf.prompt,
                                         .presenter = notificationHalf.presenter,
                                         .sounds = parts.sounds},
        options.platformVersion);
    new SystemSettingsAdaptor(&settings_);
}

QCoro::Task<std::expected<void, std::string>> ServiceObjects::publish() {
    // The objects come before the name, so a client that sees the name appear can call them at
    // once.
    if (!bus_.registerObject(alarm_service::objectPath, serviceObject_) ||
        !bus_.registerObject(alarm_service::settingsPath, &settings_)) {
        co_return std::unexpected("cannot register the service's objects");
    }
    const auto claimed = co_await requestName(bus_, alarm_service::busName);
    if (!claimed) {
        co_return std::unexpected("cannot claim " + alarm_service::busName.toStdString() + ": " +
                                  claimed.error().toStdString());
    }
    // Two outcomes are kept apart: an error means the request itself failed, while a false value
    // means the bus answered that the name is not ours.
    if (!*claimed) {
        co_return std::unexpected(nameTakenFailure());
    }
    co_return {};
}

} // namespace albrisa::alarmd
