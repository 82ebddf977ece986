#include "command_line.h"

namespace albrisa::ctl {

int statsCommand(Arguments) { return fail("stats: not available yet"); }

} // namespace albrisa::ctl
