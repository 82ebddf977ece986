#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace albrisa::alarmd::sqlite {

struct StatementFinalize {
    void operator()(sqlite3_stmt* statement) const;
};
// A prepared statement, finalized with the object.
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalize>;

// SQLite's message for the connection's last error.
std::unexpected<std::string> failure(sqlite3* db);
std::expected<Statement, std::string> prepare(sqlite3* db, const char* sql);
bool bindText(sqlite3_stmt* statement, int index, std::string_view text);
// The column's text; empty for NULL.
std::string columnText(sqlite3_stmt* statement, int column);

} // namespace albrisa::alarmd::sqlite

namespace albrisa::alarmd {

// One connection to the service's SQLite file: WAL journal, a full sync at every commit (a change
// is on disk when the call returns), a wait for the other connections' locks. Each half of the
// service keeps its own tables behind its own connection; both have the file's settings table.
// Statements take bound parameters only; a failure gives SQLite's message.
class SqliteDatabase {
public:
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // A setting's text; absent when it was never set.
    std::expected<std::optional<std::string>, std::string> setting(std::string_view key) const;
    std::expected<void, std::string> setSetting(std::string_view key, std::string_view value);

protected:
    // Opens the file, making it and its folder when missing, and runs `schema` on it (and the
    // settings table's). Nothing is left open on failure.
    static std::expected<sqlite3*, std::string> openFile(const std::filesystem::path& path,
                                                         const char* schema);
    // Takes over the open connection.
    explicit SqliteDatabase(sqlite3* db);
    ~SqliteDatabase();

    // Runs one statement that returns no rows, with `texts` bound to ?1, ?2, ...
    std::expected<void, std::string> run(const char* sql,
                                         const std::vector<std::string_view>& texts) const;

    sqlite3* db_;
};

} // namespace albrisa::alarmd
