#pragma once

#include "albrisa/app_actions.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <filesystem>
#include <optional>

namespace albrisa {

// What the command line of albrisa chooses.
struct AppOptions {
    // Started only for an action (or by the bus): no window unless a request asks for one, and
    // the process ends once the work is done.
    bool background = false;
    std::optional<std::filesystem::path> storePath; // absent: the user's own store
    std::optional<AppAction> action;                // run here, or by the running instance
    QString alarmId;                                // the action's parameter; may be empty
    QString answer; // --help's or --version's text: printed, and nothing else is done
};

// Reads the arguments. An unknown option or a bad value is a usage error: its text, ready to
// print, gives the error, the usage line and where the help is.
std::expected<AppOptions, QString> parseAppOptions(const QStringList& arguments,
                                                   const QString& version);

} // namespace albrisa
