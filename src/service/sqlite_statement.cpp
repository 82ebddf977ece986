/*
 * Thin helpers over the SQLite C API that turn its result codes into std::expected or bool.
 * openDatabase() hands back a raw connection that the caller must close, while prepare() returns a
 * statement that finalizes itself. Text is bound by copy and read back by copy.
 */
#include "sqlite_statement.h"

#include <sqlite3.h>

namespace albrisa::sqlite {

namespace {

constexpr int busyTimeout = 3000; // milliseconds a statement waits for another connection's lock

} // namespace

std::expected<sqlite3*, std::string> openDatabase(const std::filesystem::path& path,
                                                  const char* schema) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return std::unexpected(error.message());
    }
    sqlite3* db = nullptr;
    const bool ready =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        sqlite3_busy_timeout(db, busyTimeout) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ready) {
        // Copied before closing, since the message's memory belongs to the connection.
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        return std::unexpected(std::move(message));
    }
    return db;
}

void StatementFinalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

std::unexpected<std::string> failure(sqlite3* db) {
    // Read this before making another call on the connection, which may replace the message.
    return std::unexpected(std::string(sqlite3_errmsg(db)));
}

std::expected<Statement, std::string> prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return failure(db);
    }
    return Statement(statement);
}

bool bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may hold a null pointer, which SQLite would bind as NULL instead of a text of
    // length 0.
    const char* data = text.empty() ? "" : text.data();
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its byte count, because fetching may convert the value and change
    // its size.
    const auto* text = sqlite3_column_text(statement, column);
    return text == nullptr
               ? std::string()
               : std::string(reinterpret_cast<const char*>(text),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

} // namespace albrisa::sqlite
