/*
 * Turns the chassis type and the compositor's list of globals into one environment switch that
 * keeps Qt from drawing window frames. chooseWindowDecorations() drives the rest: it reads the
 * chassis from files first and asks the compositor only when the chassis has not settled the
 * answer. A file that cannot be opened reads as empty text, so it counts the same as one that
 * lacks the value.
 */
#include "albrisa/window_decorations.h"

#include "albrisa/compositor_globals.h"

#include <QFile>
#include <QGuiApplication>

namespace albrisa {

namespace {

const QByteArray disableDecorations = QByteArrayLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION");
// The compositor answers within a frame or two; one that does not is treated as unknown.
constexpr std::chrono::milliseconds probeTimeout{2000};

QString fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.read(4096));
}

// A value of an environment-style file ("CHASSIS=handset" or "CHASSIS=\"handset\"").
QString assignedValue(const QString& text, const QString& key) {
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // The '=' is part of the match, so a longer name that merely starts with the key is passed
        // over. The first matching line wins.
        if (trimmed.startsWith(key + QLatin1Char('='))) {
            QString value = trimmed.mid(key.size() + 1).trimmed();
            if (value.size() >= 2 &&
                (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))) {
                // For "handset" in quotes, nine characters long, this keeps the seven from index
                // 1.
                value = value.mid(1, value.size() - 2);
            }
            return value;
        }
    }
    return {};
}

} // namespace

bool wantsClientDecorations(const std::optional<QStringList>& globals, const QString& chassis) {
    if (chassis == QStringLiteral("handset")) {
        return false;
    }
    return !globals || !globals->contains(QStringLiteral("zxdg_decoration_manager_v1"));
}

QString readChassis() {
    const QString configured =
        assignedValue(fileText(QStringLiteral("/etc/machine-info")), QStringLiteral("CHASSIS"));
    if (!configured.isEmpty()) {
        return configured;
    }
    // A NUL-terminated string; the DMI chassis codes have no phone among them.
    return fileText(QStringLiteral("/proc/device-tree/chassis-type")).remove(QChar()).trimmed();
}

QCoro::Task<> chooseWindowDecorations() {
    if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) ||
        qEnvironmentVariableIsSet(disableDecorations.constData())) {
        co_return;
    }
    const QString chassis = readChassis();
    std::optional<QStringList> globals;
    // With no globals yet, only a handset gives false here, so a phone skips the probe and its
    // wait.
    if (wantsClientDecorations(globals, chassis)) {
        globals = co_await compositorGlobals(probeTimeout);
    }
    // If the probe brings no list, this is still true and Qt keeps its frame.
    if (!wantsClientDecorations(globals, chassis)) {
        qputenv(disableDecorations.constData(), "1");
    }
}

} // namespace albrisa
