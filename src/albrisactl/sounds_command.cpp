#include "command_line.h"

namespace albrisa::ctl {

int soundsCommand(Arguments) { return fail("sounds: not available yet"); }

} // namespace albrisa::ctl
