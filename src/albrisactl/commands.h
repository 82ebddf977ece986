#pragma once

#include <span>
#include <string>

namespace albrisa::ctl {

// Each subcommand takes the arguments after its name and returns the exit status:
// 0 on success, 2 for bad arguments or unreadable input (with a message on standard error).
using Arguments = std::span<const std::string>;

int decodeCommand(Arguments args);
int planCommand(Arguments args);
int soundsCommand(Arguments args);
int problemsCommand(Arguments args);
int statsCommand(Arguments args);

} // namespace albrisa::ctl
