/*
 * Turns the argument list into an AppOptions value or an error text; printing and exit codes are
 * left to the caller. Parsing comes first, so an unknown option is an error even beside --help.
 * After that the options are examined in a fixed order: help, version, stray arguments, store,
 * action, alarm. Help and version return at once with just the answer filled in, so nothing after
 * them is checked. The alarm check relies on the action having been resolved before it.
 */
#include "albrisa/app_options.h"

#include <QCommandLineParser>

namespace albrisa {

std::expected<AppOptions, QString> parseAppOptions(const QStringList& arguments,
                                                   const QString& version) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Albrisa, the alarm clock that only a mental-arithmetic challenge "
                       "switches off. One instance runs per user as app.albrisa.Albrisa on the "
                       "session bus; a second start hands its request to it and exits."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption showVersion = parser.addVersionOption();
    // Two names for one option: isSet(background) is true for either, so --gapplication-service
    // behaves just like --background.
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
    // Read before any QCoreApplication exists: nothing names the program but us.
    if (!parser.parse(arguments)) {
        return std::unexpected(parser.errorText());
    }
    AppOptions options;
    if (parser.isSet(help)) {
        // Qt writes <executable_name> when no application object exists, so the real name is put
        // in its place.
        options.answer = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                   QStringLiteral("albrisa"));
        return options;
    }
    if (parser.isSet(showVersion)) {
        options.answer = QStringLiteral("albrisa %1\n").arg(version);
        return options;
    }

    if (!parser.positionalArguments().isEmpty()) {
        return std::unexpected(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().front()));
    }
    options.background = parser.isSet(background);
    if (parser.isSet(store)) {
        // Catches "--store=", which sets the option with an empty value. When the option is
        // repeated, value() gives the last one: "--store a --store b" selects b.
        if (parser.value(store).isEmpty()) {
            return std::unexpected(QStringLiteral("--store needs a file name"));
        }
        options.storePath = std::filesystem::path(parser.value(store).toStdString());
    }
    if (parser.isSet(action)) {
        options.action = appActionNamed(parser.value(action));
        // An unknown name leaves the optional empty, the same state as no --action, so it is
        // refused here rather than taken for a plain start.
        if (!options.action) {
            return std::unexpected(
                QStringLiteral("unknown action \"%1\" (stop-alarm or open-challenge)")
                    .arg(parser.value(action)));
        }
    }
    if (parser.isSet(alarm)) {
        if (!options.action) {
            return std::unexpected(QStringLiteral("--alarm belongs to an --action"));
        }
        options.alarmId = parser.value(alarm);
        if (!isAlarmParameter({options.alarmId})) {
            return std::unexpected(
                QStringLiteral("\"%1\" is not an alarm id (UUID)").arg(options.alarmId));
        }
    }
    return options;
}

} // namespace albrisa
