/*
 * Pins the exact texts the statistics show for a minute of the day and for a length in minutes,
 * with most weight on rounding, wrapping past midnight and values that are not finite.
 */
#include "stats/clock_text.h"
#include "stats/duration_text.h"
#include "support/region_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace albrisa {
namespace {

using test::clockMismatch;

TEST(ClockText, RoundsToTheMinuteAndShowsAnyValueAsItsClockTime) {
    const auto madrid = Calendar::fixed("Europe/Madrid", "es_ES");
    struct Case {
        double minute;
        const char* expected;
    };
    // Rounding comes before wrapping into the day. 1439.5 becomes 1440 and wraps to 0:00, while
    // -0.5 becomes -1 and wraps to 1439, which is 23:59; wrapping first would give 0:00 there.
    // Whole days drop out: 1440 * 40 + 61 leaves 61, so 1:01.
    const Case cases[] = {
        {0, "0:00"},
        {1420, "23:40"},
        {420.49, "7:00"},
        {420.5, "7:01"},
        {1439.5, "0:00"},
        {-10, "23:50"},
        {-0.5, "23:59"},
        {1450, "0:10"},
        {-1440 * 3 + 65, "1:05"},
        {1440 * 40 + 61, "1:01"},
        {NAN, ""},
        {INFINITY, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minute);
        EXPECT_EQ(clockText(c.minute, madrid), c.expected);
    }
}

TEST(ClockText, UsesTheCalendarsZoneAndLocale) {
    // Built and written in the same zone, so far-off zones show the same clock time.
    for (const char* zone : {"America/New_York", "Pacific/Kiritimati", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        EXPECT_EQ(clockText(425, Calendar::fixed(zone, "es_ES")), "7:05");
    }
    EXPECT_EQ(clockMismatch(clockText(425, Calendar::fixed("America/Mexico_City", "es_MX")), 7, 5,
                            "es_MX"),
              "");
    const auto us = Calendar::fixed("America/New_York", "es_US");
    // 1385 is 23 * 60 + 5. The calendar's own short time is the reference, so the spacing and the
    // day-half mark are left to the locale; the search below adds that the clock has 12 hours.
    EXPECT_EQ(clockText(1385, us), us.shortTime(*us.makeInstant(2001, 1, 1, 23, 5)));
    EXPECT_NE(clockText(1385, us).find("11:05"), std::string::npos);
}

TEST(DurationText, SecondsUnderTenMinutesWholeMinutesAndHoursAbove) {
    struct Case {
        double minutes;
        const char* expected;
    };
    // The form is chosen after rounding to seconds: 9.99 minutes is 599.4 s and keeps its seconds,
    // 9.995 is 599.7 s, rounds to 600 and loses them. Rounded minutes carry into hours, so 59.5
    // gives 1 h. Negative and NaN lengths read as zero.
    const Case cases[] = {
        {0, "0 min"},         {0.5, "30 s"}, {1, "1 min"},        {2.5, "2 min 30 s"},
        {10.2, "10 min"}, // 612 s
        {75, "1 h 15 min"},   {120, "2 h"},  {-3, "0 min"},       {NAN, "0 min"},
        {0.4 / 60, "0 min"},  // 0.4 s
        {0.5 / 60, "1 s"},    // halves away from zero
        {59.5 / 60, "1 min"}, // 60 s
        {9.99, "9 min 59 s"}, // 599 s
        {9.995, "10 min"},    // 600 s
        {10.5, "11 min"},     // 630 s: 10.5 minutes round up
        {59.4, "59 min"},     {59.5, "1 h"}, {60.5, "1 h 1 min"}, {1500, "25 h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(durationText(c.minutes), c.expected);
    }
}

} // namespace
} // namespace albrisa
