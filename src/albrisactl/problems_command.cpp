#include "command_line.h"

namespace albrisa::ctl {

int problemsCommand(Arguments) { return fail("problems: not available yet"); }

} // namespace albrisa::ctl
