/*
 * Holds what the subcommands share: declaring their common arguments, turning the parsed strings
 * into a state, a time and a calendar, and reporting failures. The add functions bind options to
 * variables that the parser fills later, so those must outlive the parsing, and the reading
 * functions are of use only after it. Errors are printed where they are found and travel up as an
 * exit status, so a caller just returns the number.
 */
#include "albrisactl/command_line.h"

#include "albrisactl/document_input.h"
#include "albrisactl/time_text.h"
#include "model/state_document.h"
#include "platform/system_calendar.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace albrisa::ctl {

void addDocumentArgument(CLI::App& command, std::optional<std::string>& document) {
    command.add_option("FILE", document, "State document; - or none reads standard input")
        ->type_name("");
}

void addZoneOption(CLI::App& command, std::string& zone) {
    command.add_option("--tz", zone, "IANA time zone, such as Europe/Madrid")
        ->type_name("ZONE")
        ->required();
}

// CLI11 keeps references to the fields of `arguments` and writes them while parsing, so the struct
// must stay at the same address until then.
void addQueryArguments(CLI::App& command, QueryArguments& arguments) {
    addDocumentArgument(command, arguments.document);
    command
        .add_option("--now", arguments.now,
                    "Seconds since 2001-01-01 UTC, or ISO 8601 with an offset")
        ->type_name("T")
        ->required();
    addZoneOption(command, arguments.zone);
}

std::expected<Calendar, std::string> calendarForZone(const std::string& zone) {
    const std::string locale =
        spanishLocaleFor(std::getenv("LC_ALL"), std::getenv("LC_TIME"), std::getenv("LANG"));
    return Calendar::create(zone, locale);
}

std::expected<AlbrisaState, int> readState(const std::string& command,
                                           const std::optional<std::string>& document) {
    const auto bytes = readDocument(document);
    if (!bytes) {
        return std::unexpected(fail(command + ": " + bytes.error()));
    }
    auto state = decodeStateDocument(*bytes);
    if (!state) {
        // Written without fail(), so the word stands alone, with no program or command name before
        // it.
        std::cerr << "unreadable\n";
        return std::unexpected(2);
    }
    return std::move(*state);
}

std::expected<DocumentQuery, int> documentQuery(const std::string& command,
                                                const QueryArguments& arguments) {
    // Time and zone are checked before the document, so a mistake in either is reported without
    // waiting on standard input.
    const auto now = parseTime(arguments.now);
    if (!now) {
        return std::unexpected(fail(command + ": " + now.error()));
    }
    auto calendar = calendarForZone(arguments.zone);
    if (!calendar) {
        return std::unexpected(fail(command + ": " + calendar.error()));
    }
    auto state = readState(command, arguments.document);
    if (!state) {
        return std::unexpected(state.error());
    }
    return DocumentQuery{std::move(*state), *now, std::move(*calendar)};
}

int fail(const std::string& message) {
    std::cerr << "albrisactl: " << message << '\n';
    return 2;
}

int failUsage(const CLI::App& command, const std::string& message) {
    // As its help names it: "albrisactl" or "albrisactl plan".
    const std::string name = command.get_parent() == nullptr
                                 ? command.get_name()
                                 : command.get_parent()->get_name() + " " + command.get_name();
    // The full name is passed in so that the usage line reads "albrisactl plan" and not just
    // "plan".
    const std::string help =
        command.get_formatter()->make_help(&command, name, CLI::AppFormatMode::Normal);
    const auto usage = help.find("Usage:");
    // The cut takes in the line's own newline: with "Usage:" at 20 and the line end at 59, the
    // length is 40. "Try" therefore starts on a fresh line.
    std::cerr << "albrisactl: " << message << '\n'
              << help.substr(usage, help.find('\n', usage) + 1 - usage) << "Try '" << name
              << " --help' for more information.\n";
    return 2;
}

} // namespace albrisa::ctl
