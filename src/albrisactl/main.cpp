// albrisactl: tells why an alarm will or will not ring, from a stored state document or the
// running alarm service.
#include "albrisactl/command_line.h"
#include "albrisactl/commands.h"
#include "albrisactl/time_text.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace albrisa::ctl;

// Ties a name on the command line to the function that declares its options. Calling declare adds
// the options to the given CLI::App and returns the work, which run() calls later if that
// subcommand was chosen.
struct Subcommand {
    const char* name;
    const char* description;
    Command (*declare)(CLI::App&);
};

// A new subcommand is one more line here and a file declaring its arguments and work.
constexpr Subcommand subcommands[] = {
    {"decode", "Print a state document in its canonical form", decodeCommand},
    {"plan", "Explain, as JSON, which alarms must exist at a time and why", planCommand},
    {"sounds", "Print the sound of each day", soundsCommand},
    {"problems", "Print the problems of a challenge from its seed", problemsCommand},
    {"stats", "Print the wake statistics of a state document as JSON", statsCommand},
#ifdef ALBRISACTL_WITH_SERVICE
    {"alarms", "Print the alarm service's alarms as JSON", alarmsCommand},
    {"permission",
     "Print or change the app's permission to schedule alarms (or, with --notifications, to "
     "send notifications)",
     permissionCommand},
    {"doctor", "Check what an alarm needs to ring, and say how to fix what is wrong",
     doctorCommand},
#endif
};

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

// CLI11's message as the middle of ours; a name in capitals (CHANGE) stays as it is.
std::string sentence(std::string text) {
    if (!text.empty() && isUpper(text.front()) && (text.size() == 1 || !isUpper(text[1]))) {
        text.front() = static_cast<char>(text.front() - 'A' + 'a');
    }
    return text;
}

// What CLI11 refused in the command line read by `command`. It checks the required options
// before the unknown ones, but an unknown option is the mistake to name.
std::string parseFailure(const CLI::App& command, const CLI::ParseError& error) {
    for (const std::string& extra : command.remaining()) {
        // "-" alone is a file argument: standard input.
        if (extra.size() > 1 && extra.starts_with('-')) {
            return "unknown option " + shortened(extra);
        }
    }
    return sentence(error.what());
}

int run(int argc, char** argv) {
    CLI::App app("Tells why an alarm will or will not ring, from a stored state document or the "
                 "running alarm service.",
                 "albrisactl");
    app.require_subcommand(1);
    // As before CLI11, a repeated option keeps its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);

    std::vector<std::pair<CLI::App*, Command>> commands;
    for (const Subcommand& subcommand : subcommands) {
        CLI::App* command = app.add_subcommand(subcommand.name, subcommand.description);
        commands.emplace_back(command, subcommand.declare(*command));
    }
    CLI::App* help = app.add_subcommand("help", "Print this help, or a command's options");
    std::string topic;
    help->add_option("COMMAND", topic, "Command to explain")->type_name("");
    // Set last, so that the subcommands do not take it over.
    app.footer("'albrisactl help COMMAND' or 'albrisactl COMMAND --help' lists a command's "
               "options.");

    const auto known = [&](std::string_view name) {
        for (const CLI::App* command : app.get_subcommands({})) {
            if (command->get_name() == name) {
                return true;
            }
        }
        return false;
    };
    // CLI11 would only say that a subcommand is required.
    const std::string first = argc < 2 ? "" : argv[1];
    if (first.empty()) {
        return failUsage(app, "a subcommand is required");
    }
    if (first != "-h" && first != "--help" && !known(first)) {
        return failUsage(app, (first.starts_with('-') ? "unknown option " : "unknown subcommand ") +
                                  shortened(first));
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The help of the subcommand being read, or of albrisactl.
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        const auto chosen = app.get_subcommands();
        if (chosen.empty()) {
            return failUsage(app, parseFailure(app, error));
        }
        return failUsage(*chosen.front(),
                         chosen.front()->get_name() + ": " + parseFailure(*chosen.front(), error));
    }

    if (*help) {
        if (topic.empty()) {
            // app.help() would give the help subcommand's own.
            std::cout << app.get_formatter()->make_help(&app, app.get_name(),
                                                        CLI::AppFormatMode::Normal);
            return 0;
        }
        if (!known(topic)) {
            return failUsage(app, "help: unknown subcommand " + shortened(topic));
        }
        std::cout << app.get_subcommand(topic)->help(app.get_name());
        return 0;
    }
    for (const auto& [command, work] : commands) {
        if (*command) {
            return work();
        }
    }
    return failUsage(app, "a subcommand is required");
}

} // namespace

// Last stop for exceptions, from declaring options as well as from the work, so that each ends in
// a message and fail()'s exit status. bad_alloc is itself a std::exception and has to be caught
// before it.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}
