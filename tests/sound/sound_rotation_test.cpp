/*
 * Checks which sound rings on which local day. A calendar turns an instant into a day number
 * counted from 1 January 2025, soundIndex turns that number and the catalogue size into a
 * position, and the library answers with the sound found there. The first tests use bare day
 * numbers, negative and extreme ones included, then the date arithmetic is tested across zones,
 * and the fixture tests join both halves on a catalogue of 14 sounds.
 */
#include "sound/sound_cycle.h"
#include "sound/sound_library.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace albrisa {
namespace {

// Both ends are included, so days 0 to 9 give ten entries. lastDay must stay below the largest
// 64-bit value, or the increment would overflow.
std::vector<std::size_t> indexes(std::int64_t firstDay, std::int64_t lastDay, std::size_t count) {
    std::vector<std::size_t> result;
    for (std::int64_t day = firstDay; day <= lastDay; ++day) {
        result.push_back(SoundLibrary::soundIndex(day, count));
    }
    return result;
}

TEST(SoundRotation, GivesTheReferenceIndexes) {
    struct Case {
        std::size_t count;
        std::int64_t firstDay;
        std::int64_t lastDay;
        std::vector<std::size_t> expected;
    };
    for (const Case& c : {
             // With 3 sounds the nine days split into cycles -1, 0 and 1: 2 1 0, then 2 0 1, then
             // 0 2 1. Day -3 opens cycle -1, so negative days must be divided rounding down, not
             // towards zero.
             Case{3, -3, 5, {2, 1, 0, 2, 0, 1, 0, 2, 1}},
             Case{5, 0, 9, {0, 3, 4, 1, 2, 0, 2, 4, 3, 1}},
             Case{10, 0, 9, {9, 1, 8, 6, 0, 7, 4, 3, 5, 2}},
         }) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(indexes(c.firstDay, c.lastDay, c.count), c.expected);
    }
}

TEST(SoundRotation, OneSoundRingsDailyAndTwoAlternateFromTheEvenDays) {
    EXPECT_EQ(indexes(-4, 4, 1), std::vector<std::size_t>(9, 0));
    // Day -3 must give 1, while the C++ remainder of -3 by 2 is -1, so negative odd days need
    // their sign handled.
    EXPECT_EQ(indexes(-3, 3, 2), (std::vector<std::size_t>{1, 0, 1, 0, 1, 0, 1}));
}

TEST(SoundRotation, EveryCycleRingsEachSoundOnceAndChangesSoundAtItsStart) {
    for (std::size_t count = 3; count <= 24; ++count) {
        const auto n = static_cast<std::int64_t>(count);
        for (std::int64_t cycle = -60; cycle <= 60; ++cycle) {
            SCOPED_TRACE(testing::Message() << count << " sounds, cycle " << cycle);
            const auto days = indexes(cycle * n, cycle * n + n - 1, count);
            // Finding count distinct values in count days, with the largest below count, proves
            // that the cycle is a permutation of 0 to count - 1.
            EXPECT_EQ(std::set<std::size_t>(days.begin(), days.end()).size(), count);
            EXPECT_LT(*std::max_element(days.begin(), days.end()), count);
            // Day cycle * n - 1 closes the previous cycle. Without this rule two neighbouring
            // shuffles could meet on the same sound and ring it two days running.
            EXPECT_NE(SoundLibrary::soundIndex(cycle * n - 1, count), days.front());
        }
    }
}

TEST(SoundRotation, LastEntryShortcutAgreesWithTheFullShuffle) {
    for (std::size_t count = 1; count <= 40; ++count) {
        for (std::int64_t cycle : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1000},
                                   std::int64_t{-1}, std::int64_t{0}, std::int64_t{1},
                                   std::int64_t{77}, std::numeric_limits<std::int64_t>::max()}) {
            SCOPED_TRACE(testing::Message() << count << " sounds, cycle " << cycle);
            EXPECT_EQ(soundCycleLastEntry(cycle, count),
                      soundCyclePermutation(cycle, count).back());
        }
    }
}

TEST(SoundRotation, ExtremeDayNumbersStayInRange) {
    for (const std::int64_t day :
         {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        for (const std::size_t count : {std::size_t{2}, std::size_t{3}, std::size_t{14}}) {
            // The index is unsigned, so a negative remainder converted to it would become a huge
            // number and fail this comparison.
            EXPECT_LT(SoundLibrary::soundIndex(day, count), count);
        }
    }
}

TEST(SoundRotation, DayNumberCountsLocalDaysFromTheFirstOfJanuary2025) {
    struct Case {
        const char* zone;
        int year, month, day, hour, minute;
        std::int64_t expected;
    };
    for (const Case& c : {
             // The numbers can be worked out by hand: 2001 lies 24 years back with six leap days,
             // 24 * 365 + 6 = 8766, and 1 March 2028 is 3 * 365 + 31 + 29 = 1155. The two Pacific
             // rows are different UTC dates from the local one, yet both give day 0.
             Case{"Europe/Madrid", 2025, 1, 1, 0, 0, 0},
             Case{"Europe/Madrid", 2025, 1, 1, 23, 59, 0},
             Case{"Europe/Madrid", 2025, 1, 2, 0, 0, 1},
             Case{"Europe/Madrid", 2024, 12, 31, 23, 59, -1},
             Case{"Europe/Madrid", 2001, 1, 1, 12, 0, -8766},
             Case{"Europe/Madrid", 2028, 3, 1, 8, 0, 1155},
             // A 23-hour day: both ends belong to it.
             Case{"Europe/Madrid", 2025, 3, 30, 0, 30, 88},
             Case{"Europe/Madrid", 2025, 3, 30, 23, 30, 88},
             // Santiago skips midnight: the day starts at 01:00.
             Case{"America/Santiago", 2025, 9, 6, 23, 30, 248},
             Case{"America/Santiago", 2025, 9, 7, 1, 0, 249},
             Case{"Pacific/Kiritimati", 2025, 1, 1, 0, 0, 0},
             Case{"Pacific/Pago_Pago", 2025, 1, 1, 23, 59, 0},
         }) {
        const Calendar calendar = Calendar::fixed(c.zone, "es_ES");
        const auto instant = calendar.makeInstant(c.year, c.month, c.day, c.hour, c.minute);
        ASSERT_TRUE(instant);
        SCOPED_TRACE(testing::Message() << c.zone << ' ' << c.year << '-' << c.month << '-' << c.day
                                        << ' ' << c.hour << ':' << c.minute);
        EXPECT_EQ(SoundLibrary::dayNumber(*instant, calendar), c.expected);
    }
}

class DaySound : public testing::Test {
protected:
    DaySound() {
        std::vector<SoundInfo> sounds;
        for (int i = 0; i < 14; ++i) {
            sounds.push_back(SoundInfo{"s" + std::to_string(i) + ".caf", "S" + std::to_string(i)});
        }
        library = SoundLibrary({}, std::move(sounds));
    }

    const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");
    SoundLibrary library;
};

TEST_F(DaySound, IsTheSameAllDayLongAndFollowsTheRotation) {
    const Timestamp start = *madrid.makeInstant(2024, 12, 1);
    // Round 31 is 1 January 2025, so the rounds before it have negative day numbers. Round 119,
    // the last, is 30 March: a shorter loop would miss the 23-hour day.
    for (int i = 0; i < 120; ++i) {
        // Spans the 23-hour day of 30 March 2025.
        const Timestamp morning = *madrid.settingTime(madrid.addingDays(start, i), 0, 1);
        const Timestamp night = *madrid.settingTime(madrid.addingDays(start, i), 23, 59);
        SCOPED_TRACE(i);
        const auto sound = library.sound(morning, madrid);
        ASSERT_TRUE(sound);
        EXPECT_EQ(library.sound(night, madrid), sound);
        const auto index = SoundLibrary::soundIndex(SoundLibrary::dayNumber(morning, madrid), 14);
        EXPECT_EQ(*sound, library.sounds()[index]);
    }
}

TEST_F(DaySound, DependsOnTheZoneOfTheCalendar) {
    // 23:30 UTC on 1 January 2025 is already 2 January in Madrid.
    const Timestamp instant = *Calendar::fixed("UTC").makeInstant(2025, 1, 1, 23, 30);
    // Days 0 and 1 lie in the same cycle of 14, so their sounds differ and one fixed answer cannot
    // satisfy both expectations.
    EXPECT_EQ(library.sound(instant, madrid), library.sounds()[SoundLibrary::soundIndex(1, 14)]);
    EXPECT_EQ(library.sound(instant, Calendar::fixed("UTC")),
              library.sounds()[SoundLibrary::soundIndex(0, 14)]);
}

TEST_F(DaySound, IsAbsentWithAnEmptyCatalogue) {
    EXPECT_EQ(SoundLibrary().sound(Timestamp{0}, madrid), std::nullopt);
}

} // namespace
} // namespace albrisa
