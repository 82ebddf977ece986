/*
 * Asks the alarm plan what rings next, what is ringing and what can still be dismissed, with the
 * moment passed in as an argument and a calendar fixed to one zone. The fixture builds a state
 * armed for 07:00 on chosen weekdays. The tests then add an override, completed occurrences,
 * retries or a test record and hand the state to the functions under test. Some tests query one
 * state at several moments, or again after markCompleted, because completing an occurrence moves
 * both the session and the next fire date.
 */
#include "model/alarm_plan.h"

#include <gtest/gtest.h>

namespace albrisa {
namespace {

// Weekday numbers start at 1 for Sunday, the same numbering the calendar takes in its weekly
// searches.
constexpr Weekday sunday = 1;
constexpr Weekday monday = 2;
constexpr Weekday tuesday = 3;

// 2026-03-02 is a Monday; Madrid is on winter time until 2026-03-29.
class AlarmPlan : public testing::Test {
protected:
    const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");

    // The result is dereferenced at once, so the date and time must exist. A wall time skipped by
    // a clock change is accepted and gives the first instant after the gap.
    Timestamp at(int month, int day, int hour, int minute, double second = 0) const {
        return *madrid.makeInstant(2026, month, day, hour, minute, second);
    }
    // Monday 2026-03-02 at the given wall time.
    Timestamp onMonday(int hour, int minute, double second = 0) const {
        return at(3, 2, hour, minute, second);
    }

    // Switched on, 07:00 on the given days.
    static AlbrisaState armed(std::set<Weekday> weekdays) {
        // 07:00 is not set here but comes from the defaults of the settings. The default
        // armedSince lies in the distant past, so no occurrence falls before the arming unless a
        // test sets it.
        AlbrisaState state;
        state.settings.isEnabled = true;
        state.settings.weekdays = std::move(weekdays);
        return state;
    }
};

TEST_F(AlarmPlan, SwitchedOffPlansNothingButTestAndRetriesStillMakeASession) {
    AlbrisaState state = armed({monday, tuesday});
    state.settings.isEnabled = false;
    state.settings.dayOverride = onMonday(9, 0);
    const Timestamp now = onMonday(6, 0);

    EXPECT_TRUE(plans(state, now, madrid).empty());
    EXPECT_FALSE(activeOverride(state, now));
    EXPECT_FALSE(nextFireDate(state, now, madrid));
    EXPECT_FALSE(nextDismissedOccurrence(state, now, madrid));
    EXPECT_FALSE(dismissableOccurrence(state, now, madrid));
    // 07:05 lies inside the wake of Monday 07:00, so with the switch on this would be a session.
    EXPECT_FALSE(activeSession(state, onMonday(7, 5), madrid));

    // The retry fires at 07:10, still ahead of 07:05. The session names the occurrence it belongs
    // to, 07:00, and not the time of the retry.
    state.retries = {RetryRecord{Uuid{}, onMonday(7, 0), onMonday(7, 10)}};
    EXPECT_EQ(activeSession(state, onMonday(7, 5), madrid), (ActiveSession{onMonday(7, 0), false}));

    // Cleared first so that the test record is the only possible source of a session.
    state.retries.clear();
    state.test = TestRecord{Uuid{}, onMonday(7, 1), std::nullopt};
    EXPECT_EQ(activeSession(state, onMonday(7, 5), madrid), (ActiveSession{onMonday(7, 1), true}));
}

TEST_F(AlarmPlan, NextFireDateNeedsAWeekdayOrAnOverride) {
    AlbrisaState state = armed({});
    const Timestamp now = onMonday(6, 0);
    EXPECT_TRUE(plans(state, now, madrid).empty());
    EXPECT_FALSE(nextFireDate(state, now, madrid));

    // An override rings whatever the chosen days.
    state.settings.dayOverride = at(3, 4, 9, 15);
    EXPECT_EQ(nextFireDate(state, now, madrid), at(3, 4, 9, 15));
    EXPECT_EQ(activeOverride(state, now), at(3, 4, 9, 15));
}

TEST_F(AlarmPlan, CompletedOccurrenceMovesItsDayToTheWeekAfter) {
    struct Case {
        const char* name;
        std::vector<Timestamp> completed;
        MainAlarmPlan expected;
        std::optional<Timestamp> dismissed;
    };
    const MainAlarmPlan today{monday, {7, 0}, onMonday(7, 0), std::nullopt};
    const MainAlarmPlan nextWeek{monday, {7, 0}, at(3, 9, 7, 0), onMonday(7, 0)};
    for (const Case& c : {
             // An occurrence counts as completed when it lies less than one second away:
             // 07:00:00.9 matches 07:00, 07:00:01 does not. A match moves the plan seven days on,
             // to 9 March, and leaves the skipped instant in its last member. With 9 March
             // completed too, the plan still says 9 March and not 16 March.
             Case{"nothing completed", {}, today, std::nullopt},
             Case{"dismissed in advance", {onMonday(7, 0)}, nextWeek, onMonday(7, 0)},
             Case{"completed within a second", {onMonday(7, 0, 0.9)}, nextWeek, onMonday(7, 0)},
             Case{"completed a second off", {onMonday(7, 0, 1)}, today, std::nullopt},
             // Only the nearer occurrence is ever skipped.
             Case{"next week completed too",
                  {onMonday(7, 0), at(3, 9, 7, 0)},
                  nextWeek,
                  onMonday(7, 0)},
         }) {
        SCOPED_TRACE(c.name);
        AlbrisaState state = armed({monday});
        state.completedOccurrences = c.completed;
        const Timestamp now = onMonday(6, 0);

        // Comparing the whole map also shows that no other weekday is planned.
        EXPECT_EQ(plans(state, now, madrid),
                  (std::map<Weekday, MainAlarmPlan>{{monday, c.expected}}));
        EXPECT_EQ(nextFireDate(state, now, madrid), c.expected.fireDate);
        EXPECT_EQ(nextDismissedOccurrence(state, now, madrid), c.dismissed);
    }
}

TEST_F(AlarmPlan, OverrideReplacesTheMainAlarmOfItsDay) {
    AlbrisaState state = armed({monday, tuesday});
    state.settings.dayOverride = onMonday(6, 30);
    const Timestamp now = onMonday(6, 0);

    const auto found = plans(state, now, madrid);
    // The override at 06:30 takes the place of that day's 07:00, so Monday moves on a week and
    // notes the skipped instant. Tuesday is untouched.
    EXPECT_EQ(found.at(monday), (MainAlarmPlan{monday, {7, 0}, at(3, 9, 7, 0), onMonday(7, 0)}));
    EXPECT_EQ(found.at(tuesday), (MainAlarmPlan{tuesday, {7, 0}, at(3, 3, 7, 0), std::nullopt}));
    EXPECT_EQ(activeOverride(state, now), onMonday(6, 30));
    EXPECT_EQ(nextFireDate(state, now, madrid), onMonday(6, 30));
    // The 07:00 skip comes from the override, not from a dismissal.
    EXPECT_FALSE(nextDismissedOccurrence(state, now, madrid));
    EXPECT_EQ(dismissableOccurrence(state, now, madrid), onMonday(6, 30));

    // Dismissing the override in advance.
    state.markCompleted(onMonday(6, 30));
    EXPECT_FALSE(activeOverride(state, now));
    EXPECT_EQ(nextDismissedOccurrence(state, now, madrid), onMonday(6, 30));
    // The dismissed override is still stored and goes on holding back Monday's 07:00. The next
    // ring is therefore Tuesday, not the main alarm half an hour later.
    EXPECT_EQ(nextFireDate(state, now, madrid), at(3, 3, 7, 0));
    EXPECT_EQ(plans(state, now, madrid).at(monday).fireDate, at(3, 9, 7, 0));
}

TEST_F(AlarmPlan, OverrideSuppressesOnlyItsOwnCalendarDayEvenAfterItPassed) {
    struct Case {
        const char* name;
        Timestamp override;
        Timestamp now;
        Timestamp mondayFire;
        std::optional<Timestamp> active;
    };
    // Suppression goes by local calendar day, not by distance. An override at 23:55 on Sunday is
    // about seven hours before Monday 07:00 and leaves it alone, while one at 06:30 on Monday
    // still suppresses it at 06:45, when the override itself is no longer active.
    for (const Case& c : {
             Case{"later on the same day", onMonday(9, 0), onMonday(6, 0), at(3, 9, 7, 0),
                  onMonday(9, 0)},
             Case{"passed, still stored", onMonday(6, 30), onMonday(6, 45), at(3, 9, 7, 0),
                  std::nullopt},
             Case{"just after midnight of the next day", at(3, 3, 0, 5), onMonday(6, 0),
                  onMonday(7, 0), at(3, 3, 0, 5)},
             Case{"just before midnight of the day before", at(3, 1, 23, 55), at(3, 1, 22, 0),
                  onMonday(7, 0), at(3, 1, 23, 55)},
         }) {
        SCOPED_TRACE(c.name);
        AlbrisaState state = armed({monday});
        state.settings.dayOverride = c.override;
        // at() throws if Monday is missing from the map, so this also requires a plan for the day.
        EXPECT_EQ(plans(state, c.now, madrid).at(monday).fireDate, c.mondayFire);
        EXPECT_EQ(activeOverride(state, c.now), c.active);
    }
}

TEST_F(AlarmPlan, SessionAndDismissalAroundAMainAlarm) {
    struct Case {
        const char* name;
        Timestamp now;
        std::optional<Timestamp> retryFire; // a retry of Monday 07:00
        std::optional<Timestamp> session;
        std::optional<Timestamp> dismissable;
    };
    const Timestamp seven = onMonday(7, 0);
    // An occurrence can be dismissed from exactly 3 hours ahead, and becomes the session 20
    // seconds ahead, when dismissal ends. The session lasts up to and including 3900 s, which for
    // 07:00 is 08:05:00. A retry extends it only while it fires strictly after now: at 08:05:01
    // one due at 08:10 keeps the session, one due at 08:05:01 does not.
    for (const Case& c : {
             Case{"3 h 1 s ahead", onMonday(3, 59, 59), {}, {}, {}},
             Case{"exactly 3 h ahead", onMonday(4, 0), {}, {}, seven},
             Case{"20.5 s ahead", onMonday(6, 59, 39.5), {}, {}, seven},
             Case{"20 s ahead", onMonday(6, 59, 40), {}, seven, {}},
             Case{"ringing", onMonday(7, 0), {}, seven, {}},
             Case{"3900 s after", onMonday(8, 5, 0), {}, seven, {}},
             Case{"3901 s after", onMonday(8, 5, 1), {}, {}, {}},
             Case{"3901 s after with a retry still to ring",
                  onMonday(8, 5, 1),
                  onMonday(8, 10),
                  seven,
                  {}},
             Case{"3901 s after with a retry ringing now",
                  onMonday(8, 5, 1),
                  onMonday(8, 5, 1),
                  {},
                  {}},
             Case{"next day, retry still to ring", at(3, 3, 6, 0), at(3, 3, 6, 30), seven, {}},
         }) {
        SCOPED_TRACE(c.name);
        AlbrisaState state = armed({monday});
        if (c.retryFire) {
            state.retries = {RetryRecord{Uuid{}, seven, *c.retryFire}};
        }
        const auto session = activeSession(state, c.now, madrid);
        EXPECT_EQ(session ? std::optional(session->occurrence) : std::nullopt, c.session);
        // Holds as well when there is no session at all.
        EXPECT_FALSE(session && session->isTest);
        EXPECT_EQ(dismissableOccurrence(state, c.now, madrid), c.dismissable);
    }
}

TEST_F(AlarmPlan, CompletedOccurrenceIsNoSessionEvenWithRetriesLeft) {
    AlbrisaState state = armed({monday});
    state.retries = {RetryRecord{Uuid{}, onMonday(7, 0), onMonday(7, 30)}};
    // Half a second off still completes 07:00. At 07:10 both the main wake and the pending retry
    // would otherwise give a session, so completion has to beat both.
    state.markCompleted(onMonday(7, 0, 0.5));
    EXPECT_FALSE(activeSession(state, onMonday(7, 10), madrid));
}

TEST_F(AlarmPlan, OccurrencesBeforeTheSettingsTookEffectAreNoSessionWithoutARetry) {
    struct Case {
        const char* name;
        std::optional<Timestamp> override;
        Timestamp armedSince;
        std::optional<Timestamp> retryOf;
        std::optional<Timestamp> session;
    };
    const Timestamp seven = onMonday(7, 0);
    // An occurrence at armedSince counts, one before it needs a pending retry. In the case of the
    // override armed at 06:31, Monday 07:00 lies after the arming and within its wake at 07:10, so
    // the absent session also shows that the override keeps the main alarm out.
    for (const Case& c : {
             Case{"main armed after it", {}, onMonday(7, 0, 30), {}, {}},
             Case{"main armed at it", {}, seven, {}, seven},
             Case{"main armed after it, retry pending", {}, onMonday(7, 0, 30), seven, seven},
             Case{"override armed after it", onMonday(6, 30), onMonday(6, 31), {}, {}},
             Case{"override armed at it", onMonday(6, 30), onMonday(6, 30), {}, onMonday(6, 30)},
             Case{"override armed after it, retry pending", onMonday(6, 30), onMonday(6, 31),
                  onMonday(6, 30), onMonday(6, 30)},
         }) {
        SCOPED_TRACE(c.name);
        AlbrisaState state = armed({monday});
        state.settings.dayOverride = c.override;
        state.armedSince = c.armedSince;
        if (c.retryOf) {
            state.retries = {RetryRecord{Uuid{}, *c.retryOf, onMonday(7, 20)}};
        }
        const auto session = activeSession(state, onMonday(7, 10), madrid);
        EXPECT_EQ(session ? std::optional(session->occurrence) : std::nullopt, c.session);
    }
}

TEST_F(AlarmPlan, TheLaterOccurrenceIsTheSession) {
    struct Case {
        const char* name;
        Timestamp test;
        Timestamp now;
        std::optional<ActiveSession> expected;
    };
    // Each candidate must still be within its own wake before the later one wins. At 07:12:01 the
    // test of 07:02 is 601 s old and drops out, which leaves the main alarm of 07:00, 721 s old.
    for (const Case& c : {
             Case{"test after main", onMonday(7, 2), onMonday(7, 5),
                  ActiveSession{onMonday(7, 2), true}},
             Case{"test before main", onMonday(6, 58), onMonday(7, 5),
                  ActiveSession{onMonday(7, 0), false}},
             Case{"same instant: test listed first", onMonday(7, 0), onMonday(7, 5),
                  ActiveSession{onMonday(7, 0), true}},
             // A test wake lasts 600 s; the main one 3900 s.
             Case{"test later but 601 s ago", onMonday(7, 2), onMonday(7, 12, 1),
                  ActiveSession{onMonday(7, 0), false}},
             Case{"test alone, 600 s ago", onMonday(5, 0), onMonday(5, 10),
                  ActiveSession{onMonday(5, 0), true}},
             Case{"test alone, 601 s ago", onMonday(5, 0), onMonday(5, 10, 1), std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        AlbrisaState state = armed({monday});
        state.test = TestRecord{Uuid{}, c.test, std::nullopt};
        EXPECT_EQ(activeSession(state, c.now, madrid), c.expected);
    }
}

TEST_F(AlarmPlan, RetriesOfTheSameOccurrenceAddOneCandidate) {
    AlbrisaState state = armed({});
    // Two retries of 05:00 (one of them half a second off) and one of 06:00, all pending.
    state.retries = {RetryRecord{Uuid{}, onMonday(5, 0), onMonday(7, 30)},
                     RetryRecord{Uuid{}, onMonday(5, 0, 0.5), onMonday(7, 40)},
                     RetryRecord{Uuid{}, onMonday(6, 0), onMonday(7, 35)},
                     RetryRecord{Uuid{}, onMonday(6, 30), onMonday(7, 0)}}; // already rung
    // 06:30 is the latest occurrence, but its retry rang at 07:00 and no weekday is chosen that
    // could keep it alive. Among the pending ones 06:00 is later than 05:00. It is 4800 s old, so
    // only its retry carries it.
    EXPECT_EQ(activeSession(state, onMonday(7, 20), madrid),
              (ActiveSession{onMonday(6, 0), false}));
}

TEST_F(AlarmPlan, DaylightSavingChangesResolveLikeTheCalendar) {
    AlbrisaState state = armed({sunday});
    state.settings.hour = 2;
    state.settings.minute = 30;
    const Timestamp springForward = at(3, 29, 3, 0);            // 02:30 does not exist
    const Timestamp fallBack = Timestamp::fromUnix(1792888200); // first 02:30, 00:30 UTC
    // Checked with ASSERT because the lines below build on this instant: the calendar must choose
    // the first of the two 02:30s.
    ASSERT_EQ(fallBack, at(10, 25, 2, 30));

    EXPECT_EQ(plans(state, at(3, 28, 12, 0), madrid).at(sunday).fireDate, springForward);
    // The query after this one comes 1800 s after the first 02:30, when the clocks have just gone
    // back to 02:00 and the second 02:30 is still ahead. The plan nevertheless goes to the next
    // Sunday.
    EXPECT_EQ(plans(state, at(10, 24, 12, 0), madrid).at(sunday).fireDate, fallBack);
    // The second 02:30 is not another occurrence.
    EXPECT_EQ(plans(state, fallBack + 1800, madrid).at(sunday).fireDate, at(11, 1, 2, 30));

    EXPECT_EQ(activeSession(state, springForward + 10, madrid),
              (ActiveSession{springForward, false}));
    // 3600 s later it is 02:30 again, yet the session is still the first one, within its 3900 s.
    // Completing that one leaves nothing for the repeated time.
    EXPECT_EQ(activeSession(state, fallBack + 3600, madrid), (ActiveSession{fallBack, false}));
    state.markCompleted(fallBack);
    EXPECT_FALSE(activeSession(state, fallBack + 3600, madrid));
}

} // namespace
} // namespace albrisa
