#pragma once

#include "model/alarm_records.h"
#include "model/alarm_settings.h"

#include <optional>
#include <vector>

namespace albrisa {

// Everything Albrisa remembers between launches.
struct AlbrisaState {
    static constexpr std::size_t maxCompletedOccurrences = 60;
    static constexpr std::size_t maxFirstRings = 60;
    static constexpr std::size_t maxTestHistory = 10;
    static constexpr std::size_t maxOtherHistory = 3700;

    AlarmSettings settings;
    Timestamp armedSince = Timestamp::distantPast(); // when the current settings took effect
    std::vector<MainAlarmRecord> mains;              // at most one per weekday
    std::optional<DayOverrideRecord> dayOverrideAlarm;
    std::vector<RetryRecord> retries; // in scheduling order
    std::optional<TestRecord> test;
    std::vector<Timestamp> completedOccurrences; // oldest first
    std::vector<FirstRing> firstRings;
    std::vector<WakeRecord> history; // newest first
    std::optional<Timestamp> settingsUnlockedUntil;

    bool isCompleted(Timestamp occurrence) const;
    void markCompleted(Timestamp occurrence);
    void appendHistory(const WakeRecord& record);
    void setFirstRing(Timestamp occurrence, Timestamp ringAt);
    // A re-ring of the occurrence fires later than now.
    bool hasPendingRetry(Timestamp occurrence, Timestamp now) const;

    friend bool operator==(const AlbrisaState&, const AlbrisaState&) = default;
};

} // namespace albrisa
