#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace albrisa::sqlite {

struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const;
};
// A prepared statement, finalized with the object.
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// Opens the database file, making it and its folder when missing, in WAL mode with full syncs
// and a wait for other connections' locks, and runs `schema` on it. Nothing is left open on
// failure.
std::expected<sqlite3*, std::string> openDatabase(const std::filesystem::path& path,
                                                  const char* schema);

// SQLite's message for the connection's last error.
std::unexpected<std::string> failure(sqlite3* db);
std::expected<Statement, std::string> prepare(sqlite3* db, const char* sql);
bool bindText(sqlite3_stmt* statement, int index, std::string_view text);
// The column's text; empty for NULL.
std::string columnText(sqlite3_stmt* statement, int column);

} // namespace albrisa::sqlite
