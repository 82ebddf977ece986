/*
 * Wraps SQLite's C interface for the service: statements, failure texts that carry their cause,
 * and a connection that can begin read-only and become writable later. Opening runs the schema and
 * a page check before a handle is given out. Each failure is turned into text while the connection
 * still holds its last error, and the ending of that text is what callers use to choose their next
 * step. Changes made with run() pass through writable() first, which may replace the connection,
 * while setting() reads from whichever connection is held.
 */
#include "alarmd/store/sqlite_database.h"

#include <QUrl>
#include <QtDebug>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace albrisa::alarmd::sqlite {

void StatementFinalize::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

namespace {

// withCause() appends these endings and causeOf() matches them, so the text itself carries the
// cause between functions. A message that has more text added after its ending no longer yields
// that cause.
constexpr std::string_view damagedEnding = " (damaged file)";
constexpr std::string_view diskFullEnding = " (disk full)";
constexpr std::string_view readOnlyEnding = " (read-only)";

Cause causeOfErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Cause::diskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return Cause::readOnly;
    default:
        return Cause::other;
    }
}

// What the folder does with a write: SQLite's I/O errors do not always keep the system's.
Cause probeFolder(const std::filesystem::path& folder) {
    struct statvfs disk{};
    if (statvfs(folder.c_str(), &disk) == 0) {
        if ((disk.f_flag & ST_RDONLY) != 0) {
            return Cause::readOnly;
        }
        if (disk.f_bavail == 0) {
            return Cause::diskFull;
        }
    }
    // The flags and the free block count do not show quotas or folder permissions, so a real write
    // is tried as well. It writes one byte because creating an empty file can succeed where
    // storing data does not.
    const auto probe = folder / ".albrisa-write-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return causeOfErrno(errno);
    }
    const bool wrote = ::write(fd, "x", 1) == 1;
    // Saved at once, since close() and unlink() may overwrite errno.
    const int error = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return wrote ? Cause::other : causeOfErrno(error);
}

// Reads the connection's last error, so it has to run before another SQLite call on the same
// connection replaces it. The cases are primary result codes.
Cause causeOfLastError(sqlite3* db) {
    switch (sqlite3_errcode(db)) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_MISMATCH:
    case SQLITE_ERROR: // a schema the service does not know
        return Cause::damagedFile;
    case SQLITE_FULL:
        return Cause::diskFull;
    case SQLITE_READONLY:
        return Cause::readOnly;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: {
        // The system's own error number decides when it is a telling one; otherwise the folder
        // holding the file is probed.
        if (const Cause cause = causeOfErrno(sqlite3_system_errno(db)); cause != Cause::other) {
            return cause;
        }
        // The name is empty for an in-memory database, which has no folder to probe.
        const char* file = sqlite3_db_filename(db, "main");
        return file != nullptr && *file != '\0'
                   ? probeFolder(std::filesystem::path(file).parent_path())
                   : Cause::other;
    }
    // A lock that outlasts the busy timeout ends here, so a file that is merely in use is not
    // reported as damaged and openDataFile() does not move it aside.
    default:
        return Cause::other;
    }
}

} // namespace

Cause causeOf(std::string_view failure) {
    if (failure.ends_with(damagedEnding)) {
        return Cause::damagedFile;
    }
    if (failure.ends_with(diskFullEnding)) {
        return Cause::diskFull;
    }
    return failure.ends_with(readOnlyEnding) ? Cause::readOnly : Cause::other;
}

std::string describeFailure(sqlite3* db) {
    // The handle is null when SQLite could not allocate a connection, so there is no error code to
    // look up.
    return withCause(db != nullptr ? sqlite3_errmsg(db) : "out of memory",
                     db != nullptr ? causeOfLastError(db) : Cause::other);
}

std::string withCause(std::string message, Cause cause) {
    switch (cause) {
    case Cause::damagedFile:
        return message.append(damagedEnding);
    case Cause::diskFull:
        return message.append(diskFullEnding);
    case Cause::readOnly:
        return message.append(readOnlyEnding);
    case Cause::other:
        return message;
    }
    return message;
}

std::unexpected<std::string> failure(sqlite3* db) {
    return std::unexpected(describeFailure(db));
}

std::expected<Statement, std::string> prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        // After a failed prepare the statement is null and finalizing it does nothing, so the
        // connection's error is still there for failure().
        sqlite3_finalize(statement);
        return failure(db);
    }
    return Statement(statement);
}

bool bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // An empty view may hold a null pointer, which SQLite would bind as NULL instead of empty
    // text; the settings table's NOT NULL columns would refuse that.
    const char* data = text.empty() ? "" : text.data();
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive this call.
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

std::string columnText(sqlite3_stmt* statement, int column) {
    // The text is fetched before its length, so that sqlite3_column_bytes() counts the UTF-8 form.
    // Using that length keeps text after an embedded zero byte.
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
// How often a read-only connection tries to write again.
constexpr std::chrono::seconds reopenInterval{5};

const char* const settingsSchema = "CREATE TABLE IF NOT EXISTS settings ("
                                   " key TEXT PRIMARY KEY NOT NULL,"
                                   " value TEXT NOT NULL);";

// What is wrong with the file's pages and indexes; nothing when they read back whole.
std::optional<std::string> damage(sqlite3* db) {
    // The limit of 1 ends the check at the first problem. The single row read holds either "ok" or
    // a description of that problem.
    auto check = sqlite::prepare(db, "PRAGMA quick_check(1)");
    if (!check || sqlite3_step(check->get()) != SQLITE_ROW) {
        return sqlite::describeFailure(db);
    }
    if (const std::string verdict = sqlite::columnText(check->get(), 0); verdict != "ok") {
        return sqlite::withCause(verdict, sqlite::Cause::damagedFile);
    }
    return std::nullopt;
}

// The connection when it opened whole, else the failure's message and nothing left open.
std::expected<sqlite3*, std::string> checked(sqlite3* db, bool opened) {
    // The message is taken before the close below, because it belongs to the connection.
    std::optional<std::string> problem =
        opened ? damage(db) : std::optional(sqlite::describeFailure(db));
    if (problem) {
        // A failed open usually still leaves a handle that has to be closed; closing a null one
        // does nothing.
        sqlite3_close_v2(db);
        return std::unexpected(std::move(*problem));
    }
    return db;
}

} // namespace

using sqlite::bindText;
using sqlite::Cause;
using sqlite::columnText;
using sqlite::failure;
using sqlite::prepare;

std::expected<sqlite3*, std::string> SqliteDatabase::openFile(const std::filesystem::path& path,
                                                              const char* schema) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        const Cause cause =
            error == std::errc::read_only_file_system || error == std::errc::permission_denied
                ? Cause::readOnly
            : error == std::errc::no_space_on_device ? Cause::diskFull
                                                     : Cause::other;
        return std::unexpected(sqlite::withCause(error.message(), cause));
    }
    // SQLite takes an empty file for a new database: say what is lost with it.
    if (std::filesystem::is_regular_file(path, error) &&
        std::filesystem::file_size(path, error) == 0 && !error) {
        qWarning("albrisa-alarmd: %s is empty: no alarm or notification request is stored and "
                 "the permissions are not determined",
                 path.c_str());
    }
    // Looked up before the open, which creates a missing file. Only a file that was not there
    // before may be deleted after a failure.
    const bool existed = std::filesystem::exists(path, error);
    sqlite3* db = nullptr;
    // The chain stops at the first failing step, so the connection's last error is that step's.
    // The busy timeout comes before the journal mode and the schema, as both may have to wait for
    // a lock.
    const bool ready =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        sqlite3_busy_timeout(db, busyTimeout) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, settingsSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    auto opened = checked(db, ready);
    if (!opened && !existed) {
        // A file made by an open that failed (a full disk) holds nothing: the next start would
        // take it for a damaged one.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            // The empty suffix is the database itself; the others are the side files SQLite may
            // have made. checked() has already closed the connection.
            std::filesystem::remove(path.string() + suffix, error);
        }
    }
    return opened;
}

std::expected<sqlite3*, std::string>
SqliteDatabase::openImmutable(const std::filesystem::path& path, const char* schema) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    sqlite3* db = nullptr;
    bool ready = false;
    // Without a file, the tables are made in memory so that reads find them empty. query_only is
    // turned on last, because the CREATE statements would fail under it.
    if (exists) {
        // Percent-encoding keeps characters in the path from being read as part of the URI:
        // "/data/a?b" becomes "file:/data/a%3Fb?immutable=1". With immutable set, SQLite takes no
        // locks and does not look for changes by others.
        const QByteArray uri =
            "file:" + QUrl::toPercentEncoding(QString::fromStdString(path), "/") + "?immutable=1";
        ready = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                nullptr) == SQLITE_OK;
    } else {
        // Nothing stored: an empty database that takes no changes.
        ready = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, settingsSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "PRAGMA query_only = ON", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    return checked(db, ready);
}

// The schema pointer is kept, not copied, so the text must outlive this object: writable() uses it
// again to reopen the file.
SqliteDatabase::SqliteDatabase(sqlite3* db, std::filesystem::path path, const char* schema,
                               std::optional<std::string> readOnlyCause)
    : db_(db), path_(std::move(path)), schema_(schema), readOnlyCause_(std::move(readOnlyCause)) {}

SqliteDatabase::~SqliteDatabase() {
    sqlite3_close_v2(db_);
}

// A success may have replaced db_, so a statement for a change must be prepared after this call,
// as run() does.
std::expected<void, std::string> SqliteDatabase::writable() {
    if (!readOnlyCause_) {
        return {};
    }
    const auto now = std::chrono::steady_clock::now();
    // The first change after a read-only start tries at once, as lastReopen_ is still empty. If
    // that try is made at second 10 and fails, a change at second 12 is refused without touching
    // the disk and one at second 15 tries again.
    if (lastReopen_ && now - *lastReopen_ < reopenInterval) {
        return std::unexpected(*readOnlyCause_);
    }
    lastReopen_ = now;
    auto reopened = openFile(path_, schema_);
    if (!reopened) {
        // The cause from the start is reported, not the failure of this attempt.
        return std::unexpected(*readOnlyCause_);
    }
    // The old connection is closed only once the new one is open, so after a failed attempt the
    // stored data can still be read.
    sqlite3_close_v2(db_);
    db_ = *reopened;
    readOnlyCause_.reset();
    qWarning("albrisa-alarmd: %s takes changes again", path_.c_str());
    return {};
}

std::expected<void, std::string> SqliteDatabase::run(const char* sql,
                                                     const std::vector<std::string_view>& texts) {
    if (auto ready = writable(); !ready) {
        return ready;
    }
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
    // A statement that yields a row also ends up here as a failure, since only SQLITE_DONE is
    // accepted.
    if (sqlite3_step(statement->get()) != SQLITE_DONE) {
        return failure(db_);
    }
    return {};
}

// Does not go through writable(), so it works on a read-only connection and never triggers a
// reopen. A missing key gives an empty optional, which is distinct from a stored empty text.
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
    // The key is the primary key, so a second write replaces the earlier value.
    return run("INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", {key, value});
}

} // namespace albrisa::alarmd
