/*
 * Turns the argument list into AppOptions or a printable error without printing or exiting itself,
 * which leaves both to the caller. The checks run in a fixed order and the first failure is
 * returned: Qt's syntax check, then help and version, then stray arguments, then the value of each
 * option. Action names and alarm ids go through the same functions as requests over the bus, so
 * both ways in accept the same values.
 */
#include "albrisa/app_options.h"

#include <QCommandLineParser>

namespace albrisa {

namespace {

// The name the program goes by, whatever path started it.
const QString program = QStringLiteral("albrisa");

QString helpText(const QCommandLineParser& parser) {
    // Read before any QCoreApplication exists: nothing names the program but us.
    return parser.helpText().replace(QStringLiteral("<executable_name>"), program);
}

// A usage error as GNU tools print it: the error, the usage line and where the help is.
std::unexpected<QString> usageError(const QCommandLineParser& parser, const QString& error) {
    // The usage line is the help text up to its first line break.
    const QString help = helpText(parser);
    return std::unexpected(QStringLiteral("%1: %2\n%3\nTry '%1 --help' for more information.\n")
                               .arg(program, error, help.left(help.indexOf(u'\n'))));
}

} // namespace

std::expected<AppOptions, QString> parseAppOptions(const QStringList& arguments,
                                                   const QString& version) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Albrisa, the alarm clock that only a mental-arithmetic challenge "
                       "switches off. One instance runs per user as app.albrisa.Albrisa on the "
                       "session bus; a second start hands its request to it and exits."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption showVersion = parser.addVersionOption();
    // Two names for one option: either of them sets background.
    const QCommandLineOption background(
        {QStringLiteral("background"), QStringLiteral("gapplication-service")},
        QStringLiteral("Start without a window, for a request over the bus or --action; exit "
                       "once it has run."));
    const QCommandLineOption action(
        QStringLiteral("action"),
        QStringLiteral("Run an alarm button's action: stop-alarm or open-challenge."),
        QStringLiteral("NAME"));
    const QCommandLineOption alarm(QStringLiteral("alarm"),
                                   QStringLiteral("The alarm the action is for (its UUID)."),
                                   QStringLiteral("ID"));
    const QCommandLineOption store(
        QStringLiteral("store"),
        QStringLiteral("The store file (default: $XDG_DATA_HOME/albrisa's, i.e. under "
                       "~/.local/share)."),
        QStringLiteral("FILE"));
    parser.addOptions({background, action, alarm, store});
    // parse only reports an error, whereas process would print it and exit, and needs an
    // application object.
    if (!parser.parse(arguments)) {
        return usageError(parser, parser.errorText());
    }
    AppOptions options;
    // Qt's --help-all too, which would add Qt's own options: this parser reads none of them.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Answered before the checks below, so --help with a stray argument still prints the help.
        // An unknown option has already failed in parse.
        options.answer = helpText(parser);
        return options;
    }
    if (parser.isSet(showVersion)) {
        options.answer = QStringLiteral("%1 %2\n").arg(program, version);
        return options;
    }

    if (!parser.positionalArguments().isEmpty()) {
        return usageError(
            parser,
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    }
    options.background = parser.isSet(background);
    if (parser.isSet(store)) {
        // An option given as --store= is set but has an empty value; it is refused here instead of
        // becoming an empty path.
        if (parser.value(store).isEmpty()) {
            return usageError(parser, QStringLiteral("--store needs a file name"));
        }
        options.storePath = std::filesystem::path(parser.value(store).toStdString());
    }
    if (parser.isSet(action)) {
        options.action = appActionNamed(parser.value(action));
        // An absent action must mean that none was asked for, so an unknown name ends here and is
        // not passed on as absent.
        if (!options.action) {
            return usageError(parser,
                              QStringLiteral("unknown action \"%1\" (stop-alarm or open-challenge)")
                                  .arg(parser.value(action)));
        }
    }
    // Has to follow the --action block, which fills the field tested here; the order of the two
    // options on the command line does not matter.
    if (parser.isSet(alarm)) {
        if (!options.action) {
            return usageError(parser, QStringLiteral("--alarm belongs to an --action"));
        }
        options.alarmId = parser.value(alarm);
        // The text is wrapped as a one-element list, the shape a bus call has. An empty --alarm=
        // passes and leaves the id empty, while --alarm 7 is refused because 7 is no UUID.
        if (!isAlarmParameter({options.alarmId})) {
            return usageError(
                parser, QStringLiteral("\"%1\" is not an alarm id (UUID)").arg(options.alarmId));
        }
    }
    return options;
}

} // namespace albrisa
