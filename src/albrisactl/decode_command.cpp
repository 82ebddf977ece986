#include "command_line.h"

namespace albrisa::ctl {

int decodeCommand(Arguments) { return fail("decode: not available yet"); }

} // namespace albrisa::ctl
