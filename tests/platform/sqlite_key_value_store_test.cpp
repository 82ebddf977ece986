/*
 * Tests the SQLite store against real files: missing, empty, damaged, foreign, shared between two
 * stores, and abandoned by a killed writer. Each test gets its own temporary directory and usually
 * checks a result through a second store object on the same path, so that the answer has to come
 * from the file.
 */
#include "platform/sqlite_key_value_store.h"
#include "read_result.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace albrisa {
namespace {

using namespace std::string_literals;
using test::fileBytes;
using test::TemporaryDirectory;
using test::writeFileBytes;
namespace fs = std::filesystem;

class SqliteKeyValueStoreTest : public testing::Test {
protected:
    TemporaryDirectory directory;
    // The albrisa folder does not exist when a test starts, so a test can see whether the store
    // creates it. Tests that put their own file there must create the folder first.
    fs::path storePath = directory.path() / "albrisa" / "albrisa.sqlite";
};

// Random bytes, every value 0 to 255 included.
std::string randomBytes(std::size_t size, unsigned seed) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 generator(seed);
    // The distribution is not defined for char types, hence int and the cast below.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(generator));
    }
    return bytes;
}

TEST_F(SqliteKeyValueStoreTest, MissingStoreReadsEmptyWithoutCreatingAnything) {
    SqliteKeyValueStore store(storePath);
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), absent());
    EXPECT_TRUE(store.remove("albrisa.state.v1"));
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), absent());
    // Checks the folder and not just the file, so neither the reads nor the remove may have
    // created even that.
    EXPECT_FALSE(fs::exists(storePath.parent_path()));

    // The first write creates the folder and the file.
    ASSERT_TRUE(store.write("albrisa.state.v1", "{}"));
    EXPECT_TRUE(fs::is_regular_file(storePath));
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), holds("{}"));
}

TEST_F(SqliteKeyValueStoreTest, UnreadableStoreIsUnavailableAndLeftUntouched) {
    const fs::path folder = storePath.parent_path();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; the path reaches
        // them as the argument.
        void (*make)(const fs::path& path);
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const fs::path& path) { writeFileBytes(path, "not a database\n\0\x01\x02"s); }},
        {"directory in the file's place", [](const fs::path& path) { fs::create_directory(path); }},
        {"damaged database header",
         [](const fs::path& path) {
             {
                 // The inner scope closes the store before its file is read back and overwritten.
                 SqliteKeyValueStore original(path);
                 ASSERT_TRUE(original.write("albrisa.state.v1", "{\"old\":true}"));
             }
             std::string bytes = fileBytes(path);
             ASSERT_GT(bytes.size(), 100u);
             // SQLite's header takes the first 100 bytes. The 16 that identify the format are kept
             // and the other 84 are overwritten (16 + 84 = 100), so the file still looks like a
             // database at first sight.
             bytes.replace(16, 84, std::string(84, '\xff'));
             writeFileBytes(path, bytes);
         }},
        {"database of another program",
         [](const fs::path& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             // This file is a valid database, so SQLite itself opens it without complaint; the
             // store has to refuse it for what it contains.
             EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr),
                       SQLITE_OK);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, which may be a directory in the file's place.
        fs::remove_all(folder);
        fs::create_directories(folder);
        c.make(storePath);
        const bool isFile = fs::is_regular_file(storePath);
        // Taken after the case has done its damage and before the store is opened, so any later
        // difference comes from the store.
        const std::string before = isFile ? fileBytes(storePath) : std::string();

        SqliteKeyValueStore store(storePath);
        EXPECT_EQ(readFrom(store, "albrisa.state.v1"), unavailable());
        EXPECT_EQ(store.write("albrisa.state.v1", "{\"fresh\":true}"),
                  std::unexpected(StoreError::unavailable));
        EXPECT_EQ(store.remove("albrisa.state.v1"), std::unexpected(StoreError::unavailable));

        if (isFile) {
            // Compared inside EXPECT_TRUE so that a failure does not print the whole binary file.
            EXPECT_TRUE(fileBytes(storePath) == before) << "the file was changed";
        } else {
            EXPECT_TRUE(fs::is_directory(storePath));
            EXPECT_TRUE(fs::is_empty(storePath));
        }
    }
}

// The same store object fails first and succeeds later, so a failed open must not be remembered.
TEST_F(SqliteKeyValueStoreTest, StoreThatBecomesReadableIsReadAtTheNextCall) {
    fs::create_directories(storePath.parent_path());
    writeFileBytes(storePath, "garbage that is not a database");
    SqliteKeyValueStore store(storePath);
    ASSERT_EQ(readFrom(store, "albrisa.state.v1"), unavailable());

    fs::remove(storePath);
    SqliteKeyValueStore other(storePath);
    ASSERT_TRUE(other.write("albrisa.state.v1", "{\"saved\":true}"));

    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), holds("{\"saved\":true}"));
}

TEST_F(SqliteKeyValueStoreTest, EmptyFileIsAStoreWithNothingInIt) {
    // What a crash while the file was first being created can leave behind.
    fs::create_directories(storePath.parent_path());
    // SQLite takes a file of zero bytes as an empty database, so this is not an unreadable store.
    writeFileBytes(storePath, "");
    SqliteKeyValueStore store(storePath);
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), absent());
    ASSERT_TRUE(store.write("albrisa.state.v1", "{}"));
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), holds("{}"));
}

TEST_F(SqliteKeyValueStoreTest, StoresOnOneFileSeeEachOthersChanges) {
    SqliteKeyValueStore app(storePath);
    SqliteKeyValueStore action(storePath);
    // This read happens before the file exists, yet the same object must find the file once the
    // other store has created it.
    EXPECT_EQ(readFrom(action, "albrisa.state.v1"), absent());

    ASSERT_TRUE(app.write("albrisa.state.v1", "first"));
    EXPECT_EQ(readFrom(action, "albrisa.state.v1"), holds("first"));

    ASSERT_TRUE(action.write("albrisa.state.v1", "second"));
    EXPECT_EQ(readFrom(app, "albrisa.state.v1"), holds("second"));

    ASSERT_TRUE(app.remove("albrisa.state.v1"));
    EXPECT_EQ(readFrom(action, "albrisa.state.v1"), absent());
}

TEST_F(SqliteKeyValueStoreTest, KeysAreStoredLiterally) {
    // Keys that would go wrong if they were pasted into SQL text, matched as patterns, trimmed or
    // cut at a NUL.
    const std::vector<std::string> keys = {
        "albrisa.state.v1",
        "albrisa.state.v1 ",
        "it's",
        "\"quoted\"",
        "'); DROP TABLE entries; --",
        "x' OR '1'='1",
        "%",
        "_",
        "?1",
        "",
        "clave.ñ.目覚まし",
        "nul\0inside"s,
        "nul",
    };
    SqliteKeyValueStore store(storePath);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Each key gets its own number, so two keys that were confused would show. If
        // "nul\0inside" were cut at the NUL, writing "nul" would replace its value and it would
        // read "value 12" instead of "value 11".
        ASSERT_TRUE(store.write(keys[i], "value " + std::to_string(i)));
    }
    SqliteKeyValueStore reopened(storePath);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        EXPECT_EQ(readFrom(reopened, keys[i]), holds("value " + std::to_string(i)));
    }
    // The beginning of a stored key must not match it.
    EXPECT_EQ(readFrom(reopened, "albrisa.state"), absent());
}

TEST_F(SqliteKeyValueStoreTest, LargeValueRoundTripsThroughTheFile) {
    const std::string large = randomBytes(1 << 20, 7);
    {
        SqliteKeyValueStore store(storePath);
        ASSERT_TRUE(store.write("albrisa.state.v1", large));
        // Shrinks the value from 1 MiB to 1000 bytes and then grows it again, so the last write
        // follows one that needed far less room.
        ASSERT_TRUE(store.write("albrisa.state.v1", large.substr(0, 1000)));
        ASSERT_TRUE(store.write("albrisa.state.v1", large));
    }
    SqliteKeyValueStore reopened(storePath);
    EXPECT_EQ(readFrom(reopened, "albrisa.state.v1"), holds(large));
}

TEST_F(SqliteKeyValueStoreTest, WriterKilledMidWayLeavesTheOldOrTheNewValue) {
    constexpr std::size_t size = 512 * 1024;
    const std::string first(size, 'a');
    const std::string second(size, 'b');
    {
        // Closed before the fork below, because an SQLite connection must not be carried into a
        // child process.
        SqliteKeyValueStore store(storePath);
        ASSERT_TRUE(store.write("albrisa.state.v1", first));
    }
    // The file is not reset between rounds, so each one starts from whichever whole value the last
    // kill left.
    for (const int delay : {0, 1, 3, 10, 30}) { // milliseconds before the kill
        SCOPED_TRACE(delay);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            // Alternate the two values until killed.
            SqliteKeyValueStore writer(storePath);
            for (int i = 0;; ++i) {
                // Even rounds write second, so the very first write already changes the initial
                // value.
                if (!writer.write("albrisa.state.v1", i % 2 == 0 ? second : first)) {
                    // _exit ends the child without running the exit handlers and stream flushes it
                    // inherited from the test process. It also makes WIFSIGNALED false, so the
                    // parent sees that a write failed.
                    _exit(1);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so the reader below does not compete with a live
        // writer or its locks.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed before it was killed";

        SqliteKeyValueStore reader(storePath);
        const auto value = reader.read("albrisa.state.v1");
        // The read must succeed and find the key even at delay 0, when the child may not have
        // written anything, since a complete value was there before.
        ASSERT_TRUE(value && *value);
        // Each value repeats a single letter over its full size, so a mixture of the two or a
        // shortened value equals neither.
        EXPECT_TRUE(**value == first || **value == second);
    }
}

} // namespace
} // namespace albrisa
