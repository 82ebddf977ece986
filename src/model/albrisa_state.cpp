/*
 * Queries and updates the lists of the saved state, matching instants with isSameOccurrence and
 * keeping the completed, first-ring and history lists within fixed limits.
 */
#include "model/albrisa_state.h"

#include <algorithm>

namespace albrisa {

namespace {

// Expects the oldest entries at the front. The size test also keeps the unsigned subtraction from
// wrapping.
template <typename T> void dropOldestBeyond(std::vector<T>& list, std::size_t limit) {
    if (list.size() > limit) {
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - limit));
    }
}

} // namespace

bool AlbrisaState::isCompleted(Timestamp occurrence) const {
    return std::ranges::any_of(completedOccurrences,
                               [&](Timestamp t) { return isSameOccurrence(t, occurrence); });
}

void AlbrisaState::markCompleted(Timestamp occurrence) {
    if (isCompleted(occurrence)) {
        return;
    }
    // The first ring is dropped with completion, so a caller that wants its ringAt must read it
    // before this call.
    std::erase_if(firstRings, [&](const FirstRing& ring) {
        return isSameOccurrence(ring.occurrence, occurrence);
    });
    completedOccurrences.push_back(occurrence);
    dropOldestBeyond(completedOccurrences, maxCompletedOccurrences);
}

void AlbrisaState::appendHistory(const WakeRecord& record) {
    std::vector<WakeRecord> rebuilt;
    rebuilt.reserve(std::min(history.size() + 1, maxTestHistory + maxOtherHistory));
    std::size_t tests = 0;
    std::size_t others = 0;
    // Tests and other wakes have separate quotas, so an eleventh test pushes out the oldest test
    // and no other wake. The new record goes in first to keep the list newest first.
    auto keep = [&](const WakeRecord& entry) {
        std::size_t& kept = entry.isTest ? tests : others;
        if (kept < (entry.isTest ? maxTestHistory : maxOtherHistory)) {
            ++kept;
            rebuilt.push_back(entry);
        }
    };
    keep(record);
    for (const WakeRecord& entry : history) {
        keep(entry);
    }
    history = std::move(rebuilt);
}

void AlbrisaState::setFirstRing(Timestamp occurrence, Timestamp ringAt) {
    const auto it = std::ranges::find_if(firstRings, [&](const FirstRing& ring) {
        return isSameOccurrence(ring.occurrence, occurrence);
    });
    if (it != firstRings.end()) {
        // Overwrites even with a later instant, so the caller decides which ring counts as the
        // first.
        it->ringAt = ringAt;
        return;
    }
    firstRings.push_back(FirstRing{occurrence, ringAt});
    dropOldestBeyond(firstRings, maxFirstRings);
}

bool AlbrisaState::hasPendingRetry(Timestamp occurrence, Timestamp now) const {
    return std::ranges::any_of(retries, [&](const RetryRecord& retry) {
        return isSameOccurrence(retry.occurrence, occurrence) && retry.fireDate > now;
    });
}

} // namespace albrisa
