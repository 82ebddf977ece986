#include "support/xvfb_display.h"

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
    server_.start();
    if (!server_.waitForStarted(startTimeout)) {
        return false;
    }
    QDeadlineTimer deadline(startTimeout);
    while (!server_.canReadLine() && !deadline.hasExpired() &&
           server_.state() == QProcess::Running) {
        server_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    }
    const QString number = QString::fromUtf8(server_.readLine()).trimmed();
    if (number.isEmpty()) {
        return false;
    }
    name_ = QLatin1Char(':') + number;
    return true;
}

} // namespace albrisa::test
