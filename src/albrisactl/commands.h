#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace albrisa::ctl {

// The work of a subcommand once its command line is read. It returns the exit status: 0 on
// success, 2 for bad arguments or unreadable input (with one line on standard error).
using Command = std::function<int()>;

// Each subcommand declares its arguments and options on its CLI::App and gives its work.
Command decodeCommand(CLI::App& command);
Command planCommand(CLI::App& command);
Command soundsCommand(CLI::App& command);
Command problemsCommand(CLI::App& command);
Command statsCommand(CLI::App& command);
#ifdef ALBRISACTL_WITH_SERVICE
// Over the session bus, with the running alarm service.
Command alarmsCommand(CLI::App& command);
Command permissionCommand(CLI::App& command);
// Checks what an alarm needs to ring, one line each.
Command doctorCommand(CLI::App& command);
#endif

} // namespace albrisa::ctl
