/*
 * Finds where a statistics window begins by stepping back from `now` with calendar arithmetic
 * rather than a fixed number of seconds.
 */
#include "stats/stats_period.h"

namespace albrisa {

std::optional<Timestamp> startDate(StatsPeriod period, Timestamp now, const Calendar& calendar) {
    switch (period) {
    case StatsPeriod::always:
        // No lower limit; samples() puts the distant past in its place.
        return std::nullopt;
    case StatsPeriod::year:
        return calendar.addingYears(now, -1);
    case StatsPeriod::month:
        return calendar.addingMonths(now, -1);
    case StatsPeriod::week:
        return calendar.addingDays(now, -7);
    }
    return std::nullopt;
}

} // namespace albrisa
