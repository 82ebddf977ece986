/*
 * Builds a challenge request with a new random id and the set difficulty; an unlock lasts one
 * minute whatever duration the settings hold.
 */
#include "challenge_request.h"

namespace albrisa {

ChallengeRequest ChallengeRequest::make(Purpose purpose, const AlarmSettings& settings) {
    const bool isUnlock = std::holds_alternative<UnlockSettings>(purpose);
    return ChallengeRequest{
        .id = Uuid::random(),
        .purpose = purpose,
        .difficulty = settings.difficulty,
        .duration = isUnlock ? ChallengeDuration::oneMinute : settings.challengeDuration,
    };
}

} // namespace albrisa
