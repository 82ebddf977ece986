#pragma once

#include "model/albrisa_state.h"
#include "model/calendar.h"
#include "model/timestamp.h"

#include <expected>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace albrisa::ctl {

// The arguments of every query over a stored document.
struct QueryArguments {
    std::optional<std::string> document; // FILE; absent or "-" for standard input
    std::string now;
    std::string zone;
};

// Declares [FILE|-], --now T and --tz ZONE, read into `arguments`.
void addQueryArguments(CLI::App& command, QueryArguments& arguments);

// Declares the optional [FILE|-] argument.
void addDocumentArgument(CLI::App& command, std::optional<std::string>& document);

// The --tz ZONE option.
void addZoneOption(CLI::App& command, std::string& zone);

// An IANA zone name, with the Spanish locale of the environment.
std::expected<Calendar, std::string> calendarForZone(const std::string& zone);

// The state read from [FILE|-]. On failure the message is printed and the exit status returned;
// an unreadable document prints "unreadable".
std::expected<AlbrisaState, int> readState(const std::string& command,
                                           const std::optional<std::string>& document);

// What every query over a stored document starts from.
struct DocumentQuery {
    AlbrisaState state;
    Timestamp now;
    Calendar calendar;
};

// The document, time and zone of a query, with failures reported as readState() does.
std::expected<DocumentQuery, int> documentQuery(const std::string& command,
                                                const QueryArguments& arguments);

// Prints "albrisactl: <message>" on standard error and returns 2.
int fail(const std::string& message);

// A usage error as GNU tools print it: "albrisactl: <message>", then the usage line of
// `command` (albrisactl or one of its subcommands) and where its help is, on standard error.
// Returns 2.
int failUsage(const CLI::App& command, const std::string& message);

} // namespace albrisa::ctl
