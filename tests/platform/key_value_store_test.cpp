// What every key-value store does, run against each implementation.

#include "platform/memory_key_value_store.h"
#include "platform/sqlite_key_value_store.h"
#include "read_result.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace albrisa {
namespace {

using namespace std::string_literals;
using test::TemporaryDirectory;

// Each maker is default-constructible and returns its store through the base class pointer, so one
// fixture can hold either implementation.
struct MemoryStoreMaker {
    std::unique_ptr<KeyValueStore> make() { return std::make_unique<MemoryKeyValueStore>(); }
};

struct SqliteStoreMaker {
    // A member and not a local of make(), so the folder outlives that call and the database file
    // stays in place while the store uses it.
    TemporaryDirectory directory;
    std::unique_ptr<KeyValueStore> make() {
        return std::make_unique<SqliteKeyValueStore>(directory.path() / "albrisa.sqlite");
    }
};

template <typename Maker> class KeyValueStoreContract : public testing::Test {
protected:
    // Must come before subject: members are built in order of declaration and destroyed in
    // reverse, so make() runs on a finished maker and the store is gone before the directory that
    // holds its file.
    Maker maker;
    std::unique_ptr<KeyValueStore> subject = maker.make();
};

using Makers = testing::Types<MemoryStoreMaker, SqliteStoreMaker>;
TYPED_TEST_SUITE(KeyValueStoreContract, Makers);

TYPED_TEST(KeyValueStoreContract, ReadsBackTheLastValueWrittenUnderEachKey) {
    // The base class depends on the type parameter, so its members are found only through this->.
    KeyValueStore& store = *this->subject;
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), absent());

    // The s suffix keeps the literal's full 14 bytes. Converted from a plain char pointer, the
    // string would end at the first NUL, after 7.
    const std::string binary = "{\"a\":1}\0\xff\x00tail"s;
    ASSERT_TRUE(store.write("albrisa.state.v1", binary));
    ASSERT_TRUE(store.write("stats.period", "month"));
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), holds(binary));

    // A shorter value replaces the whole of a longer one.
    ASSERT_TRUE(store.write("albrisa.state.v1", "{}"));
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), holds("{}"));
    EXPECT_EQ(readFrom(store, "stats.period"), holds("month"));
    EXPECT_EQ(readFrom(store, "stats.metric"), absent());
}

TYPED_TEST(KeyValueStoreContract, EmptyValueIsStoredAndIsNotAbsence) {
    KeyValueStore& store = *this->subject;
    // An empty value must come back as holds(""), which does not compare equal to absent().
    ASSERT_TRUE(store.write("stats.metric", ""));
    EXPECT_EQ(readFrom(store, "stats.metric"), holds(""));
}

TYPED_TEST(KeyValueStoreContract, RemoveForgetsOnlyThatKey) {
    KeyValueStore& store = *this->subject;
    // Removing a key that was never written counts as success.
    EXPECT_TRUE(store.remove("never.written"));
    ASSERT_TRUE(store.write("stats.metric", "ring"));
    ASSERT_TRUE(store.write("stats.grouping", "week"));

    EXPECT_TRUE(store.remove("stats.metric"));
    EXPECT_EQ(readFrom(store, "stats.metric"), absent());
    EXPECT_EQ(readFrom(store, "stats.grouping"), holds("week"));

    // Written again after removal.
    ASSERT_TRUE(store.write("stats.metric", "took"));
    EXPECT_EQ(readFrom(store, "stats.metric"), holds("took"));
}

TEST(MemoryKeyValueStore, UnavailableStoreFailsEveryCallAndKeepsItsEntries) {
    MemoryKeyValueStore store(MemoryKeyValueStore::Entries{{"albrisa.state.v1", "{\"old\":true}"}});
    store.setUnavailable(true);

    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), unavailable());
    EXPECT_EQ(store.write("albrisa.state.v1", "{}"), std::unexpected(StoreError::unavailable));
    EXPECT_EQ(store.remove("albrisa.state.v1"), std::unexpected(StoreError::unavailable));
    // Looks at the entries directly, since a read would fail while the store is unavailable.
    EXPECT_EQ(store.entries().at("albrisa.state.v1"), "{\"old\":true}");
    EXPECT_EQ(store.writeCount(), 1);

    store.setUnavailable(false);
    EXPECT_EQ(readFrom(store, "albrisa.state.v1"), holds("{\"old\":true}"));
    ASSERT_TRUE(store.write("albrisa.state.v1", "{}"));
    EXPECT_EQ(store.writeCount(), 2);
}

} // namespace
} // namespace albrisa
