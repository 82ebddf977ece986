#pragma once

#include <QString>
#include <QStringList>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace albrisa::alarmd {

// What the command line of albrisa-alarmd chooses.
struct ServiceOptions {
    std::filesystem::path dataDirectory;
    unsigned platformVersion = 26;  // 18 by default when notificationsOnly
    bool notificationsOnly = false; // the notification centre without the alarm manager
    int maximumAlarms = 64;
    std::optional<std::filesystem::path> soundDirectory; // absent: the installed or build tree's
    bool sound = true;
    std::string answer; // --help's or --version's text: printed, and nothing else is done
};

// Reads the arguments. An unknown option or a bad value is a usage error: its text, ready to
// print, gives the error, the usage line and where the help is.
std::expected<ServiceOptions, std::string> parseServiceOptions(const QStringList& arguments,
                                                               const QString& version);

} // namespace albrisa::alarmd
