#pragma once

#include <array>
#include <optional>
#include <string>

namespace albrisa {

// Operand size of the challenge; stored as its raw value.
enum class ChallengeDifficulty : int {
    oneDigit = 1,
    twoDigits = 2,
    threeDigits = 3,
};

inline constexpr std::array<ChallengeDifficulty, 3> allChallengeDifficulties{
    ChallengeDifficulty::oneDigit, ChallengeDifficulty::twoDigits,
    ChallengeDifficulty::threeDigits};

std::optional<ChallengeDifficulty> challengeDifficultyFromRaw(long long raw);
// "1 dígito", "2 dígitos", "3 dígitos".
std::string digitsLabel(ChallengeDifficulty difficulty);

// Seconds of correct answering a challenge requires; the raw value is the seconds.
enum class ChallengeDuration : int {
    fifteenSeconds = 15,
    thirtySeconds = 30,
    oneMinute = 60,
    twoMinutes = 120,
    threeMinutes = 180,
    fourMinutes = 240,
    fiveMinutes = 300,
    sixMinutes = 360,
    sevenMinutes = 420,
    eightMinutes = 480,
    nineMinutes = 540,
    tenMinutes = 600,
};

inline constexpr std::array<ChallengeDuration, 12> allChallengeDurations{
    ChallengeDuration::fifteenSeconds, ChallengeDuration::thirtySeconds,
    ChallengeDuration::oneMinute,      ChallengeDuration::twoMinutes,
    ChallengeDuration::threeMinutes,   ChallengeDuration::fourMinutes,
    ChallengeDuration::fiveMinutes,    ChallengeDuration::sixMinutes,
    ChallengeDuration::sevenMinutes,   ChallengeDuration::eightMinutes,
    ChallengeDuration::nineMinutes,    ChallengeDuration::tenMinutes};

std::optional<ChallengeDuration> challengeDurationFromRaw(long long raw);
inline int seconds(ChallengeDuration duration) {
    return static_cast<int>(duration);
}
// "15 s", "1 min", ...
std::string shortLabel(ChallengeDuration duration);
// "15 segundos", "1 minuto", "2 minutos", ...
std::string longLabel(ChallengeDuration duration);

} // namespace albrisa
