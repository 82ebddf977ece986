#include "ui/start_warm_up.h"

#include "model/calendar.h"
#include "model/timestamp.h"
#include "platform/system_calendar.h"

namespace albrisa {

std::jthread warmUpCalendar() {
    return std::jthread([] {
        // A calendar of its own: the data ICU loads for it is shared, the object is not.
        const Calendar calendar = currentCalendar();
        const Timestamp instant{};
        (void)calendar.format(instant, "EEEEjmm"); // the pattern generator, as the home screen
        (void)calendar.relativeTime(instant, instant);
    });
}

} // namespace albrisa
