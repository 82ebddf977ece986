/*
 * Runs the AT-SPI launcher against a private session bus and connects to the accessibility bus it
 * opens. The constructor just prepares the process and a connection name. start() then launches
 * it, waits for its name on the session bus, switches the screen reader on, and asks for the
 * address to connect to. connection() finds that connection by name, and the destructor closes it
 * before ending the launcher.
 */
#include "support/accessibility_bus.h"

#include "support/ends_with_test.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QThread>

namespace albrisa::test {

namespace {

// Applies to each wait separately, so a slow start may take longer in total.
constexpr int startTimeout = 20000; // milliseconds

const QString busName = QStringLiteral("org.a11y.Bus");
const QString busPath = QStringLiteral("/org/a11y/bus");

} // namespace

AccessibilityBus::AccessibilityBus(const PrivateBus& session) : session_(session) {
    // A runtime directory must be open to its owner alone, so the permissions are replaced and not
    // added to.
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_.address());
    // Its bus's socket goes into this folder; its settings stay in memory.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QString::fromStdString(runtime_.path().string()));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // An address inherited from the desktop that runs the tests would point at that desktop's
    // accessibility bus.
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    launcher_.setProcessEnvironment(environment);
    launcher_.setProgram(QStringLiteral("/usr/libexec/at-spi-bus-launcher"));
    launcher_.setArguments({QStringLiteral("--launch-immediately")});
    launcher_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Qt keeps connections by name for the whole process; the counter keeps two buses in one test
    // program apart.
    static int count = 0;
    connectionName_ = QStringLiteral("albrisa-test-a11y-%1").arg(++count);
}

AccessibilityBus::~AccessibilityBus() {
    QDBusConnection::disconnectFromBus(connectionName_);
    if (launcher_.state() != QProcess::NotRunning) {
        // On SIGTERM it ends its bus too.
        launcher_.terminate();
        if (!launcher_.waitForFinished(startTimeout)) {
            launcher_.kill();
            launcher_.waitForFinished(startTimeout);
        }
    }
}

bool AccessibilityBus::start() {
    endWithTest(launcher_);
    launcher_.start();
    if (!launcher_.waitForStarted(startTimeout)) {
        return false;
    }
    QDBusConnection session = session_.connection();
    // Started does not mean ready: the name appears on the session bus some time later. The loop
    // also ends when the launcher exits, which saves waiting out the deadline.
    const QDeadlineTimer deadline(startTimeout);
    while (!session.interface()->isServiceRegistered(busName)) {
        if (deadline.hasExpired() || launcher_.state() != QProcess::Running) {
            return false;
        }
        QThread::msleep(20);
    }

    // Sent once the name has an owner to answer it. The value is wrapped in QDBusVariant because
    // Set takes a D-Bus variant, not a bare boolean.
    QDBusMessage enable = QDBusMessage::createMethodCall(
        busName, busPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    enable << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
           << QVariant::fromValue(QDBusVariant(true));
    if (session.call(enable).type() != QDBusMessage::ReplyMessage) {
        return false;
    }
    const QDBusReply<QString> address = session.call(QDBusMessage::createMethodCall(
        busName, busPath, QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    return address.isValid() &&
           QDBusConnection::connectToBus(address.value(), connectionName_).isConnected();
}

// Before a successful start() no connection has this name, and Qt returns one that is not
// connected.
QDBusConnection AccessibilityBus::connection() const {
    return QDBusConnection(connectionName_);
}

} // namespace albrisa::test
