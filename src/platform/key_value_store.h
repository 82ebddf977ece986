#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace albrisa {

enum class StoreError {
    // The store exists but cannot be opened or read; nothing may be written over it.
    unavailable,
};

// Byte values under text keys that outlive the process.
class KeyValueStore {
public:
    KeyValueStore() = default;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    virtual ~KeyValueStore() = default;

    // The bytes stored under the key; absent when nothing is stored, including when the store
    // has never been written. Reading never creates the store.
    virtual std::expected<std::optional<std::string>, StoreError> read(std::string_view key) = 0;

    // Stores the bytes under the key, replacing any earlier value. Atomic and durable: once it
    // returns the value survives a crash, and a crash before that leaves the old value.
    virtual std::expected<void, StoreError> write(std::string_view key, std::string_view bytes) = 0;

    // Forgets the key; succeeds when nothing was stored under it.
    virtual std::expected<void, StoreError> remove(std::string_view key) = 0;
};

} // namespace albrisa
