/*
 * Turns the command line into a ServiceOptions value or the text of a usage error, without
 * printing or exiting itself. The options are declared on a local parser, parsed in one go and
 * then read one by one, and the first bad value ends the work. Help and version requests are
 * settled before the values are checked, so `--help --max-alarms x` still answers with the help.
 * In that case only `answer` is filled in and the other fields keep their defaults.
 */
#include "alarmd/service_options.h"

#include <QCommandLineParser>

#include <cstdlib>

namespace albrisa::alarmd {

namespace {

// The platform a notifications-only service stands for: one without an alarm framework.
constexpr unsigned notificationsPlatformVersion = 18;

// The name the program goes by, whatever path started it.
const QString program = QStringLiteral("albrisa-alarmd");

// The full help and the usage line quoted in an error both come through here, so they name the
// program alike.
QString helpText(const QCommandLineParser& parser) {
    // Read before any QCoreApplication exists: nothing names the program but us.
    return parser.helpText().replace(QStringLiteral("<executable_name>"), program);
}

// A usage error as GNU tools print it: the error, the usage line and where the help is.
std::unexpected<std::string> usageError(const QCommandLineParser& parser, const QString& error) {
    // The usage line is the help's first line, hence the cut at the first newline below. The three
    // texts go into one arg() call, which fills the places in a single pass: a "%1" typed by the
    // user and quoted in `error` is not taken for a placeholder.
    const QString help = helpText(parser);
    return std::unexpected(QStringLiteral("%1: %2\n%3\nTry '%1 --help' for more information.\n")
                               .arg(program, error, help.left(help.indexOf(u'\n')))
                               .toStdString());
}

// $XDG_STATE_HOME/albrisa, or ~/.local/state/albrisa.
std::filesystem::path defaultDataDirectory() {
    // Only an absolute path counts, as the XDG rules ask: with XDG_STATE_HOME unset, empty or
    // "state", the home folder decides instead.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
        return std::filesystem::path(state) / "albrisa";
    }
    const char* home = std::getenv("HOME");
    // Without HOME the path is relative to the working directory: ./.local/state/albrisa.
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "state" / "albrisa";
}

} // namespace

// `arguments` must start with the program's name, as main() receives it, because the parser skips
// the first entry.
std::expected<ServiceOptions, std::string> parseServiceOptions(const QStringList& arguments,
                                                               const QString& version) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Albrisa's alarm service: keeps the scheduled alarms, rings them on time "
                       "and publishes them on the session bus as app.albrisa.AlarmService."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption showVersion = parser.addVersionOption();
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder of the alarm database (default: $XDG_STATE_HOME/albrisa, "
                       "i.e. ~/.local/state/albrisa)."),
        QStringLiteral("DIR"));
    // The default is text too: value() returns "26" when the option is not given, and it goes
    // through the same conversion as a typed number.
    const QCommandLineOption platformVersion(
        QStringLiteral("platform-version"),
        QStringLiteral("Platform version reported in the PlatformVersion property (default 26, "
                       "or 18 with --notifications-only)."),
        QStringLiteral("N"), QStringLiteral("26"));
    const QCommandLineOption notificationsOnly(
        QStringLiteral("notifications-only"),
        QStringLiteral("Offer only the notification centre, not the alarm manager, as a system "
                       "without an alarm framework would."));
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
    // parse() only reports failure, whereas process() would print the message and exit the program
    // here.
    if (!parser.parse(arguments)) {
        return usageError(parser, parser.errorText());
    }
    ServiceOptions options;
    // Qt's --help-all too, which would add Qt's own options: this parser reads none of them.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        options.answer = helpText(parser).toStdString();
        return options;
    }
    if (parser.isSet(showVersion)) {
        options.answer = QStringLiteral("%1 %2\n").arg(program, version).toStdString();
        return options;
    }

    // A folder given by hand is used as it is; only the default gets the "albrisa" subfolder
    // appended.
    options.dataDirectory = parser.isSet(dataDir)
                                ? std::filesystem::path(parser.value(dataDir).toStdString())
                                : defaultDataDirectory();
    options.notificationsOnly = parser.isSet(notificationsOnly);
    bool ok = true;
    // The lower default applies only when no version was typed: --notifications-only alone gives
    // 18, and with --platform-version 20 it gives 20.
    if (options.notificationsOnly && !parser.isSet(platformVersion)) {
        options.platformVersion = notificationsPlatformVersion;
    } else {
        // toUInt() clears `ok` for "-1", "12x" or a number too large for an unsigned.
        options.platformVersion = parser.value(platformVersion).toUInt(&ok);
    }
    if (!ok) {
        return usageError(parser, QStringLiteral("--platform-version needs a whole number"));
    }
    // toInt() sets `ok` afresh. It accepts a minus sign, so negative numbers need their own test,
    // while 0 passes.
    options.maximumAlarms = parser.value(maxAlarms).toInt(&ok);
    if (!ok || options.maximumAlarms < 0) {
        return usageError(parser, QStringLiteral("--max-alarms needs a whole number, 0 or more"));
    }
    if (parser.isSet(sounds)) {
        options.soundDirectory = parser.value(sounds).toStdString();
    }
    options.sound = !parser.isSet(noSound);
    // The service takes options only. This comes last, so a bad number is reported before a stray
    // word, and only the first stray word is quoted.
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(
            parser,
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    }
    return options;
}

} // namespace albrisa::alarmd
