/*
 * Turns stored raw numbers back into challenge enums by searching the lists of allowed values, and
 * builds the Spanish labels shown for them.
 */
#include "model/challenge_settings.h"

namespace albrisa {

std::optional<ChallengeDifficulty> challengeDifficultyFromRaw(long long raw) {
    for (ChallengeDifficulty d : allChallengeDifficulties) {
        // The enumerator is widened instead of narrowing raw, so a huge number cannot wrap around
        // to a listed value.
        if (static_cast<long long>(d) == raw) {
            return d;
        }
    }
    return std::nullopt;
}

std::string digitsLabel(ChallengeDifficulty difficulty) {
    const int digits = static_cast<int>(difficulty);
    return std::to_string(digits) + (digits == 1 ? " dígito" : " dígitos");
}

std::optional<ChallengeDuration> challengeDurationFromRaw(long long raw) {
    for (ChallengeDuration d : allChallengeDurations) {
        if (static_cast<long long>(d) == raw) {
            return d;
        }
    }
    return std::nullopt;
}

std::string shortLabel(ChallengeDuration duration) {
    const int s = seconds(duration);
    // The division drops leftover seconds, so durations from 60 up must be whole minutes: 30 gives
    // "30 s", 120 gives "2 min".
    return s < 60 ? std::to_string(s) + " s" : std::to_string(s / 60) + " min";
}

std::string longLabel(ChallengeDuration duration) {
    const int s = seconds(duration);
    if (s < 60) {
        return std::to_string(s) + " segundos";
    }
    if (s == 60) {
        return "1 minuto";
    }
    return std::to_string(s / 60) + " minutos";
}

} // namespace albrisa
