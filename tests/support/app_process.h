#pragma once

#include "support/service_harness.h"
#include "support/temporary_directory.h"

#include "model/albrisa_state.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace albrisa::test {

// The real albrisa as a child process on a private bus, with its store in a file of the
// caller's and the zone pinned to Europe/Madrid.
class AppProcess {
public:
    AppProcess(const PrivateBus& bus, std::filesystem::path storePath);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Shows its window on this X display, a real X11 window, instead of the offscreen platform.
    void showOn(const QString& display);
    // Shows it on this Wayland compositor (a socket's path) instead.
    void showOnWayland(const QString& display);
    // Starts it and waits until it owns the app's bus name; false when it did not.
    bool start(const QStringList& arguments = {});
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    // Waits until it ends by itself; its exit code, or absent when it did not end or crashed.
    std::optional<int> waitForExit();
    // Sends it a signal (SIGTERM as the session does); false when it is not running.
    bool signal(int number);
    // Runs another albrisa to its end with the same bus and store: its exit code and error
    // output (-1 when it did not end).
    std::pair<int, QString> runAnother(const QStringList& arguments) const;
    // The standard output of another albrisa run with these arguments alone.
    QString outputOf(const QStringList& arguments) const;
    QString errorOutput();

private:
    QStringList withStore(const QStringList& arguments) const;

    const PrivateBus& bus_;
    std::filesystem::path storePath_;
    QProcess process_;
    QString errors_;
};

// The albrisa under test.
QString appProgram();
// Runs bus_caller (Activate, or ActivateAction with an action and an id) as the Unix user
// 65534: the error name it got, empty when its call was answered.
QString callAsAnotherUser(const PrivateBus& bus, const QStringList& call);
// A shipped D-Bus service file (resources/dbus/NAME.service.in) whose installed program is
// replaced by `command`; written into `folder` as NAME.service.
void writeServiceFile(const TemporaryDirectory& folder, const std::string& name,
                      const std::string& installedProgram, const std::string& command);

// Waits on the event loop until the condition holds; false when it does not in time.
bool waitUntil(const std::function<bool()>& condition);
// Whether the private bus has an owner for the app's name.
bool appNameOwned(const PrivateBus& bus);

// Writes the state document into a store file.
void writeState(const std::filesystem::path& storePath, const AlbrisaState& state);
// Reads it back; absent when there is none or it does not decode.
std::optional<AlbrisaState> readState(const std::filesystem::path& storePath);
// A state whose test alarm rang half a minute ago and has not been answered.
AlbrisaState testWakeInProgress();
// A state with the alarm on every day at a time about twelve hours away, so no wake is near.
AlbrisaState alarmSwitchedOn();

// The service's alarms of one kind ("main", "retry", "test").
QList<QVariantMap> alarmsOfKind(ServiceHarness& service, const QString& kind);
// Waits until the service holds `count` alarms of a kind; false when it does not in time.
bool waitForAlarms(ServiceHarness& service, const QString& kind, qsizetype count);

// Grants the notification permission on a notifications-only service (its settings page's switch).
bool allowNotifications(const PrivateBus& bus);
// The notification centre's pending requests: (weekly ones, one-shot ones).
std::pair<qsizetype, qsizetype> pendingNotificationCounts(const PrivateBus& bus);

// Calls org.freedesktop.Application.ActivateAction on the app and waits for the answer.
QDBusMessage activateAction(const PrivateBus& bus, const QString& action,
                            const QVariantList& parameter);
// The same call sent without waiting; the answer arrives in the returned pending call.
QDBusPendingCall activateActionAsync(const PrivateBus& bus, const QString& action,
                                     const QVariantList& parameter);

} // namespace albrisa::test
