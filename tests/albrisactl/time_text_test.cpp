/*
 * Checks how times and dates given as text are read. Accepted times are paired with the exact
 * seconds since 2001-01-01T00:00Z they stand for, whether written as a number or as an ISO time
 * with an offset. The refused ones are mostly near misses of those forms, and they must come back
 * as an error of limited length. Dates are held to one fixed form, with neither a time nor another
 * separator.
 */
#include "albrisactl/time_text.h"

#include <gtest/gtest.h>

#include <string>

namespace albrisa::ctl {
namespace {

TEST(TimeText, ReadsSecondsOrIsoTimesWithAnOffset) {
    struct Case {
        const char* text;
        double seconds;
    };
    // 2026-01-05T06:45 in Madrid is 789284700.
    for (const Case& c : {
             Case{"789284700", 789284700},
             Case{"-1.5", -1.5},
             Case{"2001-01-01T00:00Z", 0},
             Case{"2026-01-05T06:45+01:00", 789284700},
             Case{"2026-01-05T06:45+0100", 789284700},
             Case{"2026-01-05T05:45Z", 789284700},
             Case{"2026-01-04T23:45-06:00", 789284700},
             Case{"2026-01-05T05:45:30Z", 789284730},
             Case{"2026-01-05T11:15:00.25+05:30", 789284700.25},
             Case{"2026-01-05T05:45:00.250000000000000000000000000000Z", 789284700.25},
         }) {
        SCOPED_TRACE(c.text);
        const auto time = parseTime(c.text);
        // The streamed message is evaluated only when the assertion fails, so error() is not asked
        // of a time that was read.
        ASSERT_TRUE(time) << time.error();
        EXPECT_EQ(time->seconds, c.seconds);
    }
}

// An ISO time without an offset is refused, since it names no single instant. 1e400 is beyond the
// range of a double, and 29 February does not exist in 2026.
TEST(TimeText, RejectsOtherTextsWithAShortMessage) {
    const std::string longFraction = "2026-01-05T06:45:00." + std::string(50'000, '1') + "Z";
    const std::string longNumber(50'000, '1');
    for (const std::string& text : {
             std::string(""),
             std::string("ayer"),
             std::string("nan"),
             std::string("inf"),
             std::string("1e400"),
             std::string("2026-01-05"),
             std::string("2026-01-05T06:45"),
             std::string("2026-01-05 06:45Z"),
             std::string("2026-1-05T06:45Z"),
             std::string("2026-01-05T6:45Z"),
             std::string("2026-01-05T06:45:0Z"),
             std::string("2026-01-05T06:45:00.Z"),
             std::string("2026-01-05T06:45+1:00"),
             std::string("2026-01-05T06:45+01:0"),
             std::string("2026-01-05T06:45 +01:00"),
             std::string("2026-01-05T06:45Zx"),
             std::string("2026-01-05T06:45+99:99"),
             std::string("2026-01-05T06:45+24:00"),
             std::string("2026-01-05T06:45-01:60"),
             std::string("2026-01-05T24:00Z"),
             std::string("2026-01-05T06:60Z"),
             std::string("2026-01-05T06:45:60Z"),
             std::string("2026-02-29T06:45Z"),
             std::string("2026-13-01T06:45Z"),
             longFraction,
             longNumber,
         }) {
        // The two long texts are cut to 60 characters to keep the failure output readable.
        SCOPED_TRACE(text.substr(0, 60));
        const auto time = parseTime(text);
        ASSERT_FALSE(time) << time->seconds;
        // With texts of 50,000 characters in the table, this bound proves that the message does
        // not quote its input in full.
        EXPECT_LT(time.error().size(), 160u) << time.error();
    }
}

TEST(TimeText, ReadsDatesWrittenYearMonthDay) {
    const auto date = parseDate("2026-12-16");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->year, 2026);
    EXPECT_EQ(date->month, 12);
    EXPECT_EQ(date->day, 16);
    // "+026-12-16" has the right length and separators, but a number reader that accepts a sign
    // would take it for the year 26.
    for (const char* text : {"", "2026-12-1", "2026-1-16", "2026-12-16T00:00Z", "20261216",
                             "2026/12/16", " 2026-12-16", "+026-12-16"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseDate(text));
    }
}

} // namespace
} // namespace albrisa::ctl
