#pragma once

#include <QString>

#include <optional>

namespace albrisa::test {

// The answer to a problem as the challenge words it ("7 × 8 − 5 = ?", "5, 9, 13, 17, ?"), as a
// user works it out from the screen; absent when the words are not a problem.
std::optional<long long> answerTo(const QString& prompt);

} // namespace albrisa::test
