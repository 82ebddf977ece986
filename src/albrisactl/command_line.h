#pragma once

#include "commands.h"
#include "model/albrisa_state.h"
#include "model/calendar.h"
#include "model/timestamp.h"

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace albrisa::ctl {

// Options ("--name value") and positional arguments of one subcommand.
struct ParsedArguments {
    std::map<std::string, std::string> options;
    std::vector<std::string> positional;

    std::optional<std::string> option(const std::string& name) const;
};

// Fails on an option not in `known`, or an option without its value.
std::expected<ParsedArguments, std::string>
parseArguments(Arguments args, std::initializer_list<const char*> known);

// Seconds since 2001-01-01 UTC ("789284700", "-1.5"), or ISO 8601 with an offset
// ("2026-01-05T06:45+01:00", "2026-01-05T05:45:00Z").
std::expected<Timestamp, std::string> parseTime(const std::string& text);

// An IANA zone name, with the Spanish locale of the environment.
std::expected<Calendar, std::string> calendarForZone(const std::string& zone);

// The bytes of FILE, or standard input for "-" or no file.
std::expected<std::string, std::string> readInput(const std::optional<std::string>& path);

// The JSON number text of a timestamp: integral values without a fraction.
std::string timestampText(Timestamp t);

// What every query over a stored document starts from.
struct DocumentQuery {
    AlbrisaState state;
    Timestamp now;
    Calendar calendar;
};

// The document ([FILE|-]), --now and --tz of a query. On failure the message is printed and the
// exit status returned; an unreadable document prints "unreadable".
std::expected<DocumentQuery, int> documentQuery(const std::string& command,
                                                const ParsedArguments& parsed);

// Prints "albrisactl: <message>" on standard error and returns 2.
int fail(const std::string& message);

} // namespace albrisa::ctl
