// The commands that talk to the running alarm service over the session bus.
#include "albrisactl/command_line.h"
#include "albrisactl/commands.h"
#include "albrisactl/time_text.h"

#include "bus/alarm_manager_proxy.h"
#include "bus/alarm_service_types.h"
#include "bus/notification_center_proxy.h"
#include "bus/system_settings_proxy.h"
#include "platform/system_calendar.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusReply>

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

namespace albrisa::ctl {

namespace {

using nlohmann::json;

// The bus calls need an application object; one per command run.
class BusSession {
public:
    // The alarm service's types are registered here, before a proxy can be made, so that replies
    // carrying them can be decoded.
    BusSession() : application_(argc_, argv_.data()) { registerAlarmServiceTypes(); }

    // Each call makes a new proxy on the shared session bus connection. Declare the BusSession
    // before its proxies, as the commands below do, so that the application object is destroyed
    // after them.
    AlarmManagerProxy manager() const {
        return AlarmManagerProxy(alarm_service::busName, alarm_service::objectPath,
                                 QDBusConnection::sessionBus());
    }
    NotificationCenterProxy notificationCenter() const {
        return NotificationCenterProxy(alarm_service::busName, alarm_service::objectPath,
                                       QDBusConnection::sessionBus());
    }
    // The settings sit at their own object path, unlike the two proxies above, though under the
    // same bus name.
    SystemSettingsProxy settings() const {
        return SystemSettingsProxy(alarm_service::busName, alarm_service::settingsPath,
                                   QDBusConnection::sessionBus());
    }

private:
    // argc_ and argv_ must stay declared before application_: members are built in this order, and
    // QCoreApplication keeps referring to both for as long as it lives.
    int argc_ = 1;
    // Only the program's name, ended by a null pointer as argv is by convention. The real
    // arguments were already parsed by CLI11 and do not reach Qt.
    std::array<char*, 2> argv_{const_cast<char*>("albrisactl"), nullptr};
    QCoreApplication application_;
};

// Prints why the service could not be asked and returns 1.
int unreachable(const std::string& command, const QDBusError& error) {
    std::cerr << "albrisactl: " << command
              << ": the alarm service does not answer: " << error.message().toStdString() << '\n';
    return 1;
}

// Picks the JSON type from the type the bus delivered, so that numbers and booleans are not
// quoted. UChar is D-Bus's byte and is written as a number. The default goes through QVariant's
// text form, which is an empty string for a type that has none.
json valueJson(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::UChar:
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Bool:
        return value.toBool();
    default:
        return value.toString().toStdString();
    }
}

// An empty zone means that --tz was not given, and the system's calendar is used.
struct AlarmsArguments {
    std::string zone;
};

// The service's alarms as JSON, each next instant also as local time.
int alarms(const AlarmsArguments& arguments) {
    // Settled before the bus is touched, so a mistyped zone is reported even when the service is
    // not running.
    auto calendar = arguments.zone.empty() ? std::expected<Calendar, std::string>(currentCalendar())
                                           : calendarForZone(arguments.zone);
    if (!calendar) {
        return fail("alarms: " + calendar.error());
    }
    const BusSession session;
    AlarmManagerProxy manager = session.manager();
    const QDBusReply<QList<QVariantMap>> reply = manager.Alarms();
    // Also covers a reply that is not the expected list of maps, not just a missing service.
    if (!reply.isValid()) {
        return unreachable("alarms", reply.error());
    }
    json list = json::array();
    for (const QVariantMap& alarm : reply.value()) {
        json entry = json::object();
        // Copies whatever fields the service sends, so a new field shows up in the output without
        // a change here.
        for (auto field = alarm.cbegin(); field != alarm.cend(); ++field) {
            entry[field.key().toStdString()] = valueJson(field.value());
        }
        // The number stays under "next" and the readable form is added beside it. An alarm without
        // "next" gets neither.
        if (const auto next = alarm.find(QStringLiteral("next")); next != alarm.cend()) {
            entry["nextLocal"] = localTimeText(Timestamp{next->toDouble()}, *calendar);
        }
        list.push_back(std::move(entry));
    }
    std::cout << list.dump() << '\n';
    // Beside the list, for a reader: whether they will ring from suspend.
    SystemSettingsProxy settings = session.settings();
    const QString wakeUps = settings.wakeUpProvider();
    // These notes go to standard error, which keeps standard output a single line of JSON. An
    // empty provider prints nothing.
    if (!wakeUps.isEmpty()) {
        std::cerr << "wake-ups from suspend: " << wakeUps.toStdString() << '\n';
    }
    // Zero stands for no missed alarm, so it must not be formatted as a time.
    if (const double missed = settings.lastMissedAlarm(); missed != 0) {
        std::cerr << "last missed alarm: " << localTimeText(Timestamp{missed}, *calendar) << '\n';
    }
    return 0;
}

struct PermissionArguments {
    std::string change;
    bool notifications = false;
};

// The permission as the service reports it: the alarms' or the notifications'.
template <typename Proxy> int printAuthorization(Proxy proxy) {
    const QString authorization = proxy.authorization();
    // Reading a property returns a bare value with no reply to test, so the failure has to be
    // fetched from the proxy at once, before another call replaces it.
    if (const QDBusError error = proxy.lastError(); error.isValid()) {
        return unreachable("permission", error);
    }
    std::cout << authorization.toStdString() << '\n';
    return 0;
}

// Prints the app's permission, or changes it as the system's settings page would.
int permission(const PermissionArguments& arguments) {
    const BusSession session;
    if (arguments.change.empty()) {
        // The two proxies are different types, so the choice is made between two calls that both
        // return int rather than between the proxies.
        return arguments.notifications ? printAuthorization(session.notificationCenter())
                                       : printAuthorization(session.manager());
    }
    // The last branch stands for "reset": the check in permissionCommand lets only grant, revoke
    // and reset through, and the empty text was handled above. A new word accepted there needs its
    // own branch here.
    const QString value = arguments.change == "grant"    ? QStringLiteral("authorized")
                          : arguments.change == "revoke" ? QStringLiteral("denied")
                                                         : QStringLiteral("notDetermined");
    SystemSettingsProxy settings = session.settings();
    const QDBusReply<void> reply = arguments.notifications
                                       ? settings.SetNotificationAuthorization(value)
                                       : settings.SetAuthorization(value);
    if (!reply.isValid()) {
        return unreachable("permission", reply.error());
    }
    // Echoes the value that was sent once the service has accepted it; it is not read back.
    std::cout << value.toStdString() << '\n';
    return 0;
}

} // namespace

Command alarmsCommand(CLI::App& command) {
    // Owned jointly by the returned work, as parsing writes the zone only after this function is
    // done.
    auto arguments = std::make_shared<AlarmsArguments>();
    command
        .add_option("--tz", arguments->zone,
                    "IANA time zone of the local times (default: the system's)")
        ->type_name("ZONE");
    return [arguments] { return alarms(*arguments); };
}

Command permissionCommand(CLI::App& command) {
    auto arguments = std::make_shared<PermissionArguments>();
    // A name without dashes makes this a positional argument, and it is not required. When it is
    // left out, change stays empty and permission() prints instead of changing.
    command
        .add_option("CHANGE", arguments->change,
                    "grant, revoke (removes the alarms) or reset (asks again); none prints it")
        ->type_name("")
        ->check(CLI::IsMember({"grant", "revoke", "reset"}));
    command.add_flag("--notifications", arguments->notifications,
                     "the permission to send notifications (revoke removes the pending ones)");
    return [arguments] { return permission(*arguments); };
}

} // namespace albrisa::ctl
