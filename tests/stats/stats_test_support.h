#pragma once

#include "model/alarm_records.h"
#include "model/calendar.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace albrisa {

// Seconds since 2001-01-01 UTC in test messages.
inline void PrintTo(Timestamp t, std::ostream* out) {
    *out << "Timestamp{" << t.seconds << "}";
}

namespace test {

// A local wall time that exists in the calendar's zone.
inline Timestamp at(const Calendar& calendar, int year, int month, int day, int hour = 0,
                    int minute = 0, double second = 0) {
    const auto instant = calendar.makeInstant(year, month, day, hour, minute, second);
    EXPECT_TRUE(instant.has_value());
    return instant.value_or(Timestamp{});
}

// A wake that first rang `ringDelay` seconds after its occurrence (no ring time when absent)
// and was switched off `minutesToOff` minutes after that.
inline WakeRecord wake(Timestamp occurrence, std::optional<double> ringDelay, double minutesToOff,
                       bool isTest = false) {
    const Timestamp ring = occurrence + ringDelay.value_or(0);
    return WakeRecord{
        .occurrence = occurrence,
        .completedAt = ring + minutesToOff * 60,
        .solved = 10,
        .mistakes = 0,
        .isTest = isTest,
        .sound = std::nullopt,
        .ringAt = ringDelay ? std::optional(ring) : std::nullopt,
    };
}

} // namespace test
} // namespace albrisa
