// albrisactl doctor: checks, one line each, what an alarm needs to ring, and says how to fix
// what is wrong.
#include "albrisactl/commands.h"
#include "albrisactl/time_text.h"

#include "audio/output_volume.h"
#include "bus/alarm_manager_proxy.h"
#include "bus/alarm_service_types.h"
#include "bus/system_settings_proxy.h"
#include "model/state_document.h"
#include "platform/sqlite_key_value_store.h"
#include "platform/store_location.h"
#include "platform/system_calendar.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QStandardPaths>
#include <QStringList>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace albrisa::ctl {

namespace {

// The values index the marks in print(), so their order must match that array. Only `problem`
// makes doctor() return 1; a warning leaves the exit status at 0.
enum class Verdict { ok, warning, problem };

// One line of the report: what was checked, what was found and, when wrong, how to fix it.
struct Finding {
    Verdict verdict = Verdict::ok;
    std::string subject;
    std::string found;
    // Empty when there is nothing to advise, which is so for some warnings too; print() then
    // leaves out the "fix" part.
    std::string fix;
};

// Also the file name looked for inside the ".wants" folders, where systemd keeps a link named
// after each enabled unit.
const char* const serviceUnit = "albrisa-alarmd.service";

// The folders where a user's or the system's configuration may enable the service at login:
// a systemd user unit wanted by a target, or an XDG autostart entry.
std::vector<std::filesystem::path> loginEntries() {
    std::vector<std::filesystem::path> entries;
    // Qt lists the user's own configuration folder first and the system-wide ones after it. The
    // entries keep that order, so startsAtLogin() names a user's entry before a packaged one.
    QStringList configs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString& config : configs) {
        const std::filesystem::path folder(config.toStdString());
        for (const char* target : {"default.target.wants", "graphical-session.target.wants"}) {
            entries.push_back(folder / "systemd/user" / target / serviceUnit);
        }
        entries.push_back(folder / "autostart/albrisa-alarmd.desktop");
    }
    // A package enables it for every user.
    for (const char* system : {"/etc/systemd/user", "/usr/lib/systemd/user"}) {
        for (const char* target : {"default.target.wants", "graphical-session.target.wants"}) {
            entries.push_back(std::filesystem::path(system) / target / serviceUnit);
        }
    }
    return entries;
}

// Looks only at files, so it needs no bus and works while the service is stopped. The first entry
// that exists settles it, and its path is shown so the user can see what enables the service.
Finding startsAtLogin() {
    for (const std::filesystem::path& entry : loginEntries()) {
        std::error_code error;
        // The error_code overload does not throw on a folder that may not be searched; such an
        // entry counts as absent and the search goes on. Links are followed, so one whose unit
        // file is gone does not count either.
        if (std::filesystem::exists(entry, error)) {
            return {Verdict::ok, "alarm service at login", "starts (" + entry.string() + ")", {}};
        }
    }
    return {Verdict::problem, "alarm service at login",
            "does not start at login, so no alarm rings after a restart until the app is opened",
            "systemctl --user enable albrisa-alarmd.service (or run scripts/run.sh once)"};
}

// A failed reply from the bus counts as no owner. Both callers check isConnected() first, because
// interface() can be null on a bus that is not connected.
bool hasOwner(const QDBusConnection& bus, const QString& name) {
    const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(name);
    return owned.isValid() && owned.value();
}

// Tells a missing bus from a missing service, since the remedies differ. doctor() also uses the
// verdict to decide whether the service can be asked further questions.
Finding serviceRunning(const QDBusConnection& bus) {
    if (!bus.isConnected()) {
        return {Verdict::problem, "alarm service", "no session bus to reach it on",
                "run albrisactl inside the desktop session"};
    }
    if (hasOwner(bus, alarm_service::busName)) {
        return {Verdict::ok, "alarm service", "running", {}};
    }
    return {Verdict::problem, "alarm service", "not running, so no alarm rings",
            "systemctl --user start albrisa-alarmd.service (or open Albrisa)"};
}

// Runs only after serviceRunning() found an owner for the name, so an error is put down to a
// service that does not answer, and the advice is to restart it, not to start it.
Finding permission(const QDBusConnection& bus) {
    AlarmManagerProxy manager(alarm_service::busName, alarm_service::objectPath, bus);
    const QString authorization = manager.authorization();
    // Checked before the value is interpreted; otherwise a failed call could fall through to the
    // last return and be shown as "not asked yet".
    if (manager.lastError().isValid()) {
        return {Verdict::problem, "permission",
                "the service does not answer: " + manager.lastError().message().toStdString(),
                "systemctl --user restart albrisa-alarmd.service"};
    }
    if (authorization == QStringLiteral("authorized")) {
        return {Verdict::ok, "permission", "alarms allowed", {}};
    }
    // Whatever is neither "authorized" nor "denied" is reported as not asked yet.
    return {Verdict::problem, "permission",
            authorization == QStringLiteral("denied") ? "alarms refused, so none is scheduled"
                                                      : "not asked yet, so no alarm is scheduled",
            "albrisactl permission grant (or allow it when Albrisa asks)"};
}

// Goes from worst to mildest: no server, a server that does not answer, one without buttons, then
// a full one. It does not depend on the alarm service, so it runs even when that is stopped.
Finding notificationServer(const QDBusConnection& bus) {
    const QString server = QStringLiteral("org.freedesktop.Notifications");
    if (!bus.isConnected() || !hasOwner(bus, server)) {
        return {Verdict::problem, "notifications",
                "no notification server, so a ringing alarm shows nothing and has no buttons",
                "run the desktop's notification server (a desktop session starts one)"};
    }
    const QDBusReply<QStringList> capabilities = bus.call(
        QDBusMessage::createMethodCall(server, QStringLiteral("/org/freedesktop/Notifications"),
                                       server, QStringLiteral("GetCapabilities")));
    // QDBusReply is also invalid when the answer is not a list of strings, so value() is read only
    // once the type is known to fit.
    if (!capabilities.isValid()) {
        return {Verdict::problem, "notifications",
                "the notification server does not answer: " +
                    capabilities.error().message().toStdString(),
                "restart the desktop's notification server"};
    }
    // "actions" is the capability by which a notification server says it can show buttons. Its
    // absence is only a warning, as the alarm is still shown.
    if (!capabilities.value().contains(QStringLiteral("actions"))) {
        return {Verdict::warning,
                "notifications",
                "shown without buttons: a ringing alarm is solved from the app",
                {}};
    }
    return {Verdict::ok, "notifications", "shown, with buttons", {}};
}

Finding soundOutput() {
    OutputVolume volume(std::chrono::seconds(3));
    const auto sink = volume.sink();
    // noSink means that a sound server answered but has no output; any other error is reported as
    // no server at all. The two call for different remedies.
    if (!sink) {
        return sink.error() == OutputVolumeError::noSink
                   ? Finding{Verdict::problem, "sound", "the sound server has no output",
                             "connect a speaker or headphones, or check the sound settings"}
                   : Finding{Verdict::problem, "sound",
                             "no sound server answers, so an alarm rings silently",
                             "start PulseAudio or PipeWire (systemctl --user start "
                             "pipewire-pulse.socket)"};
    }
    // Rounded once, so the figure printed and the one compared with 10 agree: a volume of 0.096
    // shows as 10 % and passes, while 0.094 shows as 9 % and gives a warning.
    const long percent = std::lround(sink->volume * 100);
    std::string found = sink->name + " at " + std::to_string(percent) + " %";
    if (isBuiltInSpeaker(*sink)) {
        found += ", the built-in speaker";
    }
    // Comes before the volume test because the level does not matter while muted: an output at 80
    // % that is muted is still a problem.
    if (sink->muted) {
        return {Verdict::problem, "sound", found + ", muted, so an alarm rings silently",
                "unmute the output"};
    }
    if (percent < 10) {
        return {Verdict::warning, "sound", found + ": the alarm may not be heard",
                "raise the volume"};
    }
    return {Verdict::ok, "sound", found, {}};
}

Finding wakeUps(const QDBusConnection& bus) {
    SystemSettingsProxy settings(alarm_service::busName, alarm_service::settingsPath, bus);
    const QString provider = settings.wakeUpProvider();
    // An empty provider is treated like a failed call: nothing is known, which is not the same as
    // the explicit "none" below.
    if (settings.lastError().isValid() || provider.isEmpty()) {
        return {Verdict::warning, "wake-ups from suspend", "unknown: the service does not say", {}};
    }
    if (provider == QStringLiteral("none")) {
        return {Verdict::warning, "wake-ups from suspend",
                "none: an alarm rings only once the device wakes by itself",
                "sudo setcap cap_wake_alarm+ep $(command -v albrisa-alarmd), or use a desktop "
                "with a power manager that schedules wake-ups (KDE Plasma)"};
    }
    return {Verdict::ok, "wake-ups from suspend", provider.toStdString(), {}};
}

// The last alarm the service could not ring in time, if any.
Finding missedAlarms(const QDBusConnection& bus) {
    SystemSettingsProxy settings(alarm_service::busName, alarm_service::settingsPath, bus);
    const double missed = settings.lastMissedAlarm();
    if (settings.lastError().isValid()) {
        return {Verdict::warning, "missed alarms", "unknown: the service does not say", {}};
    }
    // Zero stands for no missed alarm. The error check comes first so that a call that failed is
    // not reported as "none".
    if (missed == 0) {
        return {Verdict::ok, "missed alarms", "none", {}};
    }
    return {Verdict::warning, "missed alarms",
            "the alarm of " + localTimeText(Timestamp{missed}, currentCalendar()) +
                " did not ring: the device was off or asleep, or the service was not running",
            "keep the device on at night, and check the wake-ups from suspend above"};
}

Finding clock() {
    const Calendar calendar = currentCalendar();
    const std::string zone = calendar.zoneId();
    // An empty id and "Etc/Unknown" are both taken as no known zone, and the finding is a problem
    // because alarm times depend on it.
    if (zone.empty() || zone == "Etc/Unknown") {
        return {Verdict::problem, "clock", "the time zone is unknown, so alarms ring in UTC",
                "timedatectl set-timezone <Region/City>"};
    }
    return {Verdict::ok, "clock", "zone " + zone, {}};
}

// Follows the document step by step: where it would be, whether the file is there, whether the
// store can be read and whether the bytes decode. Each step has its own finding, so the advice
// fits the place where it stopped.
Finding storedDocument(const std::optional<std::string>& storeOption) {
    const std::optional<std::filesystem::path> path =
        storeOption ? std::optional(std::filesystem::path(*storeOption)) : defaultStorePath();
    if (!path) {
        return {Verdict::problem, "stored settings", "no home folder to keep them in",
                "set HOME or XDG_DATA_HOME"};
    }
    std::error_code error;
    // A store that does not exist yet is normal before the first use, so it passes as ok.
    if (!std::filesystem::exists(*path, error)) {
        return {Verdict::ok, "stored settings", "none yet (" + path->string() + ")", {}};
    }
    SqliteKeyValueStore store(*path);
    const auto bytes = store.read(stateDocumentKey);
    if (!bytes) {
        return {Verdict::problem, "stored settings", "cannot be read (" + path->string() + ")",
                "check the file's owner and permissions"};
    }
    // There are two layers here: `bytes` says whether the read worked, `*bytes` whether the store
    // holds a document. A store without one skips the decoding and passes as readable.
    if (*bytes && !decodeStateDocument(**bytes)) {
        return {Verdict::problem, "stored settings", "damaged (" + path->string() + ")",
                "open Albrisa, which sets a damaged document aside and starts afresh"};
    }
    return {Verdict::ok, "stored settings", "readable (" + path->string() + ")", {}};
}

void print(const Finding& finding) {
    // Padded to seven characters each, so the subjects line up in a column.
    static constexpr std::array<const char*, 3> marks{"ok     ", "warning", "PROBLEM"};
    std::cout << marks[static_cast<std::size_t>(finding.verdict)] << "  " << finding.subject << ": "
              << finding.found;
    if (!finding.fix.empty()) {
        std::cout << "; fix: " << finding.fix;
    }
    std::cout << '\n';
}

// Gathers the findings in the order they are printed. The service comes first because three later
// checks put questions to it.
int doctor(const std::optional<std::string>& store) {
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are declared before it and destroyed after it.
    int argc = 1;
    std::array<char*, 2> argv{const_cast<char*>("albrisactl"), nullptr};
    const QCoreApplication application(argc, argv.data());
    registerAlarmServiceTypes();
    const QDBusConnection bus = QDBusConnection::sessionBus();

    std::vector<Finding> findings;
    findings.push_back(serviceRunning(bus));
    // Must be read before the next push_back, while back() is still the finding of
    // serviceRunning(). When false, permission, wake-ups and missed alarms are left out, so a
    // stopped service is not reported again by each of them.
    const bool running = findings.back().verdict == Verdict::ok;
    findings.push_back(startsAtLogin());
    if (running) {
        findings.push_back(permission(bus));
    }
    findings.push_back(notificationServer(bus));
    findings.push_back(soundOutput());
    if (running) {
        findings.push_back(wakeUps(bus));
        findings.push_back(missedAlarms(bus));
    }
    findings.push_back(clock());
    findings.push_back(storedDocument(store));

    // The loop does not stop at the first problem, so the report is complete. One problem among
    // several good findings is enough for status 1.
    bool wrong = false;
    for (const Finding& finding : findings) {
        print(finding);
        wrong = wrong || finding.verdict == Verdict::problem;
    }
    return wrong ? 1 : 0;
}

} // namespace

Command doctorCommand(CLI::App& command) {
    // CLI11 writes through the reference while parsing, after this function has returned. The
    // returned Command shares ownership and so keeps the string alive; it must be held until
    // parsing is done.
    auto store = std::make_shared<std::optional<std::string>>();
    command.add_option("--store", *store, "The app's store file, when not the usual one")
        ->type_name("FILE");
    return [store] { return doctor(*store); };
}

} // namespace albrisa::ctl
