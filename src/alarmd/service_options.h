#pragma once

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
};

// Reads the arguments; --help and --version print and exit. A bad value is an error text.
std::expected<ServiceOptions, std::string> parseServiceOptions(const QStringList& arguments);

} // namespace albrisa::alarmd
