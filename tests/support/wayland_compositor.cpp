/*
 * Runs weston or phoc as a child process in a private runtime folder and lets tests run clients
 * against its socket. The constructor only prepares the environment and the command line; start()
 * launches the server and polls for the socket file, and must have returned true before clients
 * can connect. Clients get the server's environment with WAYLAND_DISPLAY added, so they share its
 * runtime folder. Screenshots and window queries work only with phoc and go through runClient(),
 * where exit code 0 decides between output and nothing.
 */
#include "support/wayland_compositor.h"

#include "support/ends_with_test.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

#include <filesystem>

namespace albrisa::test {

namespace {

// Bounds one wait, not a whole operation: start() can spend it once on the launch and again on the
// socket, about 40 seconds in all.
constexpr int startTimeout = 20000; // milliseconds

// A phone's screen: 720×1440 pixels at scale 2, and no Xwayland.
constexpr std::string_view phocConfig = "[core]\n"
                                        "xwayland=false\n"
                                        "[output:HEADLESS-1]\n"
                                        "mode=720x1440\n"
                                        "scale=2\n";

} // namespace

WaylandCompositor::WaylandCompositor(Kind kind) : kind_(kind) {
    // A runtime folder must be open to its owner only (mode 0700); replace drops any group and
    // other bits the folder was created with.
    std::filesystem::permissions(runtime_.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const QString runtime = QString::fromStdString(runtime_.path().string());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Never the machine's display, bus or settings.
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // The memory backend keeps GSettings inside each process, so the user's stored settings are
    // neither read nor changed.
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    if (kind_ == Kind::weston) {
        socket_ = QStringLiteral("albrisa-weston");
        server_.setProgram(QStringLiteral("weston"));
        // An idle time of 0 keeps weston from blanking its output, and --no-config ignores a
        // weston.ini on the machine. The size must match the one in outputSize().
        server_.setArguments({QStringLiteral("--backend=headless-backend.so"),
                              QStringLiteral("--socket=") + socket_, QStringLiteral("--width=1280"),
                              QStringLiteral("--height=800"), QStringLiteral("--idle-time=0"),
                              QStringLiteral("--no-config")});
    } else {
        // wlroots names the socket: the first free one, in a folder of its own.
        socket_ = QStringLiteral("wayland-0");
        runtime_.write("phoc.ini", phocConfig);
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        // Pixman draws in software, so no GPU is needed.
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        server_.setProgram(QStringLiteral("phoc"));
        server_.setArguments(
            {QStringLiteral("--config"), QString::fromStdString((runtime_.path() / "phoc.ini"))});
    }
    server_.setProcessEnvironment(environment);
    // Errors on stderr join the output, so start() can quote them with one readAll().
    server_.setProcessChannelMode(QProcess::MergedChannels);
}

WaylandCompositor::~WaylandCompositor() {
    // The client stops before the compositor it is connected to. The runtime folder outlives both,
    // as runtime_ is declared ahead of the processes.
    if (other_.state() != QProcess::NotRunning) {
        other_.kill();
        other_.waitForFinished(startTimeout);
    }
    if (server_.state() != QProcess::NotRunning) {
        // A polite request first, so the compositor can tidy up; it is killed only if it still
        // runs after the timeout.
        server_.terminate();
        if (!server_.waitForFinished(startTimeout)) {
            server_.kill();
            server_.waitForFinished(startTimeout);
        }
    }
}

bool WaylandCompositor::start() {
    if (QStandardPaths::findExecutable(server_.program()).isEmpty()) {
        failure_ = server_.program() + QStringLiteral(" is not installed");
        return false;
    }
    endWithTest(server_);
    server_.start();
    if (!server_.waitForStarted(startTimeout)) {
        failure_ = server_.program() + QStringLiteral(" did not start: ") + server_.errorString();
        return false;
    }
    const QDeadlineTimer deadline(startTimeout);
    // A launched process is not yet listening; the socket file is the sign that clients can
    // connect.
    while (!QFileInfo::exists(display())) {
        // Checking the state ends the wait as soon as the server exits, instead of at the
        // deadline.
        if (server_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            failure_ = server_.program() + QStringLiteral(" did not come up: ") +
                       QString::fromUtf8(server_.readAll()).trimmed().right(2000);
            return false;
        }
        // Serves as the pause between polls, and also lets QProcess collect output and notice an
        // exit without an event loop.
        server_.waitForReadyRead(50);
    }
    return true;
}

QString WaylandCompositor::display() const {
    return QString::fromStdString(runtime_.path().string()) + QLatin1Char('/') + socket_;
}

QSize WaylandCompositor::outputSize() const {
    // Logical pixels are the mode divided by the scale: phoc's 720×1440 at scale 2 gives 360×720,
    // while weston runs at scale 1.
    return kind_ == Kind::weston ? QSize(1280, 800) : QSize(360, 720);
}

std::optional<QByteArray> WaylandCompositor::runClient(const QString& program,
                                                       const QStringList& arguments) const {
    QProcess client;
    client.setProcessEnvironment(clientEnvironment());
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start(program, arguments);
    // waitForFinished() is also false when the program could not be started, so that case, a
    // timeout, a crash and a nonzero exit all give nothing.
    if (!client.waitForFinished(startTimeout) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0) {
        return std::nullopt;
    }
    return client.readAllStandardOutput();
}

QProcessEnvironment WaylandCompositor::clientEnvironment() const {
    QProcessEnvironment environment = server_.processEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display());
    return environment;
}

bool WaylandCompositor::screenshot(const QString& file) const {
    return kind_ == Kind::phoc && runClient(QStringLiteral("grim"), {file});
}

std::optional<QByteArray> WaylandCompositor::runToplevelTool(const QStringList& arguments) const {
    if (kind_ != Kind::phoc) {
        return std::nullopt;
    }
    return runClient(QStringLiteral(ALBRISA_WAYLAND_TOPLEVEL_TOOL), arguments);
}

bool WaylandCompositor::closeWindow(const QString& title) const {
    // True means the request was sent, not that the window is gone; poll hasWindow() for that.
    return runToplevelTool({QStringLiteral("close"), title}).has_value();
}

bool WaylandCompositor::hasWindow(const QString& title) const {
    return runToplevelTool({QStringLiteral("shown"), title}).has_value();
}

bool WaylandCompositor::isActive(const QString& title) const {
    return runToplevelTool({QStringLiteral("activated"), title}).has_value();
}

QString WaylandCompositor::activationToken() const {
    const std::optional<QByteArray> printed = runToplevelTool({QStringLiteral("token")});
    // The tool ends the token with a newline, which must not become part of it.
    return printed ? QString::fromUtf8(*printed).trimmed() : QString();
}

bool WaylandCompositor::startOtherWindow() {
    other_.setProcessEnvironment(clientEnvironment());
    other_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other_.setStandardOutputFile(QProcess::nullDevice());
    endWithTest(other_);
    other_.start(QStringLiteral("weston-flower"), {});
    if (!other_.waitForStarted(startTimeout)) {
        return false;
    }
    const QDeadlineTimer deadline(startTimeout);
    while (!hasWindow(QStringLiteral("Flower"))) {
        if (other_.state() == QProcess::NotRunning || deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

} // namespace albrisa::test
