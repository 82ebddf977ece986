#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace albrisa {

// An answer read as a base-10 signed 64-bit integer: an optional single leading "+" or "-",
// then one or more decimal digits and nothing else. Absent for anything else, including a
// value that does not fit.
std::optional<std::int64_t> parseAnswerNumber(std::string_view text);

} // namespace albrisa
