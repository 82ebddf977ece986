/*
 * Converts the application state to JSON text and back. Encoding walks the state once through a
 * streaming writer. Decoding checks the raw bytes, parses them into a flat tree and then applies
 * small readers, each giving an optional, that are combined into readers for records, lists and
 * the whole state. A malformed value travels up as an absent result and rejects the document,
 * except for the difficulty and challenge duration, which fall back to defaults. The member names
 * are spelled separately in the writers and readers and must stay equal: a mismatch in an optional
 * member would silently load its default.
 */
#include "model/state_document.h"

#include "model/json_tree.h"
#include "model/state_document_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace albrisa {

namespace {

// ---- Writing ----

void write(StateDocumentWriter& w, const AlarmTime& time) {
    w.beginObject();
    w.member("hour", time.hour);
    w.member("minute", time.minute);
    w.endObject();
}

void write(StateDocumentWriter& w, const AlarmSettings& settings) {
    w.beginObject();
    w.member("isEnabled", settings.isEnabled);
    w.member("hour", settings.hour);
    w.member("minute", settings.minute);
    w.key("weekdays");
    w.beginArray();
    // The weekdays are kept in a set, so they are written in ascending order without duplicates.
    for (Weekday weekday : settings.weekdays) {
        w.value(weekday);
    }
    w.endArray();
    w.member("sameTimeEveryDay", settings.sameTimeEveryDay);
    w.key("dayTimes");
    w.beginObject();
    for (const auto& [weekday, time] : settings.dayTimes) {
        // JSON member names must be strings, so weekday 3 becomes "3"; readDayTimes turns it back
        // into a number through decimalKey.
        w.key(std::to_string(weekday));
        write(w, time);
    }
    w.endObject();
    w.member("locksSettings", settings.locksSettings);
    // An absent optional leaves its name out instead of writing null. The reader treats both the
    // same way.
    if (settings.dayOverride) {
        w.member("dayOverride", *settings.dayOverride);
    }
    w.member("difficulty", static_cast<int>(settings.difficulty));
    // Written in seconds. The shortest listed duration is 15, so readChallengeDuration cannot
    // mistake a written value for one of the old minute values.
    w.member("challengeDuration", seconds(settings.challengeDuration));
    w.endObject();
}

void write(StateDocumentWriter& w, const MainAlarmRecord& main) {
    w.beginObject();
    w.member("id", main.id.toString());
    w.member("weekday", main.weekday);
    w.member("hour", main.hour);
    w.member("minute", main.minute);
    if (main.sound) {
        w.member("sound", *main.sound);
    }
    w.member("nextFire", main.nextFire);
    // This tests presence, not the flag itself: a stored false is written as false and stays
    // distinct from an absent one.
    if (main.isOneShot) {
        w.member("isOneShot", *main.isOneShot);
    }
    w.endObject();
}

void write(StateDocumentWriter& w, const DayOverrideRecord& alarm) {
    w.beginObject();
    w.member("id", alarm.id.toString());
    w.member("occurrence", alarm.occurrence);
    w.endObject();
}

void write(StateDocumentWriter& w, const RetryRecord& retry) {
    w.beginObject();
    w.member("id", retry.id.toString());
    w.member("occurrence", retry.occurrence);
    w.member("fireDate", retry.fireDate);
    w.endObject();
}

void write(StateDocumentWriter& w, const TestRecord& test) {
    w.beginObject();
    w.member("id", test.id.toString());
    w.member("occurrence", test.occurrence);
    if (test.sound) {
        w.member("sound", *test.sound);
    }
    w.endObject();
}

// Gives plain instants the same call shape as the records, so that writeList can also write
// completedOccurrences.
void write(StateDocumentWriter& w, Timestamp instant) {
    w.value(instant);
}

void write(StateDocumentWriter& w, const FirstRing& ring) {
    w.beginObject();
    w.member("occurrence", ring.occurrence);
    w.member("ringAt", ring.ringAt);
    w.endObject();
}

void write(StateDocumentWriter& w, const WakeRecord& wake) {
    w.beginObject();
    w.member("occurrence", wake.occurrence);
    w.member("completedAt", wake.completedAt);
    w.member("solved", wake.solved);
    w.member("mistakes", wake.mistakes);
    w.member("isTest", wake.isTest);
    if (wake.sound) {
        w.member("sound", *wake.sound);
    }
    if (wake.ringAt) {
        w.member("ringAt", *wake.ringAt);
    }
    w.endObject();
}

template <typename T>
void writeList(StateDocumentWriter& w, std::string_view name, const std::vector<T>& list) {
    // The overload of write is chosen by the element type and emits only the value. An empty list
    // still writes its name and an empty array.
    w.key(name);
    w.beginArray();
    for (const T& element : list) {
        write(w, element);
    }
    w.endArray();
}

// ---- Reading ----
//
// Every reader gives the value, or absent when the JSON value has the wrong type or value;
// one absent value anywhere rejects the whole document.

// A member's value, or absent when it is missing or JSON null (both mean absent).
std::optional<JsonValue> member(JsonValue object, std::string_view name) {
    // find gives the last member with the name, so {"hour":7,"hour":null} counts as having no
    // hour; the earlier 7 is not used.
    const auto value = object.find(name);
    if (!value || value->isNull()) {
        return std::nullopt;
    }
    return value;
}

// A JSON number with an integral value that fits `long long`; 7.0 counts, 7.5 does not.
std::optional<long long> readInteger(JsonValue value) {
    if (value.kind() == JsonKind::signedInteger) {
        return value.signedInteger();
    }
    if (value.kind() == JsonKind::unsignedInteger) {
        const std::uint64_t number = value.unsignedInteger();
        // The test comes before the cast because the upper half of the unsigned range has no long
        // long equivalent: 9223372036854775807 passes, 9223372036854775808 does not.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
            return std::nullopt;
        }
        return static_cast<long long>(number);
    }
    if (value.kind() == JsonKind::floating) {
        const double number = value.floating();
        // Every integral double in [-2^63, 2^63) converts to long long exactly.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -0x1p63 &&
            number < 0x1p63) {
            // The tests above must come first: converting NaN or an out-of-range double to an
            // integer is undefined behaviour.
            return static_cast<long long>(number);
        }
    }
    return std::nullopt;
}

// Both bounds are inclusive. They are compared as long long before narrowing, so 4294967303 is
// rejected as an hour instead of wrapping to 7.
std::optional<int> readIntegerIn(JsonValue value, int low, int high) {
    const auto number = readInteger(value);
    if (!number || *number < low || *number > high) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

std::optional<int> readInt(JsonValue value) {
    return readIntegerIn(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}
std::optional<int> readHour(JsonValue value) {
    return readIntegerIn(value, 0, 23);
}
std::optional<int> readMinute(JsonValue value) {
    return readIntegerIn(value, 0, 59);
}
std::optional<Weekday> readWeekday(JsonValue value) {
    return readIntegerIn(value, firstWeekdayNumber, lastWeekdayNumber);
}

// Any finite JSON number.
std::optional<Timestamp> readTimestamp(JsonValue value) {
    // number() reads the payload bits of any other kind as a double, so without this test true or
    // a string would turn into a meaningless instant.
    if (!value.isNumber()) {
        return std::nullopt;
    }
    // Integers are accepted as well as fractions. Beyond 2^53 the conversion to double may round
    // them.
    const double seconds = value.number();
    if (!std::isfinite(seconds)) {
        return std::nullopt;
    }
    return Timestamp{seconds};
}

std::optional<bool> readBool(JsonValue value) {
    // Only true and false are accepted; 0 and 1 are numbers and fail.
    if (!value.isBoolean()) {
        return std::nullopt;
    }
    return value.boolean();
}

std::optional<std::string> readString(JsonValue value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    // The text is copied because the view points into the tree, which is destroyed when
    // decodeStateDocument returns. The kind test above matters too: for a number, text() would use
    // the payload as an offset into the text buffer.
    return std::string(value.text());
}

// The canonical 8-4-4-4-12 form; lower-case digits are accepted too.
std::optional<Uuid> readUuid(JsonValue value) {
    if (!value.isString()) {
        return std::nullopt;
    }
    return Uuid::parse(value.text());
}

// A member that must be present and well formed.
template <typename T, typename Read>
bool readRequired(JsonValue object, std::string_view name, Read read, T& out) {
    // JSON null counts as missing, so "id": null fails the record just as leaving the member out
    // does.
    const auto value = member(object, name);
    if (!value) {
        return false;
    }
    auto parsed = read(*value);
    if (!parsed) {
        return false;
    }
    // Assigned only after the value has parsed, so a failure leaves the target as it was.
    out = std::move(*parsed);
    return true;
}

// A member whose absence keeps `out` as it is (a default or an absent optional); when present it
// must be well formed.
template <typename T, typename Read>
bool readIfPresent(JsonValue object, std::string_view name, Read read, T& out) {
    // For example, settings without "hour" keep the default hour, while "hour": 24 is present but
    // out of range and rejects the document.
    const auto value = member(object, name);
    if (!value) {
        return true;
    }
    auto parsed = read(*value);
    if (!parsed) {
        return false;
    }
    // This serves plain and optional fields alike: assigning a parsed value to an optional field
    // makes it present.
    out = std::move(*parsed);
    return true;
}

// Builds an array reader from a reader of one element, taking the element type from the optional
// that the reader returns. The reader is captured by value, so the result does not depend on this
// call's argument staying alive. One bad element discards the whole list.
template <typename Read> auto listOf(Read read) {
    using Element = typename std::invoke_result_t<Read, JsonValue>::value_type;
    return [read](JsonValue value) -> std::optional<std::vector<Element>> {
        if (!value.isArray()) {
            return std::nullopt;
        }
        std::vector<Element> list;
        // size() is the number of elements the parser actually met, so the reservation is bounded
        // by the document's length. It means that only for arrays, hence the kind test first.
        list.reserve(value.size());
        for (const JsonValue element : value.elements()) {
            auto parsed = read(element);
            if (!parsed) {
                return std::nullopt;
            }
            list.push_back(std::move(*parsed));
        }
        return list;
    };
}

std::optional<AlarmTime> readAlarmTime(JsonValue value) {
    AlarmTime time;
    // Both members are required, so a day's entry cannot take its minute from a default. The chain
    // stops at the first failure.
    if (!value.isObject() || !readRequired(value, "hour", readHour, time.hour) ||
        !readRequired(value, "minute", readMinute, time.minute)) {
        return std::nullopt;
    }
    return time;
}

std::optional<std::set<Weekday>> readWeekdays(JsonValue value) {
    if (!value.isArray()) {
        return std::nullopt;
    }
    // An empty array gives an empty set, which is a valid value and replaces the default. A
    // missing "weekdays" member keeps the default instead.
    std::set<Weekday> weekdays;
    for (const JsonValue element : value.elements()) {
        const auto weekday = readWeekday(element);
        if (!weekday) {
            return std::nullopt;
        }
        weekdays.insert(*weekday); // duplicates collapse
    }
    return weekdays;
}

// A member name written as a decimal integer ("3", "-1", "03"), or absent.
std::optional<int> decimalKey(std::string_view name) {
    int number = 0;
    const char* end = name.data() + name.size();
    // from_chars stops at the first character it cannot use, so the end position must be checked
    // to reject "3a". An empty name, a leading space or plus sign, and a number too large for int
    // are reported as errors.
    const auto [ptr, error] = std::from_chars(name.data(), end, number);
    if (error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return number;
}

std::optional<std::map<Weekday, AlarmTime>> readDayTimes(JsonValue value) {
    if (!value.isObject()) {
        return std::nullopt;
    }
    // A repeated name keeps its last value.
    std::map<std::string_view, JsonValue> entries;
    // The keys are views into the tree's text buffer and stay valid while the tree lives. An entry
    // replaced by a later one with the same name is not validated: only the last value of each
    // spelling reaches readAlarmTime.
    for (const JsonValue name : value.memberNames()) {
        entries.insert_or_assign(name.text(), name.value());
    }
    std::map<Weekday, AlarmTime> dayTimes;
    for (const auto& [name, entry] : entries) {
        // This checks only the spelling of the number; "-1" parses here, and the range is left to
        // isValidWeekday below.
        const auto weekday = decimalKey(name);
        const auto time = readAlarmTime(entry);
        // Two spellings of one weekday ("3" and "03") are ambiguous.
        if (!weekday || !isValidWeekday(*weekday) || !time ||
            !dayTimes.emplace(*weekday, *time).second) {
            return std::nullopt;
        }
    }
    return dayTimes;
}

// Any error in the difficulty is swallowed and leaves the default.
ChallengeDifficulty readDifficulty(std::optional<JsonValue> value) {
    if (value) {
        if (const auto raw = readInteger(*value)) {
            if (const auto difficulty = challengeDifficultyFromRaw(*raw)) {
                return *difficulty;
            }
        }
    }
    // Taken from a default-constructed AlarmSettings, so the fallback follows any change to that
    // default.
    return AlarmSettings{}.difficulty;
}

// Older documents stored the duration in minutes: 1 to 10 are minutes, anything else seconds.
// Any error is swallowed and leaves the default.
ChallengeDuration readChallengeDuration(std::optional<JsonValue> value) {
    if (value) {
        if (auto raw = readInteger(*value)) {
            // The two units cannot collide while the listed durations are longer than 10 seconds.
            // A stored 5 becomes 300 and gives five minutes, 15 stays 15 seconds, and 11 stays 11,
            // matches nothing and gives the default. Adding a duration of 10 seconds or less would
            // break this rule.
            if (*raw >= 1 && *raw <= 10) {
                *raw *= 60;
            }
            if (const auto duration = challengeDurationFromRaw(*raw)) {
                return *duration;
            }
        }
    }
    return AlarmSettings{}.challengeDuration;
}

std::optional<AlarmSettings> readSettings(JsonValue value) {
    // Reading starts from the defaults, and each member that is present overwrites one, so
    // documents written before a member existed still load.
    AlarmSettings settings;
    if (!value.isObject() || !readIfPresent(value, "isEnabled", readBool, settings.isEnabled) ||
        !readIfPresent(value, "hour", readHour, settings.hour) ||
        !readIfPresent(value, "minute", readMinute, settings.minute) ||
        !readIfPresent(value, "weekdays", readWeekdays, settings.weekdays) ||
        !readIfPresent(value, "sameTimeEveryDay", readBool, settings.sameTimeEveryDay) ||
        !readIfPresent(value, "dayTimes", readDayTimes, settings.dayTimes) ||
        !readIfPresent(value, "locksSettings", readBool, settings.locksSettings) ||
        !readIfPresent(value, "dayOverride", readTimestamp, settings.dayOverride)) {
        return std::nullopt;
    }
    // These two are read outside the chain above so that a bad value in them cannot reject the
    // document.
    settings.difficulty = readDifficulty(member(value, "difficulty"));
    settings.challengeDuration = readChallengeDuration(member(value, "challengeDuration"));
    return settings;
}

std::optional<MainAlarmRecord> readMain(JsonValue value) {
    // The required members are the ones the writer puts in every record. sound and isOneShot are
    // left out when absent, so they must stay optional here.
    MainAlarmRecord main;
    if (!value.isObject() || !readRequired(value, "id", readUuid, main.id) ||
        !readRequired(value, "weekday", readWeekday, main.weekday) ||
        !readRequired(value, "hour", readHour, main.hour) ||
        !readRequired(value, "minute", readMinute, main.minute) ||
        !readIfPresent(value, "sound", readString, main.sound) ||
        !readRequired(value, "nextFire", readTimestamp, main.nextFire) ||
        !readIfPresent(value, "isOneShot", readBool, main.isOneShot)) {
        return std::nullopt;
    }
    return main;
}

std::optional<DayOverrideRecord> readDayOverrideAlarm(JsonValue value) {
    // This is the record object stored under "dayOverrideAlarm" in the document. The settings'
    // "dayOverride" member is a bare timestamp with its own reader.
    DayOverrideRecord alarm;
    if (!value.isObject() || !readRequired(value, "id", readUuid, alarm.id) ||
        !readRequired(value, "occurrence", readTimestamp, alarm.occurrence)) {
        return std::nullopt;
    }
    return alarm;
}

std::optional<RetryRecord> readRetry(JsonValue value) {
    // The writer puts all three members in every retry, so a missing one means a damaged record
    // and not an older default.
    RetryRecord retry;
    if (!value.isObject() || !readRequired(value, "id", readUuid, retry.id) ||
        !readRequired(value, "occurrence", readTimestamp, retry.occurrence) ||
        !readRequired(value, "fireDate", readTimestamp, retry.fireDate)) {
        return std::nullopt;
    }
    return retry;
}

std::optional<TestRecord> readTest(JsonValue value) {
    TestRecord test;
    if (!value.isObject() || !readRequired(value, "id", readUuid, test.id) ||
        !readRequired(value, "occurrence", readTimestamp, test.occurrence) ||
        !readIfPresent(value, "sound", readString, test.sound)) {
        return std::nullopt;
    }
    return test;
}

std::optional<FirstRing> readFirstRing(JsonValue value) {
    FirstRing ring;
    if (!value.isObject() || !readRequired(value, "occurrence", readTimestamp, ring.occurrence) ||
        !readRequired(value, "ringAt", readTimestamp, ring.ringAt)) {
        return std::nullopt;
    }
    return ring;
}

std::optional<WakeRecord> readWake(JsonValue value) {
    // A failure here is not limited to the entry. With "solved": 2.5, readInt gives nothing, so
    // this record, the history list and finally the whole state are absent.
    WakeRecord wake;
    if (!value.isObject() || !readRequired(value, "occurrence", readTimestamp, wake.occurrence) ||
        !readRequired(value, "completedAt", readTimestamp, wake.completedAt) ||
        !readRequired(value, "solved", readInt, wake.solved) ||
        !readRequired(value, "mistakes", readInt, wake.mistakes) ||
        !readRequired(value, "isTest", readBool, wake.isTest) ||
        !readIfPresent(value, "sound", readString, wake.sound) ||
        !readIfPresent(value, "ringAt", readTimestamp, wake.ringAt)) {
        return std::nullopt;
    }
    return wake;
}

std::optional<AlbrisaState> readState(JsonValue document) {
    // No top-level member is required, so {} decodes to a default AlbrisaState. Names that are not
    // looked up here are ignored, and a root that is not an object is rejected.
    AlbrisaState state;
    if (!document.isObject() ||
        !readIfPresent(document, "settings", readSettings, state.settings) ||
        !readIfPresent(document, "armedSince", readTimestamp, state.armedSince) ||
        !readIfPresent(document, "mains", listOf(readMain), state.mains) ||
        !readIfPresent(document, "dayOverrideAlarm", readDayOverrideAlarm,
                       state.dayOverrideAlarm) ||
        !readIfPresent(document, "retries", listOf(readRetry), state.retries) ||
        !readIfPresent(document, "test", readTest, state.test) ||
        !readIfPresent(document, "completedOccurrences", listOf(readTimestamp),
                       state.completedOccurrences) ||
        !readIfPresent(document, "firstRings", listOf(readFirstRing), state.firstRings) ||
        !readIfPresent(document, "history", listOf(readWake), state.history) ||
        !readIfPresent(document, "settingsUnlockedUntil", readTimestamp,
                       state.settingsUnlockedUntil)) {
        return std::nullopt;
    }
    return state;
}

} // namespace

std::string encodeStateDocument(const AlbrisaState& state) {
    // About 150 bytes per history entry and 100 per other record.
    const std::size_t expectedSize =
        1024 + 150 * state.history.size() +
        100 * (state.mains.size() + state.retries.size() + state.firstRings.size()) +
        20 * state.completedOccurrences.size();
    // With 10 history entries and 2 mains the estimate is 1024 + 1500 + 200 = 2724 bytes. The
    // settings and the single records fall under the fixed 1024.
    StateDocumentWriter w(expectedSize);
    w.beginObject();
    // key() and the following write() belong together: write() emits only a value, so nothing may
    // be written between them.
    w.key("settings");
    write(w, state.settings);
    // Written unconditionally, unlike the optional values below, though the reader accepts a
    // document without it.
    w.member("armedSince", state.armedSince);
    writeList(w, "mains", state.mains);
    if (state.dayOverrideAlarm) {
        w.key("dayOverrideAlarm");
        write(w, *state.dayOverrideAlarm);
    }
    writeList(w, "retries", state.retries);
    if (state.test) {
        w.key("test");
        write(w, *state.test);
    }
    writeList(w, "completedOccurrences", state.completedOccurrences);
    writeList(w, "firstRings", state.firstRings);
    writeList(w, "history", state.history);
    if (state.settingsUnlockedUntil) {
        w.member("settingsUnlockedUntil", *state.settingsUnlockedUntil);
    }
    w.endObject();
    // Taken after the outer object is closed, since the text is not a complete JSON value before
    // that.
    return w.take();
}

// The caller learns only that the document could not be read: excessive length, broken JSON, an
// invalid member and lack of memory all give the same absent result.
std::optional<AlbrisaState> decodeStateDocument(std::string_view bytes) {
    // nlohmann::json takes a NUL byte for the end of the text, and no document holds one.
    if (bytes.size() > maximumStateDocumentSize || bytes.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // The block covers the readers as well as the parser, because they allocate strings, lists and
    // maps of their own.
    try {
        // Each JsonValue keeps a pointer to this tree, so it must outlive the call to readState.
        // The returned state holds copies and does not need it.
        const std::optional<DocumentTree> tree = parseDocumentTree(bytes);
        if (!tree) {
            return std::nullopt;
        }
        // Node 0 is the root, and a successful parse has added at least that one node.
        return readState(JsonValue(*tree, 0));
    } catch (...) {
        // Out of memory is the only thing left that can throw; the document stays unread.
        return std::nullopt;
    }
}

} // namespace albrisa
