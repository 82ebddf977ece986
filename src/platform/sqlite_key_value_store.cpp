#include "platform/sqlite_key_value_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace albrisa {

namespace {

// How long a call waits for another process's lock before the store counts as unavailable.
constexpr int busyTimeout = 3000; // milliseconds

struct DatabaseClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseClose>;

struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// Resets a prepared statement and its parameters when it goes out of scope, ready for reuse.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }

    // Binds the text parameter `index` to the bytes, which must outlive the use.
    bool bindText(int index, std::string_view text) {
        // A null pointer would bind SQL NULL, so an empty text gets a real one.
        const char* data = text.empty() ? "" : text.data();
        return sqlite3_bind_text64(statement_, index, data, text.size(), SQLITE_STATIC,
                                   SQLITE_UTF8) == SQLITE_OK;
    }
    bool bindBlob(int index, std::string_view bytes) {
        const char* data = bytes.empty() ? "" : bytes.data();
        return sqlite3_bind_blob64(statement_, index, data, bytes.size(), SQLITE_STATIC) ==
               SQLITE_OK;
    }
    int step() { return sqlite3_step(statement_); }

private:
    sqlite3_stmt* statement_;
};

Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return Statement(statement);
}

bool execute(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Only a path with nothing at it means nothing is stored; anything else in the way is a store
// that cannot be read.
bool isMissing(const std::filesystem::path& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// A URI that opens the file read-only and immutable: SQLite then reads it without locks and
// without creating the WAL or its index, which a full disk or a read-only folder refuse.
std::string immutableUri(const std::filesystem::path& path) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '-' ||
                           c == '~';
        if (plain) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri += {'%', hex[c >> 4], hex[c & 0x0F]};
        }
    }
    return uri + "?immutable=1";
}

// Failures that come from not being able to write: no space, a read-only file system or folder,
// or an index or journal file that could not be made.
bool isWriteRefusal(int code) {
    return code == SQLITE_FULL || code == SQLITE_READONLY || code == SQLITE_CANTOPEN ||
           code == SQLITE_IOERR || code == SQLITE_PERM;
}

std::optional<std::uintmax_t> sizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? std::nullopt : std::optional(size);
}

} // namespace

class SqliteKeyValueStore::Connection {
public:
    enum class Mode {
        existing,  // read and write a store that is there
        create,    // the same, creating the file and its folder when missing
        immutable, // only read, writing nothing at all, not even the WAL's index
    };

    // Opens the file; null when it does not exist and the mode does not create it. A failure
    // gives SQLite's primary result code (SQLITE_CANTOPEN for a folder that cannot be made).
    static std::expected<std::unique_ptr<Connection>, int> open(const std::filesystem::path& path,
                                                                Mode mode) {
        if (mode == Mode::create) {
            std::error_code error;
            std::filesystem::create_directories(path.parent_path(), error);
            if (error) {
                return std::unexpected(SQLITE_CANTOPEN);
            }
        }
        sqlite3* raw = nullptr;
        const int flags = mode == Mode::immutable ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                          : mode == Mode::create  ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                  : SQLITE_OPEN_READWRITE;
        const std::string name = mode == Mode::immutable ? immutableUri(path) : path.string();
        const int opened = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        Database db(raw);
        if (opened != SQLITE_OK) {
            if (mode != Mode::create && isMissing(path)) {
                return nullptr;
            }
            return std::unexpected(opened & 0xFF);
        }
        // A full sync of the WAL at every commit makes each write durable. The WAL is copied back
        // into the file once it holds about 8 MB, and is cut back to that size afterwards.
        if (sqlite3_busy_timeout(db.get(), busyTimeout) != SQLITE_OK ||
            !execute(db.get(), "PRAGMA synchronous = FULL") ||
            !execute(db.get(), "PRAGMA wal_autocheckpoint = 512") ||
            !execute(db.get(), "PRAGMA journal_size_limit = 8388608")) {
            return std::unexpected(sqlite3_errcode(db.get()));
        }
        auto connection = std::make_unique<Connection>();
        connection->db_ = std::move(db);
        connection->isImmutable_ = mode == Mode::immutable;
        return connection;
    }

    // Prepares the statements once the table exists, creating it when `create` is true. False
    // when the file holds no table yet and `create` is false. A failure gives SQLite's primary
    // result code, or SQLITE_OK when the file is not ours.
    std::expected<bool, int> prepareStatements(bool create) {
        if (select_) {
            return true;
        }
        sqlite3* db = db_.get();
        // The first statement that reads the file: one that is not a database fails here. Ours,
        // none yet (a new or empty file), or only someone else's tables; nothing is written to
        // the file before that is known.
        Statement tables = prepare(db, "SELECT count(*), count(*) FILTER (WHERE type = 'table' "
                                       "AND name = 'entries') FROM sqlite_schema");
        if (!tables || sqlite3_step(tables.get()) != SQLITE_ROW) {
            return std::unexpected(sqlite3_errcode(db));
        }
        const bool hasAnyTable = sqlite3_column_int(tables.get(), 0) > 0;
        const bool hasEntries = sqlite3_column_int(tables.get(), 1) > 0;
        tables.reset();
        if (!hasEntries) {
            if (hasAnyTable) {
                return std::unexpected(SQLITE_OK);
            }
            if (!create) {
                return false;
            }
        }
        // 16 KB pages cut a state document's WAL frames and write calls to a quarter of the
        // default's without slowing reads; the page size only takes effect on a file without
        // tables. The journal mode is kept in the file, so it is set only on a file that is ours.
        if ((!hasEntries && !execute(db, "PRAGMA page_size = 16384")) ||
            (!isImmutable_ && !execute(db, "PRAGMA journal_mode = WAL")) ||
            (!hasEntries && !execute(db, "CREATE TABLE IF NOT EXISTS entries ("
                                         "key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)"))) {
            return std::unexpected(sqlite3_errcode(db));
        }
        Statement select = prepare(db, "SELECT value FROM entries WHERE key = ?1");
        Statement upsert = prepare(db, "INSERT INTO entries (key, value) VALUES (?1, ?2) "
                                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
        Statement erase = prepare(db, "DELETE FROM entries WHERE key = ?1");
        if (!select || !upsert || !erase) {
            return std::unexpected(sqlite3_errcode(db));
        }
        select_ = std::move(select);
        upsert_ = std::move(upsert);
        erase_ = std::move(erase);
        return true;
    }

    std::expected<std::optional<std::string>, StoreError> read(std::string_view key) {
        StatementUse use(select_.get());
        if (!use.bindText(1, key)) {
            return std::unexpected(StoreError::unavailable);
        }
        switch (use.step()) {
        case SQLITE_DONE:
            return std::nullopt;
        case SQLITE_ROW: {
            const void* data = sqlite3_column_blob(select_.get(), 0);
            const int size = sqlite3_column_bytes(select_.get(), 0);
            if (data == nullptr) {
                // Null data is an empty value, unless memory ran out.
                if (sqlite3_errcode(db_.get()) == SQLITE_NOMEM) {
                    return std::unexpected(StoreError::unavailable);
                }
                return std::string();
            }
            return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
        }
        default:
            return std::unexpected(StoreError::unavailable);
        }
    }

    std::expected<void, StoreError> write(std::string_view key, std::string_view bytes) {
        StatementUse use(upsert_.get());
        if (!use.bindText(1, key) || !use.bindBlob(2, bytes) || use.step() != SQLITE_DONE) {
            return std::unexpected(StoreError::unavailable);
        }
        return {};
    }

    std::expected<void, StoreError> remove(std::string_view key) {
        StatementUse use(erase_.get());
        if (!use.bindText(1, key) || use.step() != SQLITE_DONE) {
            return std::unexpected(StoreError::unavailable);
        }
        return {};
    }

private:
    // Declared first so that the statements are finalized before the database closes.
    Database db_;
    Statement select_;
    Statement upsert_;
    Statement erase_;
    bool isImmutable_ = false;
};

SqliteKeyValueStore::SqliteKeyValueStore(std::filesystem::path path) : path_(std::move(path)) {}

SqliteKeyValueStore::~SqliteKeyValueStore() = default;

std::expected<SqliteKeyValueStore::Connection*, StoreError>
SqliteKeyValueStore::connect(bool create) {
    lastFailure_ = SQLITE_OK;
    // An empty name would open a private temporary database and lose every write.
    if (path_.empty()) {
        return std::unexpected(StoreError::unavailable);
    }
    if (!connection_) {
        auto opened =
            Connection::open(path_, create ? Connection::Mode::create : Connection::Mode::existing);
        if (!opened) {
            lastFailure_ = opened.error();
            return std::unexpected(StoreError::unavailable);
        }
        if (!*opened) {
            return nullptr;
        }
        connection_ = std::move(*opened);
    }
    const auto prepared = connection_->prepareStatements(create);
    if (!prepared) {
        lastFailure_ = prepared.error();
        connection_.reset();
        return std::unexpected(StoreError::unavailable);
    }
    return *prepared ? connection_.get() : nullptr;
}

std::expected<std::optional<std::string>, StoreError>
SqliteKeyValueStore::readWithoutWriting(std::string_view key) const {
    // Commits still in the WAL would be missed: better unavailable than an older state.
    if (sizeOf(path_.string() + "-wal").value_or(0) > 0) {
        return std::unexpected(StoreError::unavailable);
    }
    const auto opened = Connection::open(path_, Connection::Mode::immutable);
    if (!opened) {
        return std::unexpected(StoreError::unavailable);
    }
    if (!*opened) {
        return std::nullopt;
    }
    const auto prepared = (*opened)->prepareStatements(false);
    if (!prepared) {
        return std::unexpected(StoreError::unavailable);
    }
    if (!*prepared) {
        return std::nullopt;
    }
    return (*opened)->read(key);
}

std::expected<SqliteKeyValueStore::Connection*, StoreError>
SqliteKeyValueStore::connectOrTidy(bool create) {
    if (connection_) {
        return connect(create);
    }
    // A full disk or a read-only folder can refuse the open after the WAL and its index were
    // created: those that were not there before go again. A working index is at least 32 KB and
    // a WAL with content is never touched.
    const std::filesystem::path wal = path_.string() + "-wal";
    const std::filesystem::path index = path_.string() + "-shm";
    const bool hadWal = sizeOf(wal).has_value();
    const bool hadIndex = sizeOf(index).has_value();
    auto connection = connect(create);
    if (!connection && isWriteRefusal(lastFailure_)) {
        std::error_code ignored;
        if (!hadWal && sizeOf(wal) == 0u) {
            std::filesystem::remove(wal, ignored);
        }
        if (!hadIndex && sizeOf(index).value_or(32768) < 32768) {
            std::filesystem::remove(index, ignored);
        }
    }
    return connection;
}

std::expected<std::optional<std::string>, StoreError>
SqliteKeyValueStore::read(std::string_view key) {
    const auto connection = connectOrTidy(false);
    if (!connection) {
        if (isWriteRefusal(lastFailure_)) {
            return readWithoutWriting(key);
        }
        return std::unexpected(connection.error());
    }
    if (*connection == nullptr) {
        return std::nullopt;
    }
    auto value = (*connection)->read(key);
    if (!value) {
        connection_.reset();
    }
    return value;
}

std::expected<void, StoreError> SqliteKeyValueStore::write(std::string_view key,
                                                           std::string_view bytes) {
    const auto connection = connectOrTidy(true);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    auto written = (*connection)->write(key, bytes);
    if (!written) {
        connection_.reset();
    }
    return written;
}

std::expected<void, StoreError> SqliteKeyValueStore::remove(std::string_view key) {
    const auto connection = connectOrTidy(false);
    if (!connection) {
        return std::unexpected(connection.error());
    }
    if (*connection == nullptr) {
        return {};
    }
    auto removed = (*connection)->remove(key);
    if (!removed) {
        connection_.reset();
    }
    return removed;
}

} // namespace albrisa
