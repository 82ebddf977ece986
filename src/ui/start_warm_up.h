#pragma once

#include <thread>

namespace albrisa {

// Reads the font configuration and the calendar's zone and locale data on a thread of its own
// while the main thread builds the window, which then finds both loaded: fontconfig and ICU keep
// them for the whole process. The thread is joined when the result goes out of scope.
std::jthread warmUpFontsAndCalendar();

} // namespace albrisa
