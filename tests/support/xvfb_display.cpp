/*
 * Runs Xvfb as a child process and acts on its screen through a separate tool program. The
 * constructor only sets the command line; start() launches the server and learns the display's
 * name from its output. The actions pass that name to the tool as DISPLAY, so start() must have
 * returned true before them. Each action waits for the tool to end and is true only for exit code
 * 0.
 */
#include "support/xvfb_display.h"

#include "support/ends_with_test.h"

#include <QDeadlineTimer>

namespace albrisa::test {

namespace {

constexpr int startTimeout = 20000; // milliseconds

} // namespace

XvfbDisplay::XvfbDisplay() {
    // It picks a free display number and writes it on its standard output once it listens.
    server_.setProgram(QStringLiteral("Xvfb"));
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1024x1024x24")});
    // Keeps messages on stderr out of standard output, where start() expects nothing but the
    // display number.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
}

XvfbDisplay::~XvfbDisplay() {
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(startTimeout)) {
            server_.kill();
            server_.waitForFinished(startTimeout);
        }
    }
}

bool XvfbDisplay::start() {
    endWithTest(server_);
    server_.start();
    if (!server_.waitForStarted(startTimeout)) {
        return false;
    }
    QDeadlineTimer deadline(startTimeout);
    // Waits for a whole line, so that a first chunk "9" of "99" is not taken for the number. Each
    // wait gets only the time remaining, which keeps the loop within one timeout.
    while (!server_.canReadLine() && !deadline.hasExpired() &&
           server_.state() == QProcess::Running) {
        server_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    const QString number = QString::fromUtf8(server_.readLine()).trimmed();
    // Empty when the server exited or the time ran out before it wrote a line.
    if (number.isEmpty()) {
        return false;
    }
    name_ = QLatin1Char(':') + number;
    return true;
}

bool XvfbDisplay::runTool(const QStringList& arguments) const {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    tool.setProcessEnvironment(environment);
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(ALBRISA_X_DISPLAY_TOOL), arguments);
    // A tool that cannot be started also makes waitForFinished() false.
    return tool.waitForFinished(startTimeout) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

bool XvfbDisplay::click(QPoint point) const {
    return runTool(
        {QStringLiteral("click"), QString::number(point.x()), QString::number(point.y())});
}

bool XvfbDisplay::scroll(QPoint point, int notches) const {
    return runTool({QStringLiteral("scroll"), QString::number(point.x()),
                    QString::number(point.y()), QString::number(notches)});
}

bool XvfbDisplay::closeWindow(const QString& title) const {
    return runTool({QStringLiteral("close"), title});
}

bool XvfbDisplay::screenshot(const QString& file) const {
    return runTool({QStringLiteral("screenshot"), file});
}

} // namespace albrisa::test
