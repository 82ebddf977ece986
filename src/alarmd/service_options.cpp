/*
 * Turns the service's command line into a ServiceOptions value or an error text. Qt's parser
 * handles the syntax and itself ends the program for help, version and unknown options; what comes
 * back as an error is a bad number or a stray argument. Fixed defaults sit in the option
 * definitions, while those that depend on the environment or another option are chosen through
 * isSet().
 */
#include "alarmd/service_options.h"

#include <QCommandLineParser>

#include <cstdlib>

namespace albrisa::alarmd {

namespace {

// The platform a notifications-only service stands for: one without an alarm framework.
constexpr unsigned notificationsPlatformVersion = 18;

// $XDG_STATE_HOME/albrisa, or ~/.local/state/albrisa.
std::filesystem::path defaultDataDirectory() {
    // A relative or empty XDG_STATE_HOME is treated as unset, since the first character must be a
    // slash.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        return std::filesystem::path(state) / "albrisa";
    }
    const char* home = std::getenv("HOME");
    // Without HOME the folder is relative to the working directory.
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "state" / "albrisa";
}

} // namespace

std::expected<ServiceOptions, std::string> parseServiceOptions(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Albrisa's alarm service: keeps the scheduled alarms, rings them on time "
                       "and publishes them on the session bus as app.albrisa.AlarmService."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder of the alarm database (default: $XDG_STATE_HOME/albrisa, "
                       "i.e. ~/.local/state/albrisa)."),
        QStringLiteral("DIR"));
    const QCommandLineOption platformVersion(
        QStringLiteral("platform-version"),
        QStringLiteral("Platform version reported in the PlatformVersion property (default 26, "
                       "or 18 with --notifications-only)."),
        QStringLiteral("N"), QStringLiteral("26"));
    const QCommandLineOption notificationsOnly(
        QStringLiteral("notifications-only"),
        QStringLiteral("Offer only the notification centre, not the alarm manager, as a system "
                       "without an alarm framework would."));
    // The last constructor argument is what value() returns when the option is absent, so it must
    // change together with the default named in the help text.
    const QCommandLineOption maxAlarms(
        QStringLiteral("max-alarms"),
        QStringLiteral("Most alarms the app may hold; one more is refused (default 64)."),
        QStringLiteral("N"), QStringLiteral("64"));
    const QCommandLineOption sounds(
        QStringLiteral("sounds"),
        QStringLiteral("Folder of the sound catalogue (default: the installed or build tree's)."),
        QStringLiteral("DIR"));
    const QCommandLineOption noSound(QStringLiteral("no-sound"),
                                     QStringLiteral("Ring without playing any sound (tests)."));
    parser.addOptions({dataDir, platformVersion, notificationsOnly, maxAlarms, sounds, noSound});
    // The first argument is taken as the program's name and not parsed.
    parser.process(arguments);

    ServiceOptions options;
    options.dataDirectory = parser.isSet(dataDir)
                                ? std::filesystem::path(parser.value(dataDir).toStdString())
                                : defaultDataDirectory();
    options.notificationsOnly = parser.isSet(notificationsOnly);
    bool ok = true;
    // isSet() is false for a default value, so an explicit --platform-version 26 is kept even with
    // --notifications-only, while leaving it out gives 18.
    if (options.notificationsOnly && !parser.isSet(platformVersion)) {
        options.platformVersion = notificationsPlatformVersion;
    } else {
        options.platformVersion = parser.value(platformVersion).toUInt(&ok);
    }
    // Checked before the next conversion, which overwrites ok. Text, a negative number or one too
    // large for unsigned ends here.
    if (!ok) {
        return std::unexpected(std::string("--platform-version needs a whole number"));
    }
    options.maximumAlarms = parser.value(maxAlarms).toInt(&ok);
    // toInt accepts negative numbers, hence the second test; 0 is allowed.
    if (!ok || options.maximumAlarms < 0) {
        return std::unexpected(std::string("--max-alarms needs a whole number, 0 or more"));
    }
    // Left absent when not given, which tells the user of the options to pick the default folder.
    if (parser.isSet(sounds)) {
        options.soundDirectory = parser.value(sounds).toStdString();
    }
    options.sound = !parser.isSet(noSound);
    // Just the first stray argument is named in the error.
    if (!parser.positionalArguments().isEmpty()) {
        return std::unexpected("unexpected argument: " +
                               parser.positionalArguments().front().toStdString());
    }
    return options;
}

} // namespace albrisa::alarmd
