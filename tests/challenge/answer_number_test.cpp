/*
 * Runs a table of texts through parseAnswerNumber and compares each result with a 64-bit value or
 * nullopt. The whole text must be one optional sign and then ASCII digits, so spaces, fractions,
 * exponents and a second sign are refused.
 */
#include "challenge/answer_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace albrisa {
namespace {

TEST(AnswerNumber, ReadsOptionalSignThenDigitsThatFit) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    // Both limits are tested with their nearest neighbour outside. The negative side reaches one
    // further: 9223372036854775808 is refused, yet the same digits after a minus sign are
    // accepted.
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    for (const Case& c : {
             Case{"7", 7},
             Case{"007", 7},
             Case{"+7", 7},
             Case{"-7", -7},
             Case{"-0", 0},
             Case{"0", 0},
             Case{"2241", 2241},
             Case{"9223372036854775807", max},
             Case{"-9223372036854775808", min},
             Case{"000000000000000000007", 7}, // long, but the value fits
             Case{"", std::nullopt},
             Case{"+", std::nullopt},
             Case{"-", std::nullopt},
             Case{"7a", std::nullopt},
             Case{"a7", std::nullopt},
             Case{"+-7", std::nullopt},
             Case{"--7", std::nullopt},
             Case{" 7", std::nullopt},
             Case{"7 ", std::nullopt},
             Case{"7.0", std::nullopt},
             Case{"1e3", std::nullopt},
             Case{"0x10", std::nullopt},
             Case{"\u0663", std::nullopt}, // Arabic-Indic three
             Case{"9223372036854775808", std::nullopt},
             Case{"-9223372036854775809", std::nullopt},
             Case{"12345678901234567890", std::nullopt},
         }) {
        // The quotes in the failure message make empty texts and stray spaces visible.
        EXPECT_EQ(parseAnswerNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

} // namespace
} // namespace albrisa
