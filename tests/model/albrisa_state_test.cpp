/*
 * Checks how the alarm state maintains its lists and how the small value types around it convert
 * to text and back. Completed occurrences, first rings and history are bounded, so tests push them
 * past their limits and compare what remains, order included. Occurrences are matched by lying
 * less than one second apart, a rule shared by markCompleted, isCompleted, setFirstRing and
 * hasPendingRetry, which is why many instants here are base plus a fraction. Further tests cover
 * the alarm time of each weekday, identifiers, and the raw values and Spanish labels of the
 * challenge settings.
 */
#include "model/albrisa_state.h"
#include "model/challenge_settings.h"
#include "model/uuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace albrisa {
namespace {

// 2026-03-02 07:00:00 UTC: a realistic magnitude, where double rounding would show.
constexpr Timestamp base{794127600.0};

TEST(SameOccurrence, MeansLessThanOneSecondApart) {
    struct Case {
        double delta;
        bool same;
    };
    // The limit itself is excluded on both sides. At the size of base neighbouring doubles are
    // about 0.0000001 s apart, so 0.999 and 1.0 stay distinct after the addition.
    for (const Case& c : {Case{0, true}, Case{0.5, true}, Case{0.999, true}, Case{-0.999, true},
                          Case{1.0, false}, Case{-1.0, false}, Case{1.001, false}}) {
        SCOPED_TRACE(c.delta);
        EXPECT_EQ(isSameOccurrence(base, base + c.delta), c.same);
        // The arguments are swapped because the relation must not depend on which instant is the
        // stored one.
        EXPECT_EQ(isSameOccurrence(base + c.delta, base), c.same);
    }
}

TEST(FreshState, HasTheDocumentedDefaults) {
    const AlbrisaState state;
    EXPECT_FALSE(state.settings.isEnabled);
    EXPECT_EQ(state.settings.hour, 7);
    EXPECT_EQ(state.settings.minute, 0);
    EXPECT_EQ(state.settings.weekdays, (std::set<Weekday>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(state.settings.sameTimeEveryDay);
    EXPECT_TRUE(state.settings.locksSettings);
    EXPECT_FALSE(state.settings.dayOverride);
    EXPECT_EQ(state.settings.difficulty, ChallengeDifficulty::twoDigits);
    EXPECT_EQ(state.settings.challengeDuration, ChallengeDuration::oneMinute);
    // With this value no occurrence lies before the arming, so a fresh state rules none out on
    // that ground.
    EXPECT_EQ(state.armedSince, Timestamp::distantPast());
    EXPECT_TRUE(state.mains.empty() && state.retries.empty() && state.history.empty());
    EXPECT_FALSE(state.test || state.dayOverrideAlarm || state.settingsUnlockedUntil);
}

TEST(CompletedOccurrences, CompletingTheSameOccurrenceAgainChangesNothing) {
    AlbrisaState state;
    state.completedOccurrences = {base - 600, base};
    // A ring of a nearby occurrence, which a second completion must not touch.
    state.firstRings = {FirstRing{base + 0.9, base + 5}};
    const AlbrisaState before = state;

    // base + 0.6 matches the stored base, so the call must leave everything as it is. The first
    // ring at base + 0.9 is only 0.3 s away and would disappear if the removal ran again.
    state.markCompleted(base + 0.6);

    EXPECT_EQ(state, before);
}

TEST(CompletedOccurrences, CompletingRemovesTheFirstRingsOfThatOccurrenceOnly) {
    AlbrisaState state;
    // Around base, the rings at -0.5 and +0.99 belong to the same occurrence and go. The one at
    // exactly -1.0 is another occurrence and stays, as does the one an hour later.
    state.firstRings = {FirstRing{base - 0.5, base + 3}, FirstRing{base - 1.0, base + 1},
                        FirstRing{base + 0.99, base + 4}, FirstRing{base + 3600, base + 3601}};

    state.markCompleted(base);

    EXPECT_EQ(state.completedOccurrences, std::vector<Timestamp>{base});
    EXPECT_EQ(state.firstRings, (std::vector<FirstRing>{FirstRing{base - 1.0, base + 1},
                                                        FirstRing{base + 3600, base + 3601}}));
    EXPECT_TRUE(state.isCompleted(base + 0.999));
    EXPECT_FALSE(state.isCompleted(base + 1.0));
}

TEST(CompletedOccurrences, TheSixtyFirstDropsTheOldestAndKeepsTheNewestInOrder) {
    AlbrisaState state;
    std::vector<Timestamp> all;
    for (int i = 0; i < 61; ++i) {
        // A day between entries keeps them from matching each other, so each call adds one.
        all.push_back(base + 86400.0 * i);
        state.markCompleted(all.back());
    }

    // The list holds 60 entries, oldest first. Once an occurrence has been dropped from it,
    // isCompleted no longer knows it.
    EXPECT_EQ(state.completedOccurrences, std::vector<Timestamp>(all.begin() + 1, all.end()));
    EXPECT_FALSE(state.isCompleted(all.front()));
}

// Takes absolute seconds, not an offset from base. The members left at their defaults are equal in
// all records, so two calls with the same arguments compare equal.
WakeRecord wake(double completedAt, bool isTest) {
    WakeRecord record;
    record.occurrence = Timestamp{completedAt - 120};
    record.completedAt = Timestamp{completedAt};
    record.isTest = isTest;
    return record;
}

TEST(History, ANewEntryDropsOnlyTheOldestEntryOfItsOwnKind) {
    // Newest first: ten test entries spread through the first fifty, 3700 others around them,
    // so the oldest test entry sits in the middle of the list and the oldest other at its end.
    std::vector<WakeRecord> full;
    std::size_t oldestTest = 0;
    for (std::size_t i = 0; i < 3710; ++i) {
        // Indices 0, 5, 10 up to 45 become test entries. That makes ten, with the oldest at 45,
        // while the oldest other entry is the last, at 3709.
        const bool isTest = i % 5 == 0 && i < 50;
        if (isTest) {
            oldestTest = i;
        }
        full.push_back(wake(base.seconds - 60.0 * double(i), isTest));
    }
    // The cases depend on both kinds being exactly full: with fewer than ten test entries a new
    // one would push nothing out.
    ASSERT_EQ(std::ranges::count_if(full, &WakeRecord::isTest), 10);

    struct Case {
        bool isTest;
        std::size_t dropped; // index in the old list
    };
    // Each kind has its own quota. A new test entry removes index 45 and leaves older entries of
    // the other kind alone, and a new ordinary entry removes index 3709 although the list holds
    // test entries too.
    for (const Case& c : {Case{true, oldestTest}, Case{false, full.size() - 1}}) {
        SCOPED_TRACE(c.isTest);
        AlbrisaState state;
        state.history = full;
        const WakeRecord newest = wake(base.seconds + 60, c.isTest);

        state.appendHistory(newest);

        // The new entry goes to the front and the survivors keep their order.
        std::vector<WakeRecord> expected{newest};
        for (std::size_t i = 0; i < full.size(); ++i) {
            if (i != c.dropped) {
                expected.push_back(full[i]);
            }
        }
        EXPECT_EQ(state.history, expected);
    }
}

TEST(History, EntriesBelowTheQuotaAreAllKeptNewestFirst) {
    AlbrisaState state;
    state.appendHistory(wake(base.seconds, false));
    state.appendHistory(wake(base.seconds + 60, true));

    // Both kinds share one list, and appendHistory puts the new entry in front of the earlier one.
    EXPECT_EQ(state.history,
              (std::vector<WakeRecord>{wake(base.seconds + 60, true), wake(base.seconds, false)}));
}

TEST(FirstRings, ARingOfAKnownOccurrenceReplacesTheFirstMatchingTime) {
    AlbrisaState state;
    state.firstRings = {FirstRing{base - 3600, base - 3590}, FirstRing{base, base + 40},
                        FirstRing{base + 0.8, base + 50}};

    // base + 0.5 is within a second of both base and base + 0.8. Only the first match in list
    // order changes, and only its ring time: the stored occurrence stays base and is not moved to
    // base + 0.5.
    state.setFirstRing(base + 0.5, base + 2);

    EXPECT_EQ(state.firstRings, (std::vector<FirstRing>{FirstRing{base - 3600, base - 3590},
                                                        FirstRing{base, base + 2},
                                                        FirstRing{base + 0.8, base + 50}}));
}

TEST(FirstRings, ANewOccurrenceIsAppendedAndOnlySixtyNewestAreKept) {
    AlbrisaState state;
    std::vector<FirstRing> all;
    for (int i = 0; i < 61; ++i) {
        all.push_back(FirstRing{base + 86400.0 * i, base + 86400.0 * i + 3});
        state.setFirstRing(all.back().occurrence, all.back().ringAt);
    }

    // New first rings go to the end, so the list runs oldest first, the reverse of the history,
    // and the entry dropped is the one at the front.
    EXPECT_EQ(state.firstRings, std::vector<FirstRing>(all.begin() + 1, all.end()));
}

TEST(PendingRetry, OnlyARetryOfTheOccurrenceFiringAfterNowCounts) {
    const Timestamp now = base + 300;
    struct Case {
        const char* name;
        Timestamp occurrence;
        Timestamp fireDate;
        bool pending;
    };
    // Both conditions must hold: the retry belongs to the occurrence, under the one-second rule,
    // and fires strictly after now. A retry due exactly now is no longer pending.
    for (const Case& c : {
             Case{"fires later", base, now + 60, true},
             Case{"fires a millisecond later", base, now + 0.001, true},
             Case{"fires exactly now", base, now, false},
             Case{"fired before", base, now - 60, false},
             Case{"occurrence half a second off", base + 0.5, now + 60, true},
             Case{"occurrence a second off", base + 1.0, now + 60, false},
         }) {
        SCOPED_TRACE(c.name);
        AlbrisaState state;
        state.retries = {RetryRecord{Uuid{}, c.occurrence, c.fireDate}};
        EXPECT_EQ(state.hasPendingRetry(base, now), c.pending);
    }
}

TEST(AlarmSettings, ADayUsesItsOwnTimeOnlyWhenTimesDifferPerDay) {
    AlarmSettings settings;
    // Different from the default 07:00, so a result of 06:45 can come only from these settings.
    settings.hour = 6;
    settings.minute = 45;
    settings.dayTimes = {{2, AlarmTime{5, 30}}};
    struct Case {
        bool sameTimeEveryDay;
        Weekday weekday;
        AlarmTime expected;
    };
    // The first case has a stored time of 05:30 for weekday 2, which is ignored while one time
    // serves all days. In the last, weekday 3 has no time of its own and falls back to 06:45.
    for (const Case& c :
         {Case{true, 2, {6, 45}}, Case{false, 2, {5, 30}}, Case{false, 3, {6, 45}}}) {
        SCOPED_TRACE(testing::Message() << c.sameTimeEveryDay << " " << c.weekday);
        settings.sameTimeEveryDay = c.sameTimeEveryDay;
        EXPECT_EQ(settings.time(c.weekday), c.expected);
    }
}

TEST(AlarmSettings, WeekdayTimesHoldOneEntryPerChosenDay) {
    AlarmSettings settings;
    settings.sameTimeEveryDay = false;
    settings.dayTimes = {{2, AlarmTime{5, 30}}, {3, AlarmTime{9, 0}}};
    settings.weekdays = {2, 6};
    // Weekday 3 has a time but is not chosen, so it is left out. Weekday 6 is chosen without a
    // time and gets the general 07:00.
    EXPECT_EQ(settings.weekdayTimes(),
              (std::map<Weekday, AlarmTime>{{2, AlarmTime{5, 30}}, {6, AlarmTime{7, 0}}}));

    settings.weekdays.clear();
    EXPECT_TRUE(settings.weekdayTimes().empty());
}

TEST(Uuid, PrintsUpperCaseCanonicalTextAndReadsEitherCase) {
    const std::string canonical = "0F8E2A4C-3B1D-4E6F-9A7B-C5D4E3F2A1B0";
    const auto upper = Uuid::parse(canonical);
    const auto lower = Uuid::parse("0f8e2a4c-3b1d-4e6f-9a7b-c5d4e3f2a1b0");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(lower->toString(), canonical);
    // Bytes follow the order of the text: the first two digits are byte 0, the last two byte 15.
    EXPECT_EQ(upper->bytes()[0], 0x0F);
    EXPECT_EQ(upper->bytes()[15], 0xB0);
    EXPECT_EQ(Uuid{}.toString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RejectsAnythingButTheCanonicalForm) {
    // Apart from the empty, short and long ones, these texts have the canonical 36 characters, so
    // a check of the length alone would let them through. The positions of the hyphens and each
    // digit must be checked too.
    for (const char* text : {
             "",
             "0F8E2A4C-3B1D-4E6F-9A7B-C5D4E3F2A1B",   // short
             "0F8E2A4C-3B1D-4E6F-9A7B-C5D4E3F2A1B00", // long
             "0F8E2A4C3B1D-4E6F-9A7B-C5D4E3F2A1B0F",  // hyphen missing
             "0F8E2A4-C3B1D-4E6F-9A7B-C5D4E3F2A1B0",  // hyphen moved
             "0F8E2A4C-3B1D-4E6F-9A7B-C5D4E3F2A1G0",  // not hexadecimal
             "0F8E2A4C 3B1D-4E6F-9A7B-C5D4E3F2A1B0",  // space for hyphen
             "{F8E2A4C-3B1D-4E6F-9A7B-C5D4E3F2A1B}",  // braces
             "0F8E2A4C-3B1D-4E6F-9A7B-C5D4E3F2A1B\n",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Uuid::parse(text));
    }
}

TEST(Uuid, IdentifiersFromRandomBytesAreVersionFour) {
    std::array<std::uint8_t, 16> ones;
    ones.fill(0xFF);
    const Uuid a = Uuid::version4({});
    const Uuid b = Uuid::version4(ones);
    // Version 4 fixes six bits whatever the input: the high half of byte 6 is 4 and the top two
    // bits of byte 8 are 10. All zeros thus give 4000 and 8000, all ones 4FFF and BFFF.
    EXPECT_EQ(a.toString(), "00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(b.toString(), "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
    for (const Uuid& id : {a, b}) {
        const std::string text = id.toString();
        // Index 14 is the first digit of the third group, which holds the version. Index 19 is the
        // first digit of the fourth, where the two fixed bits leave only 8, 9, A or B.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(Uuid::parse(text), id);
    }
}

TEST(ChallengeDuration, LabelsAreBuiltFromTheSeconds) {
    struct Case {
        ChallengeDuration duration;
        const char* shortText;
        const char* longText;
    };
    // Below 60 the number is in seconds, from 60 on in minutes, and one minute takes the singular
    // in the long label.
    for (const Case& c : {
             Case{ChallengeDuration::fifteenSeconds, "15 s", "15 segundos"},
             Case{ChallengeDuration::thirtySeconds, "30 s", "30 segundos"},
             Case{ChallengeDuration::oneMinute, "1 min", "1 minuto"},
             Case{ChallengeDuration::twoMinutes, "2 min", "2 minutos"},
             Case{ChallengeDuration::tenMinutes, "10 min", "10 minutos"},
         }) {
        SCOPED_TRACE(c.shortText);
        EXPECT_EQ(shortLabel(c.duration), c.shortText);
        EXPECT_EQ(longLabel(c.duration), c.longText);
    }
}

TEST(ChallengeDuration, OnlyTheListedSecondsMakeADuration) {
    int previous = 0;
    for (ChallengeDuration d : allChallengeDurations) {
        // Starting from 0, this requires positive values in strictly rising order, which also
        // rules out duplicates.
        EXPECT_GT(seconds(d), previous);
        previous = seconds(d);
        EXPECT_EQ(challengeDurationFromRaw(seconds(d)), d);
    }
    // A value between two durations is rejected, not rounded: 45 gives neither 30 nor 60 seconds.
    for (long long raw : {0LL, 14LL, 45LL, 90LL, 660LL, -60LL}) {
        EXPECT_FALSE(challengeDurationFromRaw(raw)) << raw;
    }
}

TEST(ChallengeDifficulty, DigitsLabelsAndRawValues) {
    EXPECT_EQ(digitsLabel(ChallengeDifficulty::oneDigit), "1 dígito");
    EXPECT_EQ(digitsLabel(ChallengeDifficulty::twoDigits), "2 dígitos");
    EXPECT_EQ(digitsLabel(ChallengeDifficulty::threeDigits), "3 dígitos");
    // The raw value is the number of digits, so only 1 to 3 are accepted.
    EXPECT_EQ(challengeDifficultyFromRaw(1), ChallengeDifficulty::oneDigit);
    EXPECT_EQ(challengeDifficultyFromRaw(3), ChallengeDifficulty::threeDigits);
    for (long long raw : {0LL, 4LL, -1LL}) {
        EXPECT_FALSE(challengeDifficultyFromRaw(raw)) << raw;
    }
}

} // namespace
} // namespace albrisa
