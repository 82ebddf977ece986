#include "ui/start_warm_up.h"

#include "model/calendar.h"
#include "model/timestamp.h"
#include "platform/system_calendar.h"

#include <fontconfig/fontconfig.h>

namespace albrisa {

std::jthread warmUpFontsAndCalendar() {
    return std::jthread([] {
        // Qt calls FcInit() again when it lists the fonts, and finds the configuration loaded.
        FcInit();
        // A calendar of its own: the data ICU loads for it is shared, the object is not.
        const Calendar calendar = currentCalendar();
        const Timestamp instant{};
        (void)calendar.format(instant, "EEEEjmm"); // the pattern generator, as the home screen
        (void)calendar.relativeTime(instant, instant);
    });
}

} // namespace albrisa
