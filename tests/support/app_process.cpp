/*
 * Starts the app as a child process on a private bus and lets a test drive and observe it from
 * outside. An AppProcess gets its environment when constructed, so a display must be chosen before
 * start(), which hands that environment to the child. The free functions cover the rest of a test:
 * they write the store before a start, call the app or the service over the bus, and read back
 * what was left. Waits that need the child's state or bus traffic to move go through waitUntil,
 * which keeps this process's event loop running.
 */
#include "support/app_process.h"
#include "bus/app_bus.h"

#include "bus/notification_center_proxy.h"
#include "support/ends_with_test.h"
#include "support/fixture_path.h"

#include "model/state_document.h"
#include "model/timestamp.h"
#include "platform/secure_random.h"
#include "platform/sqlite_key_value_store.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QTest>

#include <csignal>

namespace albrisa::test {

namespace {

// How long a process may take to come up or end (generous: sanitizer builds are slow).
constexpr int processTimeout = 30000; // milliseconds

const QString appName = app_bus::name;

// A runtime folder of this test process's own, as a session would give (owner only).
QString runtimeDirectory() {
    // Static, so the app processes of one test process share a single folder, made at the first
    // call.
    static const TemporaryDirectory directory;
    // Replacing sets the mode to exactly 0700 and drops any group or other bits the folder was
    // created with.
    std::filesystem::permissions(directory.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return QString::fromStdString(directory.path().string());
}

QProcessEnvironment appEnvironment(const PrivateBus& bus, const std::filesystem::path& store) {
    // The inherited environment keeps things like the search path; an insert below replaces an
    // inherited variable of the same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // alarmSwitchedOn relies on this zone when it picks an hour far from now.
    environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Madrid"));
    // Never the machine's display or sound server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No socket exists at this path, so a connection attempt fails instead of reaching a real
    // server.
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDirectory());
    // Nothing may fall back to the machine's own data folder.
    environment.insert(QStringLiteral("XDG_DATA_HOME"),
                       QString::fromStdString(store.parent_path().string()));
    return environment;
}

QDBusMessage actionCall(const QString& action, const QVariantList& parameter) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        appName, QStringLiteral("/app/albrisa/Albrisa"),
        QStringLiteral("org.freedesktop.Application"), QStringLiteral("ActivateAction"));
    // The list travels as one argument (av) and stays present, empty, for an action without a
    // parameter. The closing empty map is the platform data, which the method's signature sava{sv}
    // requires.
    call << action << parameter << QVariantMap{};
    return call;
}

} // namespace

// Keeps a reference to the bus, which must therefore outlive this object.
AppProcess::AppProcess(const PrivateBus& bus, std::filesystem::path storePath)
    : bus_(bus), storePath_(std::move(storePath)) {
    process_.setProcessEnvironment(appEnvironment(bus_, storePath_));
    process_.setProgram(appProgram());
    process_.setProcessChannelMode(QProcess::SeparateChannels);
}

AppProcess::~AppProcess() {
    if (isRunning()) {
        // SIGKILL cannot be caught or ignored, so a hung app ends too; the wait then reaps it
        // before the QProcess is destroyed.
        process_.kill();
        process_.waitForFinished(processTimeout);
    }
}

// processEnvironment() returns a copy, so the change counts only once it is set back. It reaches
// processes started afterwards, those of runAnother and outputOf included.
void AppProcess::showOn(const QString& display) {
    QProcessEnvironment environment = process_.processEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    process_.setProcessEnvironment(environment);
}

void AppProcess::showOnWayland(const QString& display) {
    QProcessEnvironment environment = process_.processEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // A bare name such as wayland-0 would be looked up in XDG_RUNTIME_DIR, which is the test's own
    // folder here, so `display` has to be an absolute path.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
    // Leaves the child no X server inherited from the machine to turn to.
    environment.remove(QStringLiteral("DISPLAY"));
    process_.setProcessEnvironment(environment);
}

QStringList AppProcess::withStore(const QStringList& arguments) const {
    return QStringList{QStringLiteral("--store"), QString::fromStdString(storePath_.string())} +
           arguments;
}

bool AppProcess::start(const QStringList& arguments) {
    process_.setArguments(withStore(arguments));
    // Has to precede start(), because the modifier runs in the child between fork and exec.
    endWithTest(process_);
    process_.start();
    if (!process_.waitForStarted(processTimeout)) {
        return false;
    }
    // Ends at the first of two events, the name being owned or the process ending, so an app that
    // dies early fails at once instead of after the full time limit. The last check turns that
    // early end into false.
    return waitUntil([&] { return appNameOwned(bus_) || !isRunning(); }) && isRunning();
}

std::optional<int> AppProcess::waitForExit() {
    // The exit status means something only once the process has ended, hence the order. An exit
    // with code 3 gives 3; an end by an uncaught signal counts as a crash and gives nothing.
    if (!waitUntil([&] { return !isRunning(); }) || process_.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return process_.exitCode();
}

bool AppProcess::signal(int number) {
    // The running check comes first because the process id is 0 otherwise, and kill(0, number)
    // would signal the test's own process group.
    return isRunning() && ::kill(static_cast<pid_t>(process_.processId()), number) == 0;
}

std::pair<int, QString> AppProcess::runAnother(const QStringList& arguments) const {
    QProcess another;
    another.setProcessEnvironment(process_.processEnvironment());
    another.start(process_.program(), withStore(arguments));
    // Waits on the event loop, so this test process keeps answering the bus meanwhile.
    const bool ended = waitUntil([&] { return another.state() == QProcess::NotRunning; });
    // A crash gives -1 as well, so it cannot be mistaken for an ordinary exit code.
    const int code =
        ended && another.exitStatus() == QProcess::NormalExit ? another.exitCode() : -1;
    return {code, QString::fromUtf8(another.readAllStandardError())};
}

// Passes no --store, but the copied environment still points XDG_DATA_HOME at the folder of the
// test's store.
QString AppProcess::outputOf(const QStringList& arguments) const {
    QProcess another;
    another.setProcessEnvironment(process_.processEnvironment());
    another.start(process_.program(), arguments);
    waitUntil([&] { return another.state() == QProcess::NotRunning; });
    return QString::fromUtf8(another.readAllStandardOutput());
}

QString AppProcess::errorOutput() {
    // Reading empties the process's buffer, so the text is gathered in errors_ and a later call
    // returns the earlier output again.
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    return errors_;
}

bool waitUntil(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(processTimeout);
    // The condition is tested before the deadline, so one that already holds returns without
    // waiting, and one that comes true during the last pause still counts.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Processes events while it pauses; a plain sleep would hold back QProcess state changes
        // and bus messages that conditions look at.
        QTest::qWait(20);
    }
    return true;
}

QString appProgram() {
    return QStringLiteral(ALBRISA_APP);
}

QString callAsAnotherUser(const PrivateBus& bus, const QStringList& call) {
    QProcess caller;
    // Changing ids needs the privilege to do so. Clearing the groups keeps the caller from
    // retaining this process's supplementary ones.
    caller.start(QStringLiteral("setpriv"),
                 QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"), QStringLiteral(ALBRISA_BUS_CALLER),
                             bus.address()} +
                     call);
    // Blocks without the event loop, so the call must be answered by another process, not by this
    // one. A program that could not be started also ends up here.
    if (!caller.waitForFinished(processTimeout)) {
        qFatal("bus_caller did not end");
    }
    return QString::fromUtf8(caller.readAllStandardOutput()).trimmed();
}

void writeServiceFile(const TemporaryDirectory& folder, const std::string& name,
                      const std::string& installedProgram, const std::string& command) {
    std::string file = sourceFileBytes("resources/dbus/" + name + ".service.in");
    // The template still holds CMake's placeholder. Placeholder and program name are replaced
    // together, so `command` may be any path, and arguments that follow in the template stay.
    const std::string installed = "@CMAKE_INSTALL_FULL_BINDIR@/" + installedProgram;
    const auto at = file.find(installed);
    if (at == std::string::npos) {
        // Aborts when the template no longer names the program, rather than write a file that
        // starts something else.
        qFatal("%s.service.in does not start %s", name.c_str(), installedProgram.c_str());
    }
    file.replace(at, installed.size(), command);
    folder.write(name + ".service", file);
}

bool appNameOwned(const PrivateBus& bus) {
    // Asks the bus daemon anew on each call; a failed reply reads as false.
    return bus.connection().interface()->isServiceRegistered(appName).value();
}

void writeState(const std::filesystem::path& storePath, const AlbrisaState& state) {
    SqliteKeyValueStore store(storePath);
    if (!store.write(stateDocumentKey, encodeStateDocument(state))) {
        qFatal("cannot write the state document");
    }
}

std::optional<AlbrisaState> readState(const std::filesystem::path& storePath) {
    SqliteKeyValueStore store(storePath);
    const auto stored = store.read(stateDocumentKey);
    // Both the read's outcome and the value inside it can be empty, and either gives absent.
    if (!stored || !*stored) {
        return std::nullopt;
    }
    return decodeStateDocument(**stored);
}

bool allowNotifications(const PrivateBus& bus) {
    QDBusMessage allow =
        QDBusMessage::createMethodCall(alarm_service::busName, alarm_service::settingsPath,
                                       QStringLiteral("app.albrisa.SystemSettings1"),
                                       QStringLiteral("SetNotificationAuthorization"));
    allow << QStringLiteral("authorized");
    // An error reply, a timeout included, gives false.
    return bus.connection().call(allow).type() == QDBusMessage::ReplyMessage;
}

std::pair<qsizetype, qsizetype> pendingNotificationCounts(const PrivateBus& bus) {
    NotificationCenterProxy center(alarm_service::busName, alarm_service::objectPath,
                                   bus.connection());
    QDBusPendingReply<QList<QVariantMap>> reply = center.PendingRequests();
    reply.waitForFinished();
    qsizetype weekly = 0;
    qsizetype once = 0;
    for (const QVariantMap& request : reply.value()) {
        // A map nested in a variant arrives still marshalled, as a QDBusArgument, and has to be
        // cast before its keys can be read.
        const auto trigger = qdbus_cast<QVariantMap>(
            request.value(QStringLiteral("trigger")).value<QDBusArgument>());
        // Picks the counter to raise: two repeating requests and one other give (2, 1). A trigger
        // without "repeats" counts as one-shot.
        ++(trigger.value(QStringLiteral("repeats")).toBool() ? weekly : once);
    }
    return {weekly, once};
}

AlbrisaState testWakeInProgress() {
    AlbrisaState state;
    state.test = TestRecord{.id = randomUuid(), .occurrence = Timestamp{now() - 30}, .sound = {}};
    return state;
}

AlbrisaState alarmSwitchedOn() {
    AlbrisaState state;
    state.settings.isEnabled = true;
    // Madrid is one or two hours ahead of UTC, so this hour stays well away from now.
    const auto utcHour = static_cast<long long>((now() + Timestamp::unixOffset) / 3600) % 24;
    // At 15:20 UTC this gives (15 + 12) % 24 = 3, while Madrid's clock reads 16:20 or 17:20.
    state.settings.hour = static_cast<int>((utcHour + 12) % 24);
    return state;
}

QList<QVariantMap> alarmsOfKind(ServiceHarness& service, const QString& kind) {
    QList<QVariantMap> found;
    for (const QVariantMap& alarm : service.alarms()) {
        if (alarm.value(QStringLiteral("kind")).toString() == kind) {
            found.push_back(alarm);
        }
    }
    return found;
}

bool waitForAlarms(ServiceHarness& service, const QString& kind, qsizetype count) {
    // Wants the exact number, so a count of 0 waits until the alarms of that kind are gone.
    return waitUntil([&] { return alarmsOfKind(service, kind).size() == count; });
}

QDBusMessage activateAction(const PrivateBus& bus, const QString& action,
                            const QVariantList& parameter) {
    // Blocks without serving calls to this process; where the app needs an answer from the test
    // first, activateActionAsync fits.
    return bus.connection().call(actionCall(action, parameter), QDBus::Block, processTimeout);
}

QDBusPendingCall activateActionAsync(const PrivateBus& bus, const QString& action,
                                     const QVariantList& parameter) {
    return bus.connection().asyncCall(actionCall(action, parameter), processTimeout);
}

} // namespace albrisa::test
