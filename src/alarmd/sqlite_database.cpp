/*
 * Opens the service's SQLite file and runs prepared statements on it for the classes derived from
 * SqliteDatabase. openFile() hands out a configured connection, the constructor takes it over and
 * the destructor closes it. A statement is prepared, bound and stepped, and its Statement owner
 * finalizes it on whichever path the function returns. Errors travel as text copied from the
 * connection, which has to happen before another call on that connection replaces the message.
 */
#include "alarmd/sqlite_database.h"

#include <QtDebug>

#include <sqlite3.h>

namespace albrisa::alarmd::sqlite {

void StatementFinalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// Copies the message, since SQLite owns the buffer and may overwrite it at the next call.
std::unexpected<std::string> failure(sqlite3* db) {
    return std::unexpected(std::string(sqlite3_errmsg(db)));
}

std::expected<Statement, std::string> prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        // After a failed prepare the pointer is null and finalizing it does nothing, so the error
        // message read next still stands.
        sqlite3_finalize(statement);
        return failure(db);
    }
    return Statement(statement);
}

bool bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may hold a null pointer, which SQLite would bind as NULL; a NOT NULL column
    // would then refuse what should be an empty text.
    const char* data = text.empty() ? "" : text.data();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` need not outlive this call.
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its byte count, because fetching may convert the value to UTF-8
    // and change its length. Using the count also keeps text after an embedded zero byte.
    const auto* text = sqlite3_column_text(statement, column);
    return text == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

} // namespace albrisa::alarmd::sqlite

namespace albrisa::alarmd {

namespace {

constexpr int busyTimeout = 3000; // milliseconds a statement waits for another connection's lock

// The primary key allows one row per key, which is what lets setSetting() replace a value instead
// of adding a second one.
const char* const settingsSchema = "CREATE TABLE IF NOT EXISTS settings ("
                                   " key TEXT PRIMARY KEY NOT NULL,"
                                   " value TEXT NOT NULL);";

} // namespace

using sqlite::bindText;
using sqlite::columnText;
using sqlite::failure;
using sqlite::prepare;

std::expected<sqlite3*, std::string> SqliteDatabase::openFile(const std::filesystem::path& path,
                                                              const char* schema) {
    std::error_code error;
    // A folder that already exists is no error here.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return std::unexpected(error.message());
    }
    // SQLite takes an empty file for a new database: say what is lost with it.
    if (std::filesystem::is_regular_file(path, error) &&
        std::filesystem::file_size(path, error) == 0 && !error) {
        qWarning("albrisa-alarmd: %s is empty: no alarm or notification request is stored and "
                 "the permissions are not determined",
                 path.c_str());
    }
    sqlite3* db = nullptr;
    // The chain stops at the first step that fails, so the message read below belongs to that
    // step. The busy timeout comes before the journal mode and the schemas, so that those already
    // wait for another connection's lock.
    const bool ready =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        sqlite3_busy_timeout(db, busyTimeout) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, settingsSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ready) {
        // The message is copied before the connection closes. SQLite usually returns a handle even
        // when opening fails, and it must be closed; the handle is null only when there was no
        // memory for it, and closing null does nothing.
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return std::unexpected(std::move(message));
    }
    return db;
}

SqliteDatabase::SqliteDatabase(sqlite3* db) : db_(db) {}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(db_);
}

std::expected<void, std::string>
SqliteDatabase::run(const char* sql, const std::vector<std::string_view>& texts) const {
    auto statement = prepare(db_, sql);
    if (!statement) {
        return std::unexpected(statement.error());
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // SQLite numbers parameters from 1, so texts[0] goes to ?1.
        if (!bindText(statement->get(), static_cast<int>(i + 1), texts[i])) {
            return failure(db_);
        }
    }
    // Only SQLITE_DONE is success, so a statement that yields a row counts as failed. The message
    // is copied before `statement` is finalized on return.
    if (sqlite3_step(statement->get()) != SQLITE_DONE) {
        return failure(db_);
    }
    return {};
}

std::expected<std::optional<std::string>, std::string>
SqliteDatabase::setting(std::string_view key) const {
    auto statement = prepare(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (!bindText(statement->get(), 1, key)) {
        return failure(db_);
    }
    const int step = sqlite3_step(statement->get());
    // The key is unique, so one step finds the only row there can be. SQLITE_DONE means there is
    // none, which is reported as absent and not as an error.
    if (step == SQLITE_ROW) {
        return columnText(statement->get(), 0);
    }
    if (step != SQLITE_DONE) {
        return failure(db_);
    }
    return std::nullopt;
}

std::expected<void, std::string> SqliteDatabase::setSetting(std::string_view key,
                                                            std::string_view value) {
    return run("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, value});
}

} // namespace albrisa::alarmd
