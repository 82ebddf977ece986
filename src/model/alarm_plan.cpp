/*
 * Works out from the saved state when alarms ring, which wake is in progress and which alarm may
 * be turned off in advance; it changes nothing in that state. plans gives a ring time per chosen
 * weekday, nextFireDate takes the earliest of those and a pending override, and
 * dismissableOccurrence offers that instant once activeSession has found no wake. activeSession
 * gathers candidate occurrences, mostly by searching backwards, and lets isSessionActive judge
 * them against the clock.
 */
#include "model/alarm_plan.h"

#include <algorithm>
#include <vector>

namespace albrisa {

namespace {

// An empty optional compares less than one with a value, so std::min on the optionals themselves
// would pick the empty one.
std::optional<Timestamp> earliest(std::optional<Timestamp> a, std::optional<Timestamp> b) {
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return std::min(*a, *b);
}

} // namespace

std::map<Weekday, MainAlarmPlan> plans(const AlbrisaState& state, Timestamp now,
                                       const Calendar& calendar) {
    std::map<Weekday, MainAlarmPlan> result;
    const AlarmSettings& settings = state.settings;
    if (!settings.isEnabled) {
        return result;
    }
    // The local day whose main alarm the override replaces.
    const bool hasOverride = settings.dayOverride.has_value();
    // An override already past still counts: with a main alarm at 07:00 and an override at 06:00,
    // the 07:00 ring is skipped at 06:30 too.
    const long long overrideDay = hasOverride ? calendar.localDayNumber(*settings.dayOverride) : 0;
    for (const auto& [weekday, time] : settings.weekdayTimes()) {
        const auto first = calendar.nextMatch(now, weekday, time.hour, time.minute);
        if (!first) {
            continue;
        }
        const bool skipped = state.isCompleted(*first) ||
                             (hasOverride && calendar.localDayNumber(*first) == overrideDay);
        if (!skipped) {
            result.emplace(weekday, MainAlarmPlan{weekday, time, *first, std::nullopt});
            continue;
        }
        // nextMatch returns a strictly later instant, so searching from the skipped one moves on a
        // week.
        if (const auto second = calendar.nextMatch(*first, weekday, time.hour, time.minute)) {
            result.emplace(weekday, MainAlarmPlan{weekday, time, *second, *first});
        }
    }
    return result;
}

std::optional<Timestamp> activeOverride(const AlbrisaState& state, Timestamp now) {
    const auto& override = state.settings.dayOverride;
    if (state.settings.isEnabled && override && *override > now && !state.isCompleted(*override)) {
        return override;
    }
    return std::nullopt;
}

std::optional<Timestamp> nextFireDate(const AlbrisaState& state, Timestamp now,
                                      const Calendar& calendar) {
    std::optional<Timestamp> next = activeOverride(state, now);
    for (const auto& [weekday, plan] : plans(state, now, calendar)) {
        next = earliest(next, plan.fireDate);
    }
    return next;
}

std::optional<Timestamp> nextDismissedOccurrence(const AlbrisaState& state, Timestamp now,
                                                 const Calendar& calendar) {
    std::optional<Timestamp> next;
    for (const auto& [weekday, plan] : plans(state, now, calendar)) {
        // A weekday is also skipped on the override's day, which is no dismissal, so the completed
        // list decides.
        if (plan.skipped && state.isCompleted(*plan.skipped)) {
            next = earliest(next, plan.skipped);
        }
    }
    const auto& override = state.settings.dayOverride;
    if (state.settings.isEnabled && override && *override > now && state.isCompleted(*override)) {
        next = earliest(next, override);
    }
    return next;
}

std::optional<Timestamp> latestOccurrence(const std::map<Weekday, AlarmTime>& times,
                                          Timestamp before, const Calendar& calendar) {
    std::optional<Timestamp> latest;
    for (const auto& [weekday, time] : times) {
        const auto found = calendar.previousMatch(before, weekday, time.hour, time.minute);
        if (found && (!latest || *found > *latest)) {
            latest = found;
        }
    }
    return latest;
}

std::optional<ActiveSession> activeSession(const AlbrisaState& state, Timestamp now,
                                           const Calendar& calendar) {
    const AlarmSettings& settings = state.settings;
    std::vector<ActiveSession> candidates;
    if (state.test) {
        candidates.push_back(ActiveSession{state.test->occurrence, true});
    }
    if (settings.isEnabled) {
        // previousMatch excludes its bound, while isSessionActive accepts a wake exactly 20
        // seconds ahead; the 21-second lead lets the search find it.
        const auto main =
            latestOccurrence(settings.weekdayTimes(), now + plan::mainSearchLead, calendar);
        // An occurrence older than armedSince predates the current settings and opens no session
        // here. On the override's day the override stands in for the main alarm.
        if (main && *main >= state.armedSince &&
            (!settings.dayOverride || !calendar.isSameDay(*settings.dayOverride, *main))) {
            candidates.push_back(ActiveSession{*main, false});
        }
        if (settings.dayOverride && *settings.dayOverride >= state.armedSince) {
            candidates.push_back(ActiveSession{*settings.dayOverride, false});
        }
    }
    // A pending re-ring keeps its wake a candidate after the alarm was disabled or moved. The test
    // was added first, so its re-ring matches it and isTest stays true.
    for (const RetryRecord& retry : state.retries) {
        if (retry.fireDate <= now) {
            continue;
        }
        const bool known = std::ranges::any_of(candidates, [&](const ActiveSession& c) {
            return isSameOccurrence(c.occurrence, retry.occurrence);
        });
        if (!known) {
            candidates.push_back(ActiveSession{retry.occurrence, false});
        }
    }

    std::optional<ActiveSession> best;
    for (const ActiveSession& candidate : candidates) {
        // The latest wake wins; on equal instants the strict comparison keeps the earlier
        // candidate, so a test beats a main alarm.
        if (isSessionActive(candidate, state, now) &&
            (!best || candidate.occurrence > best->occurrence)) {
            best = candidate;
        }
    }
    return best;
}

bool isSessionActive(const ActiveSession& candidate, const AlbrisaState& state, Timestamp now) {
    if (candidate.occurrence > now + plan::sessionLead) {
        return false;
    }
    if (state.isCompleted(candidate.occurrence)) {
        return false;
    }
    const double length = candidate.isTest ? plan::testSessionLength : plan::wakeSessionLength;
    // A 07:00 wake stays active from 06:59:40 through 08:05:00 (3900 seconds). A re-ring still to
    // come extends that, while completion has already ended it above.
    return now - candidate.occurrence <= length || state.hasPendingRetry(candidate.occurrence, now);
}

std::optional<Timestamp> dismissableOccurrence(const AlbrisaState& state, Timestamp now,
                                               const Calendar& calendar) {
    if (activeSession(state, now, calendar)) {
        return std::nullopt;
    }
    const auto next = nextFireDate(state, now, calendar);
    // For a 07:00 alarm this holds from 04:00:00 until just before 06:59:40, when the session lead
    // begins.
    if (next && *next - now > plan::sessionLead && *next - now <= plan::dismissalWindow) {
        return next;
    }
    return std::nullopt;
}

} // namespace albrisa
