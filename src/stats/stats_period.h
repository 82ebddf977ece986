#pragma once

#include "model/calendar.h"
#include "model/timestamp.h"

#include <array>
#include <optional>
#include <string_view>

namespace albrisa {

// The time window of the statistics; stored as its raw text.
enum class StatsPeriod : int {
    always = 0,
    year = 1,
    month = 2,
    week = 3,
};

inline constexpr std::array<StatsPeriod, 4> allStatsPeriods{StatsPeriod::always, StatsPeriod::year,
                                                            StatsPeriod::month, StatsPeriod::week};

// "always", "year", "month", "week".
constexpr std::string_view rawText(StatsPeriod period) {
    switch (period) {
    case StatsPeriod::always:
        return "always";
    case StatsPeriod::year:
        return "year";
    case StatsPeriod::month:
        return "month";
    case StatsPeriod::week:
        return "week";
    }
    return {};
}

constexpr std::optional<StatsPeriod> statsPeriodFromRaw(std::string_view raw) {
    for (StatsPeriod period : allStatsPeriods) {
        if (rawText(period) == raw) {
            return period;
        }
    }
    return std::nullopt;
}

// First instant of the window ending at `now`: one calendar year, one calendar month or seven
// calendar days back; absent for `always`.
std::optional<Timestamp> startDate(StatsPeriod period, Timestamp now, const Calendar& calendar);

} // namespace albrisa
