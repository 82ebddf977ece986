// Saving the largest state document through the key-value store, against the atomic write of the
// same bytes to a plain file. Both sync to disk, so the directory must not be on tmpfs; it is
// TMPDIR or /tmp.

#include "model/state_document.h"
#include "platform/sqlite_key_value_store.h"
#include "support/temporary_directory.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace albrisa {
namespace {

namespace fs = std::filesystem;

// Makes a repeatable id, so the documents do not vary between runs. The low 16 bits of n fill the
// last two bytes, high byte first: 300 ends in 01 2c. Ids are distinct for n from 0 to 65535.
Uuid uuidNumber(int n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = 0x4a;
    bytes[14] = static_cast<std::uint8_t>(n >> 8);
    bytes[15] = static_cast<std::uint8_t>(n);
    return Uuid(bytes);
}

// Every list at its bound, every optional field present.
AlbrisaState maximumState() {
    const Timestamp start{800000000.0}; // 2026
    AlbrisaState state;
    state.settings.isEnabled = true;
    state.settings.sameTimeEveryDay = false;
    for (Weekday day = firstWeekdayNumber; day <= lastWeekdayNumber; ++day) {
        state.settings.dayTimes[day] = AlarmTime{6, 30 + day};
        state.mains.push_back(MainAlarmRecord{uuidNumber(day), day, 6, 30 + day,
                                              "Amanecer en la sierra.caf", start + day * 86400.0,
                                              false});
    }
    state.settings.dayOverride = start + 3600.5;
    state.armedSince = start - 86400.25;
    state.dayOverrideAlarm = DayOverrideRecord{uuidNumber(100), start + 3600.5};
    for (int i = 0; i < 15; ++i) {
        state.retries.push_back(RetryRecord{uuidNumber(200 + i), start, start + 60.0 * (i + 1)});
    }
    state.test = TestRecord{uuidNumber(300), start + 60.0, "Campanas del puerto.caf"};
    for (int i = 0; i < 60; ++i) {
        // Oldest first: i = 0 lies 60 days before start and i = 59 one day before.
        const Timestamp occurrence = start - 86400.0 * (60 - i);
        state.completedOccurrences.push_back(occurrence);
        state.firstRings.push_back(FirstRing{occurrence, occurrence + 0.731});
    }
    for (int i = 0; i < 3710; ++i) {
        // Newest first, unlike the lists above: i = 0 lies one day before start and i = 3709 lies
        // 3710 days before, a little over ten years. The added fraction reaches about 458 s at the
        // end, far less than a day, so the order holds while most times are not whole seconds.
        const Timestamp occurrence = start - 86400.0 * (i + 1) + 0.123456789 * i;
        state.history.push_back(WakeRecord{occurrence, occurrence + 183.456789123, 20 + i % 17,
                                           i % 5, i < 10, "Amanecer en la sierra",
                                           occurrence + 0.987654321});
    }
    state.settingsUnlockedUntil = start + 300.0;
    return state;
}

// The largest document, and the one saved after the next wake completes: a new history entry in
// front shifts every later byte, as a real save does. Saving the same bytes again would cost the
// store nothing, since SQLite skips pages whose content does not change.
struct Documents {
    std::string before;
    std::string after;
};

// Built on the first call and then shared by all the benchmarks here, which receive a reference
// that stays valid until the program ends.
const Documents& maximumDocuments() {
    static const Documents documents = [] {
        AlbrisaState state = maximumState();
        // The first document has to be encoded here, before the changes below touch the same
        // state.
        Documents result{encodeStateDocument(state), {}};
        // The newest entry lies one day before start, so the added wake falls on start itself.
        const Timestamp occurrence = state.history.front().occurrence + 86400.0;
        state.markCompleted(occurrence);
        state.appendHistory(WakeRecord{occurrence, occurrence + 95.25, 14, 2, false,
                                       "Campanas del puerto", occurrence + 0.5});
        result.after = encodeStateDocument(state);
        return result;
    }();
    return documents;
}

// Skips the benchmark when the encoder gives no realistic document yet.
bool haveDocuments(benchmark::State& state) {
    // This call also builds both documents, which keeps that cost out of the timed loops that
    // follow.
    const Documents& documents = maximumDocuments();
    if (documents.before.size() < 100000 || documents.before == documents.after) {
        state.SkipWithError("the state document encoder is unfinished");
        return false;
    }
    return true;
}

void reportSize(benchmark::State& state) {
    // The size of the first document stands for every iteration, including those that save the
    // second.
    const std::size_t size = maximumDocuments().before.size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["documentBytes"] = static_cast<double>(size);
}

void saveThroughStore(benchmark::State& state) {
    if (!haveDocuments(state)) {
        return;
    }
    const Documents& documents = maximumDocuments();
    albrisa::test::TemporaryDirectory directory;
    // Opened outside the loop, so only the writes are timed. Being declared after the directory,
    // the store is destroyed while its folder still exists.
    SqliteKeyValueStore store(directory.path() / "albrisa.sqlite");
    bool next = false;
    for (auto _ : state) {
        // The first save writes `before`, the second `after`, the third `before` again, so each
        // one changes what is stored.
        if (!store.write(stateDocumentKey, next ? documents.after : documents.before)) {
            state.SkipWithError("the store cannot be written");
            return;
        }
        next = !next;
    }
    reportSize(state);
}
// A synced save spends much of its time waiting for the disk, which CPU time would not show.
BENCHMARK(saveThroughStore)->UseRealTime()->Unit(benchmark::kMillisecond);

// Temporary file, sync, rename over the old one, sync the folder.
bool writeFileAtomically(const fs::path& path, const std::string& bytes) {
    // Kept beside the target because rename() cannot cross file systems.
    const fs::path temporary = path.string() + ".tmp";
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write() may take fewer bytes than it is given, so each round continues where the last
        // one stopped. An error or a count of zero ends the save with the old file untouched.
        const ssize_t n = ::write(file, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            ::close(file);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // The sync comes before the rename; otherwise a crash could leave the final name on a file
    // whose bytes never reached the disk. The close is tested first below, so the descriptor is
    // released even when the sync failed.
    const bool synced = ::fsync(file) == 0;
    if (::close(file) != 0 || !synced || ::rename(temporary.c_str(), path.c_str()) != 0) {
        return false;
    }
    // The rename changes the folder's entry, which needs a sync of its own to survive a power cut.
    // A false result from here on means the new file is in place but may not last.
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    const bool folderSynced = ::fsync(folder) == 0;
    ::close(folder);
    return folderSynced;
}

void saveToPlainFile(benchmark::State& state) {
    if (!haveDocuments(state)) {
        return;
    }
    const Documents& documents = maximumDocuments();
    albrisa::test::TemporaryDirectory directory;
    const fs::path path = directory.path() / "albrisa.json";
    bool next = false;
    for (auto _ : state) {
        // The same alternation as in saveThroughStore, so both benchmarks write the same bytes in
        // the same order.
        if (!writeFileAtomically(path, next ? documents.after : documents.before)) {
            state.SkipWithError("the file cannot be written");
            return;
        }
        next = !next;
    }
    reportSize(state);
}
BENCHMARK(saveToPlainFile)->UseRealTime()->Unit(benchmark::kMillisecond);

// A launch: open the store and read the document.
void loadThroughStore(benchmark::State& state) {
    if (!haveDocuments(state)) {
        return;
    }
    const std::string& document = maximumDocuments().before;
    albrisa::test::TemporaryDirectory directory;
    const fs::path path = directory.path() / "albrisa.sqlite";
    // This store is a temporary, destroyed once the condition has been evaluated, so it is gone
    // before the timed loop opens the same path.
    if (!SqliteKeyValueStore(path).write(stateDocumentKey, document)) {
        state.SkipWithError("the store cannot be written");
        return;
    }
    for (auto _ : state) {
        // A new store in each round puts its opening and its destruction inside the measured time.
        SqliteKeyValueStore store(path);
        auto value = store.read(stateDocumentKey);
        // Both levels of the result must hold something before the size can be read. Comparing
        // sizes alone keeps the check cheap inside the timed loop.
        if (!value || !*value || (*value)->size() != document.size()) {
            state.SkipWithError("the document does not read back");
            return;
        }
        benchmark::DoNotOptimize(value);
    }
    reportSize(state);
}
BENCHMARK(loadThroughStore)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace albrisa
