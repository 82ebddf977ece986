#pragma once

#include "model/albrisa_state.h"
#include "model/calendar.h"

#include <map>
#include <optional>

namespace albrisa {

// When one weekday's main alarm must next ring.
struct MainAlarmPlan {
    Weekday weekday = 1;
    AlarmTime time;
    Timestamp fireDate;
    std::optional<Timestamp> skipped; // the nearer occurrence of the weekday that will not ring

    friend bool operator==(const MainAlarmPlan&, const MainAlarmPlan&) = default;
};

// The wake in progress now.
struct ActiveSession {
    Timestamp occurrence;
    bool isTest = false;

    friend bool operator==(const ActiveSession&, const ActiveSession&) = default;
};

namespace plan {
inline constexpr double sessionLead = 20;         // seconds a wake is active before its time
inline constexpr double mainSearchLead = 21;      // seconds: backward search start past now
inline constexpr double testSessionLength = 600;  // seconds a test wake stays active
inline constexpr double wakeSessionLength = 3900; // seconds any other wake stays active
inline constexpr double dismissalWindow = 10800;  // seconds before the alarm it may be dismissed
} // namespace plan

// Weekly alarms that must exist now: one per chosen weekday, skipping a completed occurrence
// or the day the one-off change replaces.
std::map<Weekday, MainAlarmPlan> plans(const AlbrisaState& state, Timestamp now,
                                       const Calendar& calendar);
// The override instant that will still ring.
std::optional<Timestamp> activeOverride(const AlbrisaState& state, Timestamp now);
// The earliest instant a main or override alarm will ring.
std::optional<Timestamp> nextFireDate(const AlbrisaState& state, Timestamp now,
                                      const Calendar& calendar);
// The earliest upcoming occurrence that was dismissed in advance.
std::optional<Timestamp> nextDismissedOccurrence(const AlbrisaState& state, Timestamp now,
                                                 const Calendar& calendar);
// The latest instant of the weekly pattern before `before`.
std::optional<Timestamp> latestOccurrence(const std::map<Weekday, AlarmTime>& times,
                                          Timestamp before, const Calendar& calendar);
std::optional<ActiveSession> activeSession(const AlbrisaState& state, Timestamp now,
                                           const Calendar& calendar);
bool isSessionActive(const ActiveSession& candidate, const AlbrisaState& state, Timestamp now);
// The occurrence that may be dismissed in advance now.
std::optional<Timestamp> dismissableOccurrence(const AlbrisaState& state, Timestamp now,
                                               const Calendar& calendar);

} // namespace albrisa
