/*
 * Pins down the stored-document format from both sides: the exact bytes written for a state, the
 * forms accepted on reading, and the inputs that must give no state. Fixed states and their
 * expected texts feed the exact-output and round-trip tests, and the same full text is the
 * starting point for replacing, truncating and randomly damaging parts of a document. Seeded
 * random states then cover combinations that no fixed case spells out. The global allocation
 * operators are replaced for the whole test program, so one test can make a chosen allocation fail
 * through a shared counter, which has to be negative whenever that test is not decoding.
 */
#include "model/state_document.h"

#include "support/fixture_path.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>

namespace {

// Below zero allocations never fail; otherwise the number that may still succeed before every
// allocation throws std::bad_alloc.
long allocationsBeforeFailure = -1;

} // namespace

// Replaces the global allocation function for the whole program, so containers and strings inside
// the reader draw on the same budget. With a budget of 2, two requests succeed and bring the
// counter to 0, and the third throws.
void* operator new(std::size_t size) {
    // Zero is tested before the decrement, so an exhausted budget stays at zero and keeps failing.
    // Decrementing first would take it to -1, which means unlimited.
    if (allocationsBeforeFailure == 0) {
        throw std::bad_alloc();
    }
    if (allocationsBeforeFailure > 0) {
        --allocationsBeforeFailure;
    }
    // malloc(0) may return null, while operator new has to give a non-null pointer even for size
    // zero, so an empty request asks for one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// The nothrow forms too (GoogleTest uses them), so that every delete frees what this new gave.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Going through the throwing form makes nothrow requests count against the same budget. The
    // exception has to be caught here, since one leaving a noexcept function ends the process.
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Kept out of line: inlined next to a new-expression, free() looks mismatched to the compiler.
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

// The sized form is replaced as well because the language may call it instead of the plain one.
// The size is not needed, as free() finds the block from its address.
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

// Called when a constructor throws during a nothrow new-expression. The memory came from malloc
// through the forms above, so it goes back the same way.
[[gnu::noinline]] void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace albrisa {
namespace {

using nlohmann::json;
using namespace std::literals;

// A text that does not parse fails the test without stopping it, because EXPECT does not return.
// The default identifier lets the caller go on to its own comparison, and the bad text appears in
// the message.
Uuid uuid(std::string_view text) {
    const auto parsed = Uuid::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(Uuid{});
}

// Reads a fixture from the source tree. An empty result is reported here by name, so a wrong path
// is not mistaken for a decoding failure later on.
std::string fixture(const std::string& name) {
    const std::string bytes = test::sourceFileBytes("tests/model/fixtures/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// Every optional present, a lower-case identifier on input, odd characters in the texts.
AlbrisaState fullState() {
    // Has to stay in step with fullText below: a value changed here needs the same change there,
    // or the exact-output, out-of-memory and round-trip tests disagree about what the full
    // document is.
    AlbrisaState state;
    state.settings.isEnabled = true;
    state.settings.hour = 6;
    state.settings.minute = 5;
    state.settings.weekdays = {1, 7};
    state.settings.sameTimeEveryDay = false;
    state.settings.dayTimes = {{1, {9, 0}}, {3, {23, 59}}};
    state.settings.locksSettings = false;
    state.settings.dayOverride = Timestamp{789290000.5};
    state.settings.difficulty = ChallengeDifficulty::threeDigits;
    state.settings.challengeDuration = ChallengeDuration::fifteenSeconds;
    state.armedSince = Timestamp{789000000};
    // The first alarm has both optional members and the second has neither, so one list covers the
    // written and the omitted form of each.
    state.mains = {{uuid("0d5d8e4a-3c1b-4f2e-9a77-1b2c3d4e5f60"), 1, 9, 0, "alba.caf",
                    Timestamp{789400800}, true},
                   {uuid("1E6E9F5B-4D2C-4A3F-8B88-2C3D4E5F6071"), 7, 6, 5, std::nullopt,
                    Timestamp{789372300}, std::nullopt}};
    state.dayOverrideAlarm =
        DayOverrideRecord{uuid("2F7FA06C-5E3D-4B40-9C99-3D4E5F607182"), Timestamp{789290000.5}};
    state.retries = {{uuid("3080B17D-6F4E-4C51-ADAA-4E5F60718293"), Timestamp{789290000.5},
                      Timestamp{789290060.5}}};
    state.test = TestRecord{uuid("4191C28E-705F-4D62-BEBB-5F60718293A4"), Timestamp{789280000},
                            "pájaros \"del\" alba\\.caf"};
    // The later time comes first on purpose: lists keep their order through writing and reading,
    // and a negative fraction is kept as it is.
    state.completedOccurrences = {Timestamp{789284700}, Timestamp{-1.25}};
    state.firstRings = {{Timestamp{789290000.5}, Timestamp{789290003.125}}};
    state.history = {
        {Timestamp{789284700}, Timestamp{789284820}, 14, 2, false, "Amanecer",
         Timestamp{789284700}},
        {Timestamp{789280000}, Timestamp{789280090.75}, 3, 0, true, std::nullopt, std::nullopt}};
    state.settingsUnlockedUntil = Timestamp{789284999.875};
    return state;
}

// Expected bytes for a default state. Absent optionals such as dayOverride and test are left out
// rather than written as null, while empty lists and the empty dayTimes object are still written.
constexpr std::string_view freshText =
    R"({"settings":{"isEnabled":false,"hour":7,"minute":0,"weekdays":[1,2,3,4,5,6,7],)"
    R"("sameTimeEveryDay":true,"dayTimes":{},"locksSettings":true,"difficulty":2,)"
    R"("challengeDuration":60},"armedSince":-63114076800,"mains":[],"retries":[],)"
    R"("completedOccurrences":[],"firstRings":[],"history":[]})";

// Expected bytes for fullState(). Identifiers come out in upper case even though one was given in
// lower case, weekday keys of dayTimes are strings, whole seconds carry no decimal point, and the
// second alarm has neither sound nor isOneShot.
constexpr std::string_view fullText =
    R"({"settings":{"isEnabled":true,"hour":6,"minute":5,"weekdays":[1,7],)"
    R"("sameTimeEveryDay":false,"dayTimes":{"1":{"hour":9,"minute":0},"3":{"hour":23,)"
    R"("minute":59}},"locksSettings":false,"dayOverride":789290000.5,"difficulty":3,)"
    R"("challengeDuration":15},"armedSince":789000000,)"
    R"("mains":[{"id":"0D5D8E4A-3C1B-4F2E-9A77-1B2C3D4E5F60","weekday":1,"hour":9,)"
    R"("minute":0,"sound":"alba.caf","nextFire":789400800,"isOneShot":true},)"
    R"({"id":"1E6E9F5B-4D2C-4A3F-8B88-2C3D4E5F6071","weekday":7,"hour":6,"minute":5,)"
    R"("nextFire":789372300}],)"
    R"("dayOverrideAlarm":{"id":"2F7FA06C-5E3D-4B40-9C99-3D4E5F607182",)"
    R"("occurrence":789290000.5},)"
    R"("retries":[{"id":"3080B17D-6F4E-4C51-ADAA-4E5F60718293","occurrence":789290000.5,)"
    R"("fireDate":789290060.5}],)"
    R"("test":{"id":"4191C28E-705F-4D62-BEBB-5F60718293A4","occurrence":789280000,)"
    R"("sound":"pájaros \"del\" alba\\.caf"},)"
    R"("completedOccurrences":[789284700,-1.25],)"
    R"("firstRings":[{"occurrence":789290000.5,"ringAt":789290003.125}],)"
    R"("history":[{"occurrence":789284700,"completedAt":789284820,"solved":14,"mistakes":2,)"
    R"("isTest":false,"sound":"Amanecer","ringAt":789284700},)"
    R"({"occurrence":789280000,"completedAt":789280090.75,"solved":3,"mistakes":0,)"
    R"("isTest":true}],"settingsUnlockedUntil":789284999.875})";

// Compares whole texts, so member order, spacing and number format are all part of what is fixed
// here. Adding or moving a member in the writer means updating both constants.
TEST(StateDocument, WritesTheCanonicalCompactDocument) {
    EXPECT_EQ(encodeStateDocument(AlbrisaState{}), freshText);
    EXPECT_EQ(encodeStateDocument(fullState()), fullText);
}

TEST(StateDocument, ReadsWhatItWrites) {
    // The default state goes through as well as the full one, so both the absent and the present
    // side of each optional are read back.
    for (const AlbrisaState& state : {AlbrisaState{}, fullState()}) {
        const auto decoded = decodeStateDocument(encodeStateDocument(state));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, state);
    }
}

TEST(StateDocument, WorkedExampleReadsAndWritesBack) {
    const std::string text = fixture("worked_example.json");
    const auto decoded = decodeStateDocument(text);
    // ASSERT rather than EXPECT, since the lines below dereference the optional, which is
    // undefined when it is empty.
    ASSERT_TRUE(decoded);

    AlbrisaState expected;
    expected.settings.isEnabled = true;
    expected.settings.hour = 7;
    expected.settings.minute = 30;
    expected.settings.weekdays = {2, 3, 4, 5, 6};
    expected.settings.sameTimeEveryDay = false;
    expected.settings.dayTimes = {{2, {6, 45}}};
    expected.armedSince = Timestamp{789081245.5};
    // Monday 2026-01-05 06:45 in Madrid was completed; the weekly alarms fire next at 06:45 on
    // Monday the 12th and 07:30 from Tuesday the 6th to Friday the 9th.
    expected.mains = {
        {uuid("0D5D8E4A-3C1B-4F2E-9A77-1B2C3D4E5F60"), 2, 6, 45, "amanecer.caf",
         Timestamp{789889500}, false},
        {uuid("1E6E9F5B-4D2C-4A3F-8B88-2C3D4E5F6071"), 3, 7, 30, "campanas.caf",
         Timestamp{789373800}, false},
        {uuid("2F7FA06C-5E3D-4B40-9C99-3D4E5F607182"), 4, 7, 30, "campanas.caf",
         Timestamp{789460200}, false},
        {uuid("3080B17D-6F4E-4C51-ADAA-4E5F60718293"), 5, 7, 30, "campanas.caf",
         Timestamp{789546600}, false},
        {uuid("4191C28E-705F-4D62-BEBB-5F60718293A4"), 6, 7, 30, "campanas.caf",
         Timestamp{789633000}, false},
    };
    // The completed occurrence is exactly 604800 seconds, one week, before the first alarm's
    // nextFire of 789889500. Tuesday's 789373800 is 89100 seconds after it, which is 24 hours 45
    // minutes, from 06:45 to 07:30 the next day.
    expected.completedOccurrences = {Timestamp{789284700}};
    expected.history = {{Timestamp{789284700}, Timestamp{789284820}, 14, 2, false, "Amanecer",
                         Timestamp{789284700}}};
    EXPECT_EQ(*decoded, expected);

    const std::string reencoded = encodeStateDocument(*decoded);
    // Comparing parsed values ignores the layout and member order of the hand-formatted fixture.
    // None of the texts in the expected state contains a space, so any space found by the next
    // check would come from formatting.
    EXPECT_EQ(json::parse(reencoded), json::parse(text));
    EXPECT_EQ(reencoded.find_first_of(" \n"), std::string::npos) << "compact output";
}

TEST(StateDocument, TimestampsAreWrittenAsTheirShortestExactNumber) {
    // Each case gives the number stored, the text expected for it and the number read back. The
    // last two differ where the input has no exact form: 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so the literal itself becomes 9007199254740992.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* text;
        double readBack;
    };
    for (const Case& c : {
             Case{789284700, "789284700", 789284700},
             Case{789284772.25, "789284772.25", 789284772.25},
             Case{-63114076800, "-63114076800", -63114076800},
             Case{0.1, "0.1", 0.1},
             Case{-0.0, "0", 0},
             Case{789284772.123456789, "789284772.1234568", 789284772.123456789},
             Case{9007199254740993.0, "9007199254740992", 9007199254740992.0},
             Case{1e20, "1e+20", 1e20},
             Case{5e-324, "5e-324", 5e-324},
             // JSON has no NaN or infinity; null would make the document unreadable.
             Case{nan, "-63114076800", -63114076800},
             Case{infinity, "1.7976931348623157e+308", std::numeric_limits<double>::max()},
             Case{-infinity, "-1.7976931348623157e+308", std::numeric_limits<double>::lowest()},
         }) {
        SCOPED_TRACE(c.text);
        AlbrisaState state;
        state.armedSince = Timestamp{c.seconds};
        const std::string text = encodeStateDocument(state);
        // The trailing comma closes the number, so a text with more digits cannot match by its
        // beginning: "789284772" alone would also be found inside "789284772.25". It is there in
        // each case because mains follows armedSince.
        EXPECT_NE(text.find(std::string(R"("armedSince":)") + c.text + ","), std::string::npos)
            << text;
        const auto decoded = decodeStateDocument(text);
        ASSERT_TRUE(decoded);
        // Exact comparison, not a tolerance: a written timestamp must come back as the same
        // double, down to the smallest one, 5e-324.
        EXPECT_EQ(decoded->armedSince.seconds, c.readBack);
    }
}

TEST(StateDocument, TextsAreWrittenAsValidJson) {
    AlbrisaState state;
    // The length of 11 is given because the text contains a NUL, and a string built from the bare
    // literal would end there and lose the final c.
    state.test = TestRecord{Uuid{}, Timestamp{0}, std::string("a\x01\x1f\x7f\t\"\\/b\0c", 11)};
    state.history = {{Timestamp{0}, Timestamp{1}, 0, 0, true, "Ñandú 😀", std::nullopt}};
    const std::string text = encodeStateDocument(state);
    EXPECT_NE(text.find(R"("sound":"a\u0001\u001f)"
                        "\x7f"
                        R"(\t\"\\/b\u0000c")"),
              std::string::npos)
        << text;
    EXPECT_EQ(decodeStateDocument(text), state);

    // Bytes that are not UTF-8 would make the stored document unreadable: they become U+FFFD.
    state.test->sound = "a\xff"
                        "b\xc3(\xed\xa0\x80";
    const auto decoded = decodeStateDocument(encodeStateDocument(state));
    ASSERT_TRUE(decoded);
    // The byte 0xff gives one replacement and the cut-off sequence starting with 0xc3 gives one,
    // keeping the bracket after it. The encoded surrogate ED A0 80 gives three, one for each byte.
    // The literals are split before b because it is a hex digit and would be taken into the
    // escape.
    EXPECT_EQ(decoded->test->sound, "a\xEF\xBF\xBD"
                                    "b\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(StateDocument, MissingOrNullMembersTakeTheFreshValues) {
    for (const char* text : {
             R"({})",
             R"({"settings":{}})",
             R"({"settings":null,"armedSince":null,"mains":null,"dayOverrideAlarm":null,)"
             R"("retries":null,"test":null,"completedOccurrences":null,"firstRings":null,)"
             R"("history":null,"settingsUnlockedUntil":null})",
             R"({"settings":{"isEnabled":null,"hour":null,"minute":null,"weekdays":null,)"
             R"("sameTimeEveryDay":null,"dayTimes":null,"locksSettings":null,)"
             R"("dayOverride":null,"difficulty":null,"challengeDuration":null}})",
         }) {
        SCOPED_TRACE(text);
        // Comparing an optional with a plain state is false when the optional is empty, so a
        // rejected document fails here too and needs no separate check.
        EXPECT_EQ(decodeStateDocument(text), AlbrisaState{});
    }
}

// In each list the first record leaves its optional members out and the second sets them to null;
// both must read as absent. Required members such as id and nextFire have no such freedom, as the
// malformed cases further down show.
TEST(StateDocument, OptionalRecordMembersMayBeMissingOrNull) {
    const auto decoded = decodeStateDocument(
        R"({"mains":[{"id":"1E6E9F5B-4D2C-4A3F-8B88-2C3D4E5F6071","weekday":2,"hour":6,)"
        R"("minute":45,"nextFire":789889500},{"id":"1E6E9F5B-4D2C-4A3F-8B88-2C3D4E5F6071",)"
        R"("weekday":3,"hour":6,"minute":45,"nextFire":1,"sound":null,"isOneShot":null}],)"
        R"("test":{"id":"1E6E9F5B-4D2C-4A3F-8B88-2C3D4E5F6071","occurrence":5,"sound":null},)"
        R"("history":[{"occurrence":1,"completedAt":2,"solved":3,"mistakes":4,"isTest":false},)"
        R"({"occurrence":1,"completedAt":2,"solved":3,"mistakes":4,"isTest":true,)"
        R"("sound":null,"ringAt":null}]})");
    ASSERT_TRUE(decoded);
    // Both alarms have the same identifier on purpose, and the count of two shows that the reader
    // neither merges nor rejects repeated ones.
    ASSERT_EQ(decoded->mains.size(), 2u);
    for (const MainAlarmRecord& main : decoded->mains) {
        EXPECT_EQ(main.sound, std::nullopt);
        EXPECT_EQ(main.isOneShot, std::nullopt);
    }
    ASSERT_TRUE(decoded->test);
    EXPECT_EQ(decoded->test->sound, std::nullopt);
    ASSERT_EQ(decoded->history.size(), 2u);
    for (const WakeRecord& wake : decoded->history) {
        EXPECT_EQ(wake.sound, std::nullopt);
        EXPECT_EQ(wake.ringAt, std::nullopt);
    }
}

TEST(StateDocument, DifficultyErrorsAreSwallowed) {
    using enum ChallengeDifficulty;
    struct Case {
        const char* value;
        ChallengeDifficulty expected;
    };
    // A value outside 1 to 3, with a fraction, or of another type gives the default twoDigits
    // instead of rejecting the document. 3.0 counts as 3 because its fraction is zero. The huge
    // values must be range-checked before conversion: 18446744073709551615 does not fit a signed
    // 64-bit integer, and casting 1e300 to an integer is undefined.
    for (const Case& c : {Case{"1", oneDigit}, Case{"3", threeDigits}, Case{"3.0", threeDigits},
                          Case{"4", twoDigits}, Case{"0", twoDigits}, Case{"-1", twoDigits},
                          Case{"1.5", twoDigits}, Case{R"("dos")", twoDigits},
                          Case{"true", twoDigits}, Case{"[1]", twoDigits}, Case{"1e300", twoDigits},
                          Case{"-1e300", twoDigits}, Case{"18446744073709551615", twoDigits}}) {
        SCOPED_TRACE(c.value);
        const auto decoded = decodeStateDocument(
            std::string(R"({"settings":{"hour":9,"challengeDuration":120,"difficulty":)") +
            c.value + "}}");
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->settings.difficulty, c.expected);
        // The rest of the settings are still read.
        EXPECT_EQ(decoded->settings.hour, 9);
        // 9 and 120 differ from the fresh values 7 and 60, so this fails if one bad difficulty
        // makes the reader fall back to fresh settings as a whole.
        EXPECT_EQ(decoded->settings.challengeDuration, ChallengeDuration::twoMinutes);
    }
}

TEST(StateDocument, ChallengeDurationReadsMinutesOfOlderDocumentsAndSwallowsErrors) {
    using enum ChallengeDuration;
    struct Case {
        const char* value;
        ChallengeDuration expected;
    };
    // One member holds two units: 3 and 10 are read as minutes, 15, 30 and 600 as seconds. Numbers
    // that are no offered duration in either unit, such as 11, 45 and 601, give one minute. The
    // largest signed 64-bit value is here because multiplying it by 60 would overflow.
    for (const Case& c : {Case{"1", oneMinute},       Case{"3", threeMinutes},
                          Case{"7", sevenMinutes},    Case{"10", tenMinutes},
                          Case{"15", fifteenSeconds}, Case{"30", thirtySeconds},
                          Case{"60", oneMinute},      Case{"600", tenMinutes},
                          Case{"5.0", fiveMinutes},   Case{"0", oneMinute},
                          Case{"601", oneMinute},     Case{"45", oneMinute},
                          Case{"11", oneMinute},      Case{"-3", oneMinute},
                          Case{"2.5", oneMinute},     Case{R"("120")", oneMinute},
                          Case{"false", oneMinute},   Case{"{}", oneMinute},
                          Case{"1e30", oneMinute},    Case{"9223372036854775807", oneMinute}}) {
        SCOPED_TRACE(c.value);
        const auto decoded = decodeStateDocument(
            std::string(R"({"settings":{"difficulty":3,"challengeDuration":)") + c.value + "}}");
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->settings.challengeDuration, c.expected);
        // Difficulty 3 is not the default of 2, so a swallowed duration error must leave its
        // neighbour as it was read.
        EXPECT_EQ(decoded->settings.difficulty, ChallengeDifficulty::threeDigits);
    }
}

// Gathers spellings that differ from what the writer produces but mean the same: repeated and
// unsorted weekdays, whole numbers with a decimal point or exponent, a zero-padded weekday key,
// lower-case identifiers and unknown members at several levels.
TEST(StateDocument, ReadsTolerantForms) {
    const auto decoded = decodeStateDocument(
        R"({"future":{"x":[1,2]},"settings":{"weekdays":[5,3,5,3],"hour":7.0,"minute":-0,)"
        R"("dayTimes":{"04":{"hour":1e1,"minute":0,"seconds":9}},"unknown":null},)"
        R"("mains":[{"id":"0d5d8e4a-3c1b-4f2e-9a77-1b2c3d4e5f60","weekday":2,"hour":6,)"
        R"("minute":45,"nextFire":7.892847e8,"extra":"x"}],)"
        R"("completedOccurrences":[-1,0.5,18446744073709551615]})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->settings.weekdays, (std::set<Weekday>{3, 5}));
    EXPECT_EQ(decoded->settings.hour, 7);
    EXPECT_EQ(decoded->settings.minute, 0);
    // The key "04" becomes weekday 4 and 1e1 becomes hour 10, while the unknown seconds member is
    // skipped. Padding is accepted as long as it does not name a day already present; the
    // malformed cases include "01" next to "1".
    EXPECT_EQ(decoded->settings.dayTimes, (std::map<Weekday, AlarmTime>{{4, {10, 0}}}));
    ASSERT_EQ(decoded->mains.size(), 1u);
    EXPECT_EQ(decoded->mains[0].id.toString(), "0D5D8E4A-3C1B-4F2E-9A77-1B2C3D4E5F60");
    EXPECT_EQ(decoded->mains[0].nextFire, Timestamp{789284700});
    // 18446744073709551615 is 2^64 - 1, which has no exact double, so it is read as 2^64. As a
    // timestamp it is accepted although it is too large for a signed integer.
    EXPECT_EQ(decoded->completedOccurrences,
              (std::vector<Timestamp>{Timestamp{-1}, Timestamp{0.5}, Timestamp{0x1p64}}));

    // An empty weekday list stays empty rather than taking the default.
    const auto noDays = decodeStateDocument(R"({"settings":{"weekdays":[]}})");
    // Missing and empty mean different things: a missing list gives all seven days, an empty one
    // gives none.
    ASSERT_TRUE(noDays);
    EXPECT_TRUE(noDays->settings.weekdays.empty());
}

// One malformed member anywhere rejects the whole document.
TEST(StateDocument, RejectsMalformedMembers) {
    const json valid = json::parse(fullText);
    // The unchanged document has to be readable first, or every rejection below could come from
    // something other than the replaced member. dump() sorts members by name, so this also shows
    // that the reader does not depend on their order.
    ASSERT_TRUE(decodeStateDocument(valid.dump()));

    struct Case {
        const char* pointer;
        const char* replacement; // JSON text; null removes the member
    };
    // An empty pointer replaces the whole document, and a pointer ending in a slash names a member
    // whose name is empty. Some numbers are picked to catch narrowing: 4294967303 is 2^32 + 7 and
    // would turn into a valid hour 7 if cut to 32 bits, and 2147483648 is one more than the
    // largest int.
    const Case cases[] = {
        {"", R"([])"},
        {"", R"(null)"},
        {"/settings", R"([])"},
        {"/settings/isEnabled", R"(1)"},
        {"/settings/hour", R"(24)"},
        {"/settings/hour", R"(-1)"},
        {"/settings/hour", R"(7.5)"},
        {"/settings/hour", R"("7")"},
        {"/settings/hour", R"(4294967303)"},
        {"/settings/minute", R"(60)"},
        {"/settings/weekdays", R"("1,2")"},
        {"/settings/weekdays", R"([1, null])"},
        {"/settings/weekdays", R"([0])"},
        {"/settings/weekdays", R"([8])"},
        {"/settings/weekdays", R"([2.5])"},
        {"/settings/sameTimeEveryDay", R"("true")"},
        {"/settings/dayTimes", R"([])"},
        {"/settings/dayTimes/x", R"({"hour":6,"minute":0})"},
        {"/settings/dayTimes/8", R"({"hour":6,"minute":0})"},
        {"/settings/dayTimes/0", R"({"hour":6,"minute":0})"},
        {"/settings/dayTimes/ 2", R"({"hour":6,"minute":0})"},
        {"/settings/dayTimes/2.0", R"({"hour":6,"minute":0})"},
        {"/settings/dayTimes/+2", R"({"hour":6,"minute":0})"},
        {"/settings/dayTimes/", R"({"hour":6,"minute":0})"},
        {"/settings/dayTimes/01", R"({"hour":6,"minute":0})"}, // "1" is there too
        {"/settings/dayTimes/1/minute", nullptr},
        {"/settings/dayTimes/1/hour", R"(30)"},
        {"/settings/dayTimes/1", R"(null)"},
        {"/settings/locksSettings", R"(0)"},
        {"/settings/dayOverride", R"("ma\u00f1ana")"},
        {"/armedSince", R"("now")"},
        {"/armedSince", R"(true)"},
        {"/mains", R"({})"},
        {"/mains/0", R"(5)"},
        {"/mains/0/id", nullptr},
        {"/mains/0/id", R"(null)"},
        {"/mains/0/id", R"(42)"},
        {"/mains/0/id", R"("not-a-uuid")"},
        {"/mains/0/id", R"("{0D5D8E4A-3C1B-4F2E-9A77-1B2C3D4E5F60}")"},
        {"/mains/0/id", R"("0D5D8E4A3C1B4F2E9A771B2C3D4E5F60")"},
        {"/mains/0/id", R"("0D5D8E4A-3C1B-4F2E-9A77-1B2C3D4E5F6G")"},
        {"/mains/0/weekday", R"(0)"},
        {"/mains/0/weekday", R"(8)"},
        {"/mains/0/hour", nullptr},
        {"/mains/0/minute", R"(75)"},
        {"/mains/0/sound", R"(5)"},
        {"/mains/0/nextFire", nullptr},
        {"/mains/0/isOneShot", R"("no")"},
        {"/dayOverrideAlarm", R"([])"},
        {"/dayOverrideAlarm/occurrence", nullptr},
        {"/retries/0/fireDate", nullptr},
        {"/retries/0/occurrence", R"("x")"},
        {"/test/id", nullptr},
        {"/test/sound", R"(false)"},
        {"/completedOccurrences", R"(789284700)"},
        {"/completedOccurrences/0", R"(null)"},
        {"/completedOccurrences/0", R"("789284700")"},
        {"/firstRings/0/ringAt", nullptr},
        {"/history/0/completedAt", nullptr},
        {"/history/0/solved", R"(2147483648)"},
        {"/history/0/mistakes", R"(1.5)"},
        {"/history/0/isTest", R"(0)"},
        {"/history/0/ringAt", R"("ayer")"},
        {"/history/0/sound", R"([])"},
        {"/history/1", R"([])"},
        {"/settingsUnlockedUntil", R"({})"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new copy, so exactly one member differs from the valid document
        // and earlier replacements do not pile up.
        json document = valid;
        const json::json_pointer pointer(c.pointer);
        // A null pointer here and the text "null" are different cases: the first removes the
        // member, the second keeps it with a null value. For a required member such as an alarm's
        // id both must be rejected.
        if (c.replacement == nullptr) {
            document[pointer.parent_pointer()].erase(pointer.back());
        } else {
            // Indexing by pointer adds a member that is not there yet, which is how dayTimes gains
            // the key "8" or "+2" beside its valid entries.
            document[pointer] = json::parse(c.replacement);
        }
        SCOPED_TRACE(document.dump());
        EXPECT_EQ(decodeStateDocument(document.dump()), std::nullopt);
    }
}

TEST(StateDocument, RejectsTextThatIsNotOneJsonDocument) {
    // Texts holding a NUL are given a length or the sv suffix, because a view built from a plain
    // pointer would stop at the NUL and test a shorter text. A reader that took NUL as the end of
    // input would wrongly accept the last two. 1e400 is valid JSON but larger than any double.
    for (const std::string_view text : {
             std::string_view(""),
             std::string_view("   "),
             std::string_view("{"),
             std::string_view("{}{}"),
             std::string_view("{} x"),
             std::string_view(R"({"armedSince":1,})"),
             std::string_view("/* note */ {}"),
             std::string_view(R"({"armedSince":NaN})"),
             std::string_view(R"({"armedSince":1e400})"),
             std::string_view(R"({"armedSince":-1e400})"),
             std::string_view(R"({"history":[{"occurrence":1,"completedAt":2,"solved":3,)"
                              R"("mistakes":4,"isTest":true,"sound":")"
                              "\xc3\x28"
                              R"("}]})"),
             std::string_view("{\"a\":\"\0\"}", 9),
             // The text goes on after a NUL byte.
             "{}\0"sv,
             "{\"settings\":{\"isEnabled\":true}}\0 x"sv,
         }) {
        SCOPED_TRACE(text);
        EXPECT_EQ(decodeStateDocument(text), std::nullopt);
    }
}

// As in any JSON object, the last of two members with one name counts.
TEST(StateDocument, RepeatedMemberNamesKeepTheLastValue) {
    struct Case {
        const char* text;
        std::optional<AlarmSettings> settings; // absent: unreadable
    };
    // The expected settings are the defaults with one change, so a case also fails if a repeated
    // member disturbs a setting it does not name.
    AlarmSettings six;
    six.hour = 6;
    AlarmSettings sevenOnMonday;
    sevenOnMonday.dayTimes = {{1, {7, 0}}};
    // A value that is later replaced is not judged: hour 30 followed by 6 is accepted, 6 followed
    // by 30 is rejected. Replacement is whole, not a merge: settings with hour 6 followed by null
    // gives fresh settings, and a null day followed by a valid one is accepted.
    for (const Case& c : {
             Case{R"({"settings":{"hour":30,"hour":6}})", six},
             Case{R"({"settings":{"hour":6,"hour":30}})", std::nullopt},
             Case{R"({"settings":{"hour":6},"settings":null})", AlarmSettings{}},
             Case{R"({"settings":{"dayTimes":{"1":null,"1":{"hour":7,"minute":0}}}})",
                  sevenOnMonday},
             Case{R"({"settings":{"dayTimes":{"1":{"hour":6,"minute":0},"1":{"hour":7,)"
                  R"("minute":0}}}})",
                  sevenOnMonday},
             Case{R"({"settings":{"dayTimes":{"1":{"hour":7,"minute":0},"1":[]}}})", std::nullopt},
         }) {
        SCOPED_TRACE(c.text);
        const auto decoded = decodeStateDocument(c.text);
        // Stops the test when only one side is present, so the block below dereferences two
        // optionals that both hold a value.
        ASSERT_EQ(decoded.has_value(), c.settings.has_value());
        if (decoded) {
            EXPECT_EQ(decoded->settings, *c.settings);
        }
    }
}

TEST(StateDocument, DocumentsLargerThanTheLimitAreUnreadable) {
    std::string text = "{}";
    // Leading spaces are valid JSON, so size alone decides the result. Padding by the limit minus
    // 2 makes the text exactly as long as the limit, which is still accepted; the one space added
    // next takes it over.
    text.insert(0, maximumStateDocumentSize - text.size(), ' ');
    EXPECT_EQ(decodeStateDocument(text), AlbrisaState{});
    text.insert(0, " ");
    EXPECT_EQ(decodeStateDocument(text), std::nullopt);
}

// Every allocation of the reader fails in turn; each failure must leave the document unread
// rather than end the process.
TEST(StateDocument, RunningOutOfMemoryLeavesTheDocumentUnread) {
    const std::string text(fullText);
    // The loop runs in a child process, so its exit and the changed counter do not reach the other
    // tests. An exception that escapes the reader, or a call to terminate, ends the child with
    // something other than exit code 0 and fails the test.
    EXPECT_EXIT(
        {
            for (long allowed = 0;; ++allowed) {
                // The budget grows by one each round, so the failure moves from the first
                // allocation to the next. If reading needs three, budgets 0, 1 and 2 give no state
                // and 3 gives one, which ends the loop.
                allocationsBeforeFailure = allowed;
                auto decoded = decodeStateDocument(text);
                // Has to be reset before anything else allocates: fullState() below builds strings
                // and lists and would throw on whatever is left of the budget.
                allocationsBeforeFailure = -1;
                if (decoded) {
                    // The first state given back must be the complete one. If the reader swallowed
                    // a failed allocation and returned a state with something missing, the child
                    // would exit with 1.
                    std::exit(*decoded == fullState() ? 0 : 1);
                }
            }
        },
        testing::ExitedWithCode(0), "");
}

TEST(StateDocument, DeepNestingNeitherOverflowsNorRejects) {
    constexpr std::size_t depth = 200'000;
    const std::string nested = std::string(depth, '[') + std::string(depth, ']');
    // The nesting sits in an unknown member, so it must be skipped without affecting the result. A
    // reader that called itself once for each level could use up the stack at 200,000 levels.
    EXPECT_EQ(decodeStateDocument(R"({"future":)" + nested + "}"), AlbrisaState{});
    // Here the array is the document itself, so it is refused for not being an object, and still
    // has to get there without overflowing.
    EXPECT_EQ(decodeStateDocument(nested), std::nullopt);
}

// A reader must give a state or "unreadable" for any bytes, and what it accepts must survive
// being written and read again.
void expectReadsSafely(std::string_view bytes) {
    std::optional<AlbrisaState> decoded;
    // The result is declared outside because the macro takes a statement. ASSERT returns from this
    // helper, not from the test that called it, so a caller's loop goes on with its next input.
    ASSERT_NO_THROW(decoded = decodeStateDocument(bytes));
    if (decoded) {
        const std::string text = encodeStateDocument(*decoded);
        const auto again = decodeStateDocument(text);
        ASSERT_TRUE(again) << text;
        EXPECT_EQ(*again, *decoded);
        // Compared with the first written text, not with the input bytes, since accepted input
        // need not be in the written form: an hour given as 7.0 is written as 7.
        EXPECT_EQ(encodeStateDocument(*again), text);
    }
}

TEST(StateDocument, DamagedDocumentsNeverThrow) {
    const std::string text(fullText);
    // Includes both length 0 and the full length, so cuts fall inside names, numbers, escapes and
    // the two-byte á as well as between members.
    for (std::size_t length = 0; length <= text.size(); ++length) {
        expectReadsSafely(std::string_view(text).substr(0, length));
    }
    // A fixed seed gives the same damaged texts on each run, because the standard defines this
    // engine's output exactly and the values are reduced with % rather than a library
    // distribution.
    std::mt19937_64 random(20260105);
    // Mostly characters that mean something in JSON, so that many edits give text that is still
    // nearly valid and gets far into the reader. The last two bytes break UTF-8.
    const std::string alphabet = "{}[]:,\"0123456789.-+eE \\u/nulltruefalse\xff\xc3";
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = text;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < edits; ++i) {
            // Edits overwrite and do not insert or remove, so the length stays that of the full
            // text and the index is in range. Two edits may hit the same place.
            const std::size_t at = random() % damaged.size();
            damaged[at] = alphabet[random() % alphabet.size()];
        }
        expectReadsSafely(damaged);
    }
}

// Random states with random optionals, lists, texts and timestamps, reproducible by seed.
class StateGenerator {
public:
    explicit StateGenerator(std::uint64_t seed) : random_(seed) {}

    // Builds one state from the generator's single random sequence. Adding, removing or moving a
    // draw changes everything generated after it, for this state and the later ones.
    AlbrisaState state() {
        AlbrisaState state;
        AlarmSettings& s = state.settings;
        s.isEnabled = coin();
        s.hour = integer(0, 23);
        s.minute = integer(0, 59);
        // A default state already has all seven weekdays, so without clearing the set the
        // insertions below would change nothing. dayTimes starts out empty and needs no such step.
        s.weekdays.clear();
        for (Weekday day = 1; day <= 7; ++day) {
            if (coin()) {
                s.weekdays.insert(day);
            }
        }
        s.sameTimeEveryDay = coin();
        for (Weekday day = 1; day <= 7; ++day) {
            if (coin()) {
                s.dayTimes[day] = AlarmTime{integer(0, 23), integer(0, 59)};
            }
        }
        s.locksSettings = coin();
        s.dayOverride = maybe([&] { return timestamp(); });
        // Both bounds are inclusive, so these are indexes 0 to 2 and 0 to 11. They have to follow
        // the two arrays: a shorter array would be read past its end, and an added value would not
        // be picked.
        s.difficulty = allChallengeDifficulties[static_cast<std::size_t>(integer(0, 2))];
        s.challengeDuration = allChallengeDurations[static_cast<std::size_t>(integer(0, 11))];
        state.armedSince = timestamp();
        // The draws inside the braces happen from left to right, which the language guarantees for
        // a braced list but not for function arguments. The same seed therefore gives the same
        // fields with any compiler's evaluation order.
        state.mains = list(8, [&] {
            return MainAlarmRecord{uuid(),
                                   integer(1, 7),
                                   integer(0, 23),
                                   integer(0, 59),
                                   maybe([&] { return text(); }),
                                   timestamp(),
                                   maybe([&] { return coin(); })};
        });
        state.dayOverrideAlarm = maybe([&] { return DayOverrideRecord{uuid(), timestamp()}; });
        state.retries = list(16, [&] { return RetryRecord{uuid(), timestamp(), timestamp()}; });
        state.test =
            maybe([&] { return TestRecord{uuid(), timestamp(), maybe([&] { return text(); })}; });
        state.completedOccurrences = list(60, [&] { return timestamp(); });
        state.firstRings = list(60, [&] { return FirstRing{timestamp(), timestamp()}; });
        // The solved count takes any int, negative ones included, so both ends of the range must
        // survive. One more than the largest is among the rejected values above.
        state.history = list(40, [&] {
            return WakeRecord{
                timestamp(),
                timestamp(),
                integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()),
                integer(0, 1000),
                coin(),
                maybe([&] { return text(); }),
                maybe([&] { return timestamp(); })};
        });
        state.settingsUnlockedUntil = maybe([&] { return timestamp(); });
        return state;
    }

private:
    bool coin() { return random_() % 2 == 0; }
    int integer(int low, int high) {
        // The standard leaves the distribution's method to each library, so a seed repeats the
        // same states with one standard library but not necessarily with another.
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    // Calls make when the coin gives a value and not otherwise, so an absent member uses one draw
    // and a present one uses more. The return type is worked out from make, which lets optionals
    // nest, as for a test record with an optional sound.
    template <typename Make> auto maybe(Make make) -> std::optional<decltype(make())> {
        if (coin()) {
            return std::nullopt;
        }
        return make();
    }

    // Creates the elements first and then assigns them in order, so the element type must be
    // default-constructible. A size of zero is possible, which covers empty lists.
    template <typename Make> auto list(int maxSize, Make make) -> std::vector<decltype(make())> {
        std::vector<decltype(make())> result(static_cast<std::size_t>(integer(0, maxSize)));
        for (auto& element : result) {
            element = make();
        }
        return result;
    }

    Timestamp timestamp() {
        // Draws of 4 and 5 both reach the default branch, so about a third of the timestamps are
        // arbitrary finite doubles.
        switch (integer(0, 5)) {
        case 0: // whole seconds around now
            return Timestamp{static_cast<double>(integer(700'000'000, 900'000'000))};
        case 1: { // a fraction exact in binary
            // At most 10^9 plus a multiple of 1/8 needs far fewer than the 53 bits of a double, so
            // the sum is exact; 5 and 7/8 gives 5.875, for example.
            const double whole = integer(-1'000'000'000, 1'000'000'000);
            return Timestamp{whole + integer(0, 7) / 8.0};
        }
        case 2: // any fraction
            return Timestamp{std::uniform_real_distribution<double>(-1e10, 1e10)(random_)};
        case 3:
            return Timestamp::distantPast();
        default: { // any finite double, from tiny to huge
            double seconds = 0;
            // Random bits are copied into the double with memcpy, which avoids an aliasing
            // violation. Infinities and NaN are drawn again because the writer replaces them with
            // finite numbers, so such a state could not come back equal.
            do {
                const std::uint64_t bits = random_();
                std::memcpy(&seconds, &bits, sizeof seconds);
            } while (!std::isfinite(seconds));
            return Timestamp{seconds};
        }
        }
    }

    Uuid uuid() {
        std::array<std::uint8_t, 16> bytes{};
        // Each byte keeps the low 8 bits of its own draw. No version or variant bits are set, so
        // reading must not depend on them.
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(random_());
        }
        return Uuid(bytes);
    }

    std::string text() {
        // Each piece is valid UTF-8, so joined pieces are too; invalid bytes would be written as
        // U+FFFD and fail the equality check. The NUL piece needs its explicit length, or it would
        // be an empty view.
        static constexpr std::string_view pieces[] = {"alba.caf",
                                                      "Amanecer",
                                                      "ñandú",
                                                      "😀",
                                                      "\"",
                                                      "\\",
                                                      "/",
                                                      "\n\t",
                                                      "\x01",
                                                      "\x7f",
                                                      "",
                                                      " ",
                                                      std::string_view("\0", 1)};
        std::string result;
        // Counts down so that the random length, 0 to 4, is drawn once. With the draw in the loop
        // condition a new limit would be picked at each step.
        for (int i = integer(0, 4); i > 0; --i) {
            result += pieces[static_cast<std::size_t>(
                integer(0, static_cast<int>(std::size(pieces)) - 1))];
        }
        return result;
    }

    // Every helper draws from this engine, so the order of their calls decides what is generated.
    std::mt19937_64 random_;
};

TEST(StateDocument, GeneratedStatesSurviveWritingAndReading) {
    // One generator serves all 400 states, so state 17 depends on the 17 before it and cannot be
    // made alone from the seed. The failure messages therefore include the whole document.
    StateGenerator generator(0xA1B815A);
    for (int i = 0; i < 400; ++i) {
        const AlbrisaState state = generator.state();
        const std::string text = encodeStateDocument(state);
        const auto decoded = decodeStateDocument(text);
        ASSERT_TRUE(decoded) << "state " << i << ": " << text;
        ASSERT_EQ(*decoded, state) << "state " << i << ": " << text;
        // Equal states must also give equal bytes, which catches a difference that equality does
        // not see, such as the sign of a zero.
        ASSERT_EQ(encodeStateDocument(*decoded), text);
    }
}

} // namespace
} // namespace albrisa
