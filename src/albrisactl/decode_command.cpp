#include "command_line.h"

#include "model/state_document.h"

#include <iostream>

namespace albrisa::ctl {

// Reads a stored state document and prints its canonical encoding.
int decodeCommand(Arguments args) {
    const auto parsed = parseArguments(args, {});
    if (!parsed) {
        return fail("decode: " + parsed.error());
    }
    if (parsed->positional.size() > 1) {
        return fail("decode: at most one document");
    }
    const auto bytes = readInput(parsed->positional.empty()
                                     ? std::nullopt
                                     : std::optional<std::string>(parsed->positional.front()));
    if (!bytes) {
        return fail("decode: " + bytes.error());
    }
    const auto state = decodeStateDocument(*bytes);
    if (!state) {
        std::cerr << "unreadable\n";
        return 2;
    }
    std::cout << encodeStateDocument(*state) << '\n';
    return 0;
}

} // namespace albrisa::ctl
