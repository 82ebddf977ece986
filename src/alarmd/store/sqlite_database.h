#pragma once

#include <chrono>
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

// Why a change could not be stored, as the end of a failure's message says it.
enum class Cause { other, damagedFile, diskFull, readOnly };
Cause causeOf(std::string_view failure);

// SQLite's message for the connection's last error, ending in its cause when it is known:
// " (damaged file)", " (disk full)" or " (read-only)".
std::string describeFailure(sqlite3* db);
std::string withCause(std::string message, Cause cause);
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
//
// A connection may be read-only (a full disk or a folder that takes no writes at start): it reads
// what is stored, and each change first tries, at most every few seconds, to open the file for
// writing again; until that works every change fails with the read-only cause.
class SqliteDatabase {
public:
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // A setting's text; absent when it was never set.
    std::expected<std::optional<std::string>, std::string> setting(std::string_view key) const;
    std::expected<void, std::string> setSetting(std::string_view key, std::string_view value);

    // Why changes are refused, for a read-only connection.
    const std::optional<std::string>& readOnlyCause() const { return readOnlyCause_; }

protected:
    // Opens the file, making it and its folder when missing, and runs `schema` on it (and the
    // settings table's), then checks the whole file. Nothing is left open on failure.
    static std::expected<sqlite3*, std::string> openFile(const std::filesystem::path& path,
                                                         const char* schema);
    // Opens the file as it stands, for reading only, whatever the disk and the folder allow;
    // an empty database when there is no file.
    static std::expected<sqlite3*, std::string> openImmutable(const std::filesystem::path& path,
                                                              const char* schema);
    // Takes over the open connection to the file at `path` made with `schema`; `readOnlyCause`
    // for one made by openImmutable().
    SqliteDatabase(sqlite3* db, std::filesystem::path path, const char* schema,
                   std::optional<std::string> readOnlyCause);
    ~SqliteDatabase();

    // Succeeds when changes may be written, reopening a read-only connection when it can.
    std::expected<void, std::string> writable();

    // Runs one statement that returns no rows, with `texts` bound to ?1, ?2, ...
    std::expected<void, std::string> run(const char* sql,
                                         const std::vector<std::string_view>& texts);

    sqlite3* db_;

private:
    std::filesystem::path path_;
    const char* schema_;
    std::optional<std::string> readOnlyCause_;
    std::optional<std::chrono::steady_clock::time_point> lastReopen_;
};

} // namespace albrisa::alarmd
