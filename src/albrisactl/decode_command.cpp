#include "albrisactl/command_line.h"
#include "albrisactl/commands.h"

#include "model/state_document.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace albrisa::ctl {

// Reads a stored state document and prints its canonical encoding.
Command decodeCommand(CLI::App& command) {
    auto document = std::make_shared<std::optional<std::string>>();
    addDocumentArgument(command, *document);
    return [document] {
        const auto state = readState("decode", *document);
        if (!state) {
            return state.error();
        }
        std::cout << encodeStateDocument(*state) << '\n';
        return 0;
    };
}

} // namespace albrisa::ctl
