// A store on a full disk or in a folder the user cannot write is still read, and nothing is left
// behind; writes report the failure.
#include "platform/sqlite_key_value_store.h"
#include "read_result.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace albrisa {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view key = "albrisa.state.v1";
constexpr std::string_view stored = R"({"settings":{"isEnabled":true,"hour":6}})";

// A small tmpfs of its own at `at`, in a private mount namespace so that nothing outside this
// process sees it; unmounted when it goes.
class SmallFileSystem {
public:
    explicit SmallFileSystem(fs::path at) : at_(std::move(at)) {
        fs::create_directories(at_);
        mounted_ = unshare(CLONE_NEWNS) == 0 &&
                   mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=512k") == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) {
            umount2(at_.c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool isMounted() const { return mounted_; }
    bool makeReadOnly() const {
        return mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Writes a filler file until no block is left.
    void fill() const {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

// The folder's entries, sorted.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

class SqliteKeyValueStoreReadOnlyTest : public testing::Test {
protected:
    void SetUp() override {
        // What the app leaves after a clean exit: the file alone.
        SqliteKeyValueStore store(storePath);
        ASSERT_TRUE(store.write(key, stored));
    }

    // Reads, fails to write and reads again, leaving the folder as it was.
    void expectReadableButNotWritable(const std::vector<std::string>& folderEntries) {
        SqliteKeyValueStore store(storePath);
        EXPECT_EQ(readFrom(store, key), holds(std::string(stored)));
        EXPECT_EQ(store.write(key, "{}"), std::unexpected(StoreError::unavailable));
        EXPECT_EQ(store.remove(key), std::unexpected(StoreError::unavailable));
        EXPECT_EQ(readFrom(store, key), holds(std::string(stored)));
        EXPECT_EQ(entries(storePath.parent_path()), folderEntries);
    }

    test::TemporaryDirectory directory;
    SmallFileSystem disk{directory.path() / "disk"};
    fs::path storePath = directory.path() / "disk" / "albrisa.sqlite";
};

TEST_F(SqliteKeyValueStoreReadOnlyTest, AFullDiskStillReads) {
    if (!disk.isMounted()) {
        GTEST_SKIP() << "this test needs to mount a tmpfs in a private mount namespace";
    }
    disk.fill();
    expectReadableButNotWritable({"albrisa.sqlite", "filler"});
}

TEST_F(SqliteKeyValueStoreReadOnlyTest, AReadOnlyFolderStillReads) {
    if (disk.isMounted()) {
        ASSERT_TRUE(disk.makeReadOnly());
    } else if (geteuid() != 0) {
        fs::permissions(storePath.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    } else {
        GTEST_SKIP() << "root writes to any folder it cannot remount read-only";
    }
    expectReadableButNotWritable({"albrisa.sqlite"});
}

} // namespace
} // namespace albrisa
