// albrisactl: tells why an alarm will or will not ring, from a stored state document.
#include "commands.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Subcommand {
    const char* name;
    int (*run)(albrisa::ctl::Arguments);
    const char* usage;
};

constexpr Subcommand subcommands[] = {
    {"decode", albrisa::ctl::decodeCommand, "decode [FILE|-]"},
    {"plan", albrisa::ctl::planCommand, "plan [FILE|-] --now T --tz ZONE"},
    {"sounds", albrisa::ctl::soundsCommand,
     "sounds --from YYYY-MM-DD --days N --tz ZONE [--resources DIR]"},
    {"problems", albrisa::ctl::problemsCommand,
     "problems --seed N --difficulty 1|2|3 --fractions F1,F2,..."},
    {"stats", albrisa::ctl::statsCommand,
     "stats [FILE|-] --period always|year|month|week --now T --tz ZONE"},
};

int usage() {
    std::cerr << "usage:\n";
    for (const Subcommand& s : subcommands) {
        std::cerr << "  albrisactl " << s.usage << '\n';
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const Subcommand& s : subcommands) {
        if (std::strcmp(argv[1], s.name) == 0) {
            return s.run(args);
        }
    }
    std::cerr << "albrisactl: unknown subcommand " << argv[1] << '\n';
    return usage();
}
