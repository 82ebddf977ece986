/*
 * Keeps the entries in an ordered map and tests the failure switches before touching it, so a
 * refused call leaves the entries as they were.
 */
#include "platform/memory_key_value_store.h"

#include <utility>

namespace albrisa {

MemoryKeyValueStore::MemoryKeyValueStore(Entries entries) : entries_(std::move(entries)) {}

std::expected<std::optional<std::string>, StoreError>
MemoryKeyValueStore::read(std::string_view key) {
    if (unavailable_) {
        return std::unexpected(StoreError::unavailable);
    }
    // The map's transparent comparison lets the view be looked up without building a string.
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::expected<void, StoreError> MemoryKeyValueStore::write(std::string_view key,
                                                           std::string_view bytes) {
    ++writeCount_;
    // Tested before unavailable_, so writes during an outage use up planned failures too: after
    // failNextWrites(2), two such writes leave none.
    if (failingWrites_ > 0) {
        --failingWrites_;
        return std::unexpected(StoreError::unavailable);
    }
    if (unavailable_) {
        return std::unexpected(StoreError::unavailable);
    }
    entries_.insert_or_assign(std::string(key), std::string(bytes));
    return {};
}

std::expected<void, StoreError> MemoryKeyValueStore::remove(std::string_view key) {
    if (unavailable_) {
        return std::unexpected(StoreError::unavailable);
    }
    if (const auto found = entries_.find(key); found != entries_.end()) {
        entries_.erase(found);
    }
    return {};
}

} // namespace albrisa
