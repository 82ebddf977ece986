/*
 * Keeps alarms as rows of one SQLite table and rebuilds them from those rows. save() and
 * alarmFromRow() are two halves of one format: the weekly flag decides whether the at column is a
 * fixed instant or a weekly alarm's next one. A row that fails a check is skipped with a warning,
 * while an SQLite error fails the whole read. Both ways of opening pass the same schema on, and
 * the read-only one adds the cause its later changes fail with.
 */
#include "alarmd/alarms/alarm_database.h"

#include "model/uuid.h"

#include <QtDebug>

#include <sqlite3.h>

#include <cmath>
#include <system_error>

namespace albrisa::alarmd {

namespace {

using sqlite::bindText;
using sqlite::columnText;
using sqlite::failure;
using sqlite::prepare;

// Takes NULL and a non-finite number alike as no instant, so an infinity in the file does not get
// into time arithmetic.
std::optional<Timestamp> columnInstant(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    const double value = sqlite3_column_double(statement, column);
    return std::isfinite(value) ? std::optional(Timestamp{value}) : std::nullopt;
}

// The alarm a row describes; absent for a row that does not describe a valid one.
std::optional<ServiceAlarm> alarmFromRow(sqlite3_stmt* row) {
    // The column numbers follow the SELECT in alarms(), from 0 for id to 8 for alerting_since; a
    // column added in the middle there shifts them here.
    const auto id = Uuid::parse(columnText(row, 0));
    const auto kind = kindFromTag(columnText(row, 1));
    if (!id || !kind) {
        return std::nullopt;
    }
    ServiceAlarm alarm;
    alarm.id = id->toString();
    alarm.kind = *kind;
    alarm.sound = columnText(row, 7);
    alarm.alertingSince = columnInstant(row, 8);
    if (sqlite3_column_int(row, 2) != 0) {
        const int weekday = sqlite3_column_int(row, 4);
        const int hour = sqlite3_column_int(row, 5);
        const int minute = sqlite3_column_int(row, 6);
        if (!isValidWeekday(weekday) || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
            return std::nullopt;
        }
        alarm.schedule = WeeklySchedule{weekday, hour, minute};
        // A weekly row may lack its next instant, because weekday and time are enough to compute
        // one. A fixed row without an instant says nothing about when to ring and is rejected
        // below.
        alarm.next = columnInstant(row, 3);
    } else {
        const auto at = columnInstant(row, 3);
        if (!at) {
            return std::nullopt;
        }
        // Only the schedule gets the instant, next stays unset; the scheduler passes loaded alarms
        // through alarm_timing::resumed() before it holds them.
        alarm.schedule = FixedSchedule{*at};
    }
    return alarm;
}

// The nullable columns are those that not every alarm fills: a fixed alarm stores weekly 0 and at,
// and leaves weekday, hour and minute NULL. IF NOT EXISTS leaves a table that is already there
// untouched, so a column changed here does not reach existing files.
const char* const schema = "CREATE TABLE IF NOT EXISTS alarms ("
                           " id TEXT PRIMARY KEY NOT NULL,"
                           " kind TEXT NOT NULL,"
                           " weekly INTEGER NOT NULL,"
                           // A fixed alarm's instant; a weekly one's next instant, not rung yet.
                           " at REAL,"
                           " weekday INTEGER,"
                           " hour INTEGER,"
                           " minute INTEGER,"
                           " sound TEXT NOT NULL,"
                           " alerting_since REAL);";

} // namespace

std::expected<std::unique_ptr<AlarmDatabase>, std::string>
AlarmDatabase::open(const std::filesystem::path& path) {
    const auto db = openFile(path, schema);
    if (!db) {
        return std::unexpected(db.error());
    }
    return std::unique_ptr<AlarmDatabase>(new AlarmDatabase(*db, path, schema, std::nullopt));
}

std::expected<std::unique_ptr<AlarmDatabase>, std::string>
AlarmDatabase::openReadOnly(const std::filesystem::path& path, std::string cause) {
    const auto db = openImmutable(path, schema);
    if (!db) {
        return std::unexpected(db.error());
    }
    return std::unique_ptr<AlarmDatabase>(new AlarmDatabase(*db, path, schema, std::move(cause)));
}

std::expected<std::vector<ServiceAlarm>, std::string> AlarmDatabase::alarms() const {
    auto statement = prepare(db_, "SELECT id, kind, weekly, at, weekday, hour, minute, sound, "
                                  "alerting_since FROM alarms ORDER BY id");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    std::vector<ServiceAlarm> found;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement->get())) == SQLITE_ROW) {
        if (auto alarm = alarmFromRow(statement->get())) {
            found.push_back(std::move(*alarm));
        } else {
            qWarning("albrisa-alarmd: the stored alarm \"%s\" is not valid and does not ring",
                     columnText(statement->get(), 0).c_str());
        }
    }
    // The loop also ends on an error. Without this check a read broken off midway would pass for
    // the full list, and the remaining alarms would vanish without a word.
    if (step != SQLITE_DONE) {
        return failure(db_);
    }
    return found;
}

// Writes the whole row. Parameters left unbound are NULL, so a weekly alarm replaced by a fixed
// one under the same id keeps no old weekday, hour or minute.
std::expected<void, std::string> AlarmDatabase::save(const ServiceAlarm& alarm) {
    if (auto ready = writable(); !ready) {
        return ready;
    }
    auto statement = prepare(db_, "INSERT OR REPLACE INTO alarms (id, kind, weekly, at, weekday, "
                                  "hour, minute, sound, alerting_since) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    sqlite3_stmt* s = statement->get();
    // Parameters count from 1 but result columns from 0: the instant is bound as 4 here and read
    // as column 3 in alarmFromRow().
    bool bound = bindText(s, 1, alarm.id) && bindText(s, 2, kindTag(alarm.kind)) &&
                 bindText(s, 8, alarm.sound);
    if (const auto* weekly = std::get_if<WeeklySchedule>(&alarm.schedule)) {
        bound = bound && sqlite3_bind_int(s, 3, 1) == SQLITE_OK &&
                sqlite3_bind_int(s, 5, weekly->weekday) == SQLITE_OK &&
                sqlite3_bind_int(s, 6, weekly->hour) == SQLITE_OK &&
                sqlite3_bind_int(s, 7, weekly->minute) == SQLITE_OK &&
                (!alarm.next || sqlite3_bind_double(s, 4, alarm.next->seconds) == SQLITE_OK);
    } else {
        bound = bound && sqlite3_bind_int(s, 3, 0) == SQLITE_OK &&
                sqlite3_bind_double(s, 4, std::get<FixedSchedule>(alarm.schedule).at.seconds) ==
                    SQLITE_OK;
    }
    if (alarm.alertingSince) {
        bound = bound && sqlite3_bind_double(s, 9, alarm.alertingSince->seconds) == SQLITE_OK;
    }
    if (!bound || sqlite3_step(s) != SQLITE_DONE) {
        return failure(db_);
    }
    return {};
}

// Deleting an id that has no row is no error to SQLite, so the scheduler may ask for the same
// removal again.
std::expected<void, std::string> AlarmDatabase::remove(std::string_view id) {
    return run("DELETE FROM alarms WHERE id = ?1", {id});
}

std::expected<void, std::string> AlarmDatabase::removeAll() {
    return run("DELETE FROM alarms", {});
}

} // namespace albrisa::alarmd
