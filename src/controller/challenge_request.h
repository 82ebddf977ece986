#pragma once

#include "model/alarm_settings.h"
#include "model/challenge_settings.h"
#include "model/timestamp.h"
#include "model/uuid.h"

#include <variant>

namespace albrisa {

// One request to run a challenge; the root screen shows a new challenge when `id` changes.
struct ChallengeRequest {
    // Switch off a ringing alarm.
    struct Wake {
        Timestamp occurrence;
        bool isTest = false;
        friend bool operator==(const Wake&, const Wake&) = default;
    };
    // Switch off an upcoming alarm before it rings.
    struct DismissInAdvance {
        Timestamp occurrence;
        friend bool operator==(const DismissInAdvance&, const DismissInAdvance&) = default;
    };
    // Open the settings lock for a while.
    struct UnlockSettings {
        friend bool operator==(const UnlockSettings&, const UnlockSettings&) = default;
    };
    using Purpose = std::variant<Wake, DismissInAdvance, UnlockSettings>;

    Uuid id;
    Purpose purpose;
    ChallengeDifficulty difficulty = ChallengeDifficulty::twoDigits;
    ChallengeDuration duration = ChallengeDuration::oneMinute;

    // A fresh request: new identifier, the settings' difficulty, and one minute for an unlock
    // or the settings' duration otherwise.
    static ChallengeRequest make(Purpose purpose, const AlarmSettings& settings);

    friend bool operator==(const ChallengeRequest&, const ChallengeRequest&) = default;
};

} // namespace albrisa
