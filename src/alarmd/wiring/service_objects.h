#pragma once

#include "alarmd/system_settings.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QObject>

#include <expected>
#include <string>

namespace albrisa::alarmd {

class AlarmHalf;
class NotificationHalf;
class SharedParts;
struct ServiceOptions;

// Why the service cannot take its name: another one runs.
std::string nameTakenFailure();

// What the service shows on the bus: the object at the service's path with its interfaces, and
// the system settings.
class ServiceObjects {
public:
    ServiceObjects(QDBusConnection bus, const ServiceOptions& options, SharedParts& parts,
                   AlarmHalf& alarmHalf, NotificationHalf& notificationHalf);
    ServiceObjects(const ServiceObjects&) = delete;
    ServiceObjects& operator=(const ServiceObjects&) = delete;

    // Registers the objects, then takes the service's name without waiting for the bus; the
    // failure's text otherwise.
    QCoro::Task<std::expected<void, std::string>> publish();

private:
    QDBusConnection bus_;
    QObject notificationsOnlyObject_;
    QObject* serviceObject_ = &notificationsOnlyObject_;
    SystemSettings settings_;
};

} // namespace albrisa::alarmd
