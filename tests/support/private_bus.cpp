/*
 * Launches a dbus-daemon child on a configuration written to a temporary directory, reads the
 * address the daemon prints, and opens one named Qt connection to it. The constructor runs these
 * steps in order and aborts through qFatal when one fails, so an object that exists did connect
 * once. Later lookups go by the connection name alone, and teardown drops that name before it
 * kills the daemon.
 */
#include "support/private_bus.h"

#include "support/ends_with_test.h"

#include "bus/alarm_service_types.h"

#include <QDBusConnection>

namespace albrisa::test {

namespace {

// How long the daemon may take to come up or go (generous: sanitizer builds are slow).
constexpr int startTimeout = 20000; // milliseconds

} // namespace

PrivateBus::PrivateBus(const std::filesystem::path& activationDirectory) {
    registerAlarmServiceTypes();
    // The session bus's rules, with only our own folder of services to start.
    const std::string services =
        activationDirectory.empty()
            ? std::string()
            : "<servicedir>" + activationDirectory.string() + "</servicedir>";
    configuration_.write(
        "session.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
        "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
        "busconfig.dtd\">\n<busconfig><type>session</type>"
        "<listen>unix:tmpdir=/tmp</listen>" +
            services +
            "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" "
            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
            "own=\"*\"/></policy></busconfig>\n");
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--config-file"),
                          QString::fromStdString((configuration_.path() / "session.conf").string()),
                          QStringLiteral("--print-address"), QStringLiteral("--nofork"),
                          QStringLiteral("--nopidfile")});
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    endWithTest(daemon_);
    daemon_.start();
    if (!daemon_.waitForStarted(startTimeout)) {
        qFatal("cannot start dbus-daemon");
    }
    // New bytes may hold only part of the line, so it keeps waiting until a whole line is there. A
    // timeout or the daemon's exit also ends the loop.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(startTimeout)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) {
        qFatal("dbus-daemon gave no address");
    }
    // Qt hands back the existing connection for a name already in use, so each bus takes a new
    // number, starting at "albrisa-test-bus-1".
    static int count = 0;
    connectionName_ = QStringLiteral("albrisa-test-bus-%1").arg(++count);
    if (!QDBusConnection::connectToBus(address_, connectionName_).isConnected()) {
        qFatal("cannot connect to the private bus");
    }
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(connectionName_);
    stop();
}

void PrivateBus::stop() {
    // Waiting after the kill reaps the child. When the destructor follows an explicit stop(), no
    // process is running and both calls return at once.
    daemon_.kill();
    daemon_.waitForFinished(startTimeout);
}

QDBusConnection PrivateBus::connection() const {
    return QDBusConnection(connectionName_);
}

} // namespace albrisa::test
