#pragma once

#include "platform/key_value_store.h"

#include <functional>
#include <map>
#include <string>

namespace albrisa {

// A key-value store in memory, for tests: it can be made unavailable and counts writes.
class MemoryKeyValueStore final : public KeyValueStore {
public:
    using Entries = std::map<std::string, std::string, std::less<>>;

    explicit MemoryKeyValueStore(Entries entries = {});

    std::expected<std::optional<std::string>, StoreError> read(std::string_view key) override;
    std::expected<void, StoreError> write(std::string_view key, std::string_view bytes) override;
    std::expected<void, StoreError> remove(std::string_view key) override;

    // While unavailable every call fails with StoreError::unavailable and changes nothing.
    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
    // The next `count` writes fail as on a full disk, changing nothing; reads still work.
    void failNextWrites(int count) { failingWrites_ = count; }

    // Calls to write(), the failed ones included.
    int writeCount() const { return writeCount_; }
    // What is stored, whether or not the store is available.
    const Entries& entries() const { return entries_; }

private:
    Entries entries_;
    bool unavailable_ = false;
    int failingWrites_ = 0;
    int writeCount_ = 0;
};

} // namespace albrisa
