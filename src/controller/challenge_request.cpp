/*
 * Builds challenge requests with the settings copied in, so a later change of difficulty or
 * duration leaves a request already made as it was.
 */
#include "controller/challenge_request.h"

#include "platform/secure_random.h"

namespace albrisa {

ChallengeRequest ChallengeRequest::make(Purpose purpose, const AlarmSettings& settings) {
    const bool isUnlock = std::holds_alternative<UnlockSettings>(purpose);
    return ChallengeRequest{
        .id = randomUuid(),
        .purpose = purpose,
        .difficulty = settings.difficulty,
        .duration = isUnlock ? ChallengeDuration::oneMinute : settings.challengeDuration,
    };
}

} // namespace albrisa
