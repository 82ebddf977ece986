#pragma once

#include <thread>

namespace albrisa {

// Reads the calendar's zone and locale data on a thread of its own while the main thread builds
// the window, which then finds them loaded: ICU keeps them for the whole process. Fonts are left
// to Qt: fontconfig loaded on two threads at once leaks the copy it drops. The thread is joined
// when the result goes out of scope.
std::jthread warmUpCalendar();

} // namespace albrisa
