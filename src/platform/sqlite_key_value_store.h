#pragma once

#include "platform/key_value_store.h"

#include <filesystem>
#include <memory>

namespace albrisa {

// The key-value store in one SQLite file: WAL journal with a full sync at every commit, and a
// busy timeout so that several processes of the app can share the file. The file is opened on
// first use and kept open; when opening or a statement fails the connection is dropped and the
// next call opens it again. Only a write creates the file and its folder. Where writing is
// refused (a full disk, a read-only folder) a read still reads the file, leaving nothing behind.
class SqliteKeyValueStore final : public KeyValueStore {
public:
    explicit SqliteKeyValueStore(std::filesystem::path path);
    ~SqliteKeyValueStore() override;

    std::expected<std::optional<std::string>, StoreError> read(std::string_view key) override;
    std::expected<void, StoreError> write(std::string_view key, std::string_view bytes) override;
    std::expected<void, StoreError> remove(std::string_view key) override;

    const std::filesystem::path& path() const { return path_; }

private:
    class Connection;

    // The connection with its statements ready; null when the store holds nothing yet and
    // `create` is false.
    std::expected<Connection*, StoreError> connect(bool create);
    // connect(), removing the side files that a refused open left behind.
    std::expected<Connection*, StoreError> connectOrTidy(bool create);
    // A read through a read-only, immutable open of the file.
    std::expected<std::optional<std::string>, StoreError>
    readWithoutWriting(std::string_view key) const;

    std::filesystem::path path_;
    std::unique_ptr<Connection> connection_;
    int lastFailure_ = 0; // SQLite's primary result code of the last failed connect()
};

} // namespace albrisa
