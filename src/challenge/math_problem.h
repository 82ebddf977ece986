#pragma once

#include <cstdint>
#include <string>

namespace albrisa {

// One arithmetic problem as shown to the user.
struct MathProblem {
    std::string prompt; // "7 + 8 = ?", "5, 9, 13, 17, ?"
    std::int64_t answer = 0;

    friend bool operator==(const MathProblem&, const MathProblem&) = default;
};

} // namespace albrisa
