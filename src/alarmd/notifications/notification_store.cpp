/*
 * Keeps the notification centre's state in three SQLite tables: pending requests, delivered
 * records and categories. Changes that may touch several rows one by one go through transaction(),
 * so they take effect together or not at all; saving one row and clearing all requests are single
 * statements, atomic by themselves. Each list is read until SQLite reports its end, and a failure
 * on the way gives an error instead of a partial list. Optional numbers are stored as NULL, apart
 * from 0, and a category's options and actions as one JSON text.
 */
#include "alarmd/notifications/notification_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <system_error>

namespace albrisa::alarmd {

namespace {

using sqlite::failure;
using sqlite::prepare;

// The UTF-8 bytes live only until this returns, which is before the caller steps the statement, so
// the binding must not go on pointing into them.
bool bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return sqlite::bindText(statement, index,
                            std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

QString columnString(sqlite3_stmt* statement, int column) {
    return QString::fromStdString(sqlite::columnText(statement, column));
}

// SQLite reads NULL as the integer 0, which would turn a trigger without an hour into one for
// midnight, so the column's type is asked first.
std::optional<int> columnInt(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int(statement, column);
}

// The counterpart of columnInt(): an absent value is written as NULL, not as 0.
bool bindInt(sqlite3_stmt* statement, int index, std::optional<int> value) {
    return (value ? sqlite3_bind_int(statement, index, *value)
                  : sqlite3_bind_null(statement, index)) == SQLITE_OK;
}

// The order must match the columns from year to second in both the SELECT and the INSERT. Reading
// adds 8 to the index and writing adds 9, since SQLite counts result columns from 0 and parameters
// from 1: weekday, at index 3, is column 11 and parameter 12.
const std::array<std::optional<int> CalendarTrigger::*, 7> triggerColumns{
    &CalendarTrigger::year,    &CalendarTrigger::month, &CalendarTrigger::day,
    &CalendarTrigger::weekday, &CalendarTrigger::hour,  &CalendarTrigger::minute,
    &CalendarTrigger::second};

// Takes the columns by number, so it has to change together with the SELECT in requests(). An
// empty id or an invalid trigger gives no request.
std::optional<NotificationRequest> requestFromRow(sqlite3_stmt* row) {
    NotificationRequest request;
    request.id = columnString(row, 0);
    request.content = NotificationContent{
        .title = columnString(row, 1),
        .body = columnString(row, 2),
        .sound = columnString(row, 3),
        .category = columnString(row, 4),
        .thread = columnString(row, 5),
        .interruptionLevel = columnString(row, 6),
        .relevanceScore = sqlite3_column_double(row, 7),
    };
    for (std::size_t i = 0; i < triggerColumns.size(); ++i) {
        request.trigger.*triggerColumns.at(i) = columnInt(row, 8 + static_cast<int>(i));
    }
    request.trigger.repeats = sqlite3_column_int(row, 15) != 0;
    if (sqlite3_column_type(row, 16) != SQLITE_NULL) {
        const double next = sqlite3_column_double(row, 16);
        // A REAL column can hold an infinity. It is read as no next instant, and the scheduler's
        // recompute() then works one out from the trigger.
        if (std::isfinite(next)) {
            request.next = Timestamp{next};
        }
    }
    if (request.id.isEmpty() || !notification_trigger::isValid(request.trigger)) {
        return std::nullopt;
    }
    return request;
}

// The id is left out because it has a column of its own. The key names must stay the same as in
// categoryFromJson(), also for rows already written.
QByteArray categoryJson(const NotificationCategory& category) {
    QJsonArray actions;
    for (const NotificationAction& action : category.actions) {
        actions.append(
            QJsonObject{{QStringLiteral("id"), action.id},
                        {QStringLiteral("title"), action.title},
                        {QStringLiteral("icon"), action.icon},
                        {QStringLiteral("options"), QJsonArray::fromStringList(action.options)}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("options"),
                                      QJsonArray::fromStringList(category.options)},
                                     {QStringLiteral("actions"), actions}})
        .toJson(QJsonDocument::Compact);
}

// A value that is missing or not an array gives an empty list; an entry that is not a string
// becomes an empty string and keeps its place.
QStringList stringList(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& entry : value.toArray()) {
        list.append(entry.toString());
    }
    return list;
}

// Has no failure result: text that does not parse as a JSON object gives a category with its id
// but no options or actions, and a missing field of an action becomes an empty string.
NotificationCategory categoryFromJson(const QString& id, const QByteArray& json) {
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    NotificationCategory category{
        .id = id, .options = stringList(object.value(QStringLiteral("options"))), .actions = {}};
    for (const QJsonValue& value : object.value(QStringLiteral("actions")).toArray()) {
        const QJsonObject action = value.toObject();
        category.actions.push_back(NotificationAction{
            .id = action.value(QStringLiteral("id")).toString(),
            .title = action.value(QStringLiteral("title")).toString(),
            .icon = action.value(QStringLiteral("icon")).toString(),
            .options = stringList(action.value(QStringLiteral("options"))),
        });
    }
    return category;
}

// NULL is allowed only in the trigger's components and in next, where it stands for an absent
// value. The primary keys on id are what lets INSERT OR REPLACE overwrite a request or a delivery;
// categories are keyed by position, which carries their order. With IF NOT EXISTS, a column added
// to this text does not by itself reach a table that is already there.
const char* const schema = "CREATE TABLE IF NOT EXISTS notification_requests ("
                           " id TEXT PRIMARY KEY NOT NULL,"
                           " title TEXT NOT NULL,"
                           " body TEXT NOT NULL,"
                           " sound TEXT NOT NULL,"
                           " category TEXT NOT NULL,"
                           " thread TEXT NOT NULL,"
                           " interruption_level TEXT NOT NULL,"
                           " relevance REAL NOT NULL,"
                           " year INTEGER, month INTEGER, day INTEGER, weekday INTEGER,"
                           " hour INTEGER, minute INTEGER, second INTEGER,"
                           " repeats INTEGER NOT NULL,"
                           " next REAL);"
                           "CREATE TABLE IF NOT EXISTS delivered_notifications ("
                           " id TEXT PRIMARY KEY NOT NULL,"
                           " delivered_at REAL NOT NULL);"
                           "CREATE TABLE IF NOT EXISTS notification_categories ("
                           " position INTEGER PRIMARY KEY NOT NULL,"
                           " id TEXT NOT NULL,"
                           " description TEXT NOT NULL);";

} // namespace

// A failure gives the error text and no object, so whoever holds a store has had its database
// opened. No cause is passed on here, unlike in openReadOnly().
std::expected<std::unique_ptr<NotificationStore>, std::string>
NotificationStore::open(const std::filesystem::path& path) {
    const auto db = openFile(path, schema);
    if (!db) {
        return std::unexpected(db.error());
    }
    return std::unique_ptr<NotificationStore>(
        new NotificationStore(*db, path, schema, std::nullopt));
}

std::expected<std::unique_ptr<NotificationStore>, std::string>
NotificationStore::openReadOnly(const std::filesystem::path& path, std::string cause) {
    const auto db = openImmutable(path, schema);
    if (!db) {
        return std::unexpected(db.error());
    }
    return std::unique_ptr<NotificationStore>(
        new NotificationStore(*db, path, schema, std::move(cause)));
}

std::expected<void, std::string> NotificationStore::run(const char* sql, const QStringList& texts) {
    // The views point into these byte arrays, which therefore have to live until the statement has
    // run.
    std::vector<QByteArray> utf8;
    utf8.reserve(std::size_t(texts.size()));
    std::vector<std::string_view> views;
    for (const QString& text : texts) {
        const QByteArray& bytes = utf8.emplace_back(text.toUtf8());
        views.emplace_back(bytes.constData(), std::size_t(bytes.size()));
    }
    return SqliteDatabase::run(sql, views);
}

// Runs change between BEGIN and COMMIT and undoes all of it if it returns an error: when the third
// of three deletions fails, the first two rows are back. SQLite refuses a BEGIN inside a
// transaction, so change may call run() or saveRequest() but not another method that comes through
// here.
template <typename Change>
std::expected<void, std::string> NotificationStore::transaction(Change change) {
    if (auto ready = writable(); !ready) {
        return ready;
    }
    // IMMEDIATE takes the write lock at once, so another writer's lock shows here and not halfway
    // through the change.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return failure(db_);
    }
    std::expected<void, std::string> changed = change();
    // COMMIT can fail as well, for instance on a busy database, and may leave the transaction
    // open; it is then rolled back like a failed change.
    if (changed && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        changed = failure(db_);
    }
    if (!changed) {
        // Without this the connection could stay inside the transaction and refuse the next BEGIN.
        // The result is ignored, as changed already holds the error to report.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return changed;
}

std::expected<std::vector<NotificationRequest>, std::string> NotificationStore::requests() const {
    auto statement = prepare(db_, "SELECT id, title, body, sound, category, thread, "
                                  "interruption_level, relevance, year, month, day, weekday, "
                                  "hour, minute, second, repeats, next "
                                  "FROM notification_requests ORDER BY id");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    std::vector<NotificationRequest> found;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement->get())) == SQLITE_ROW) {
        // A row that gives no valid request is left out, and the others still load.
        if (auto request = requestFromRow(statement->get())) {
            found.push_back(std::move(*request));
        }
    }
    // The loop ends at anything that is not a row. Only SQLITE_DONE means the list is complete;
    // otherwise what was found so far is discarded.
    if (step != SQLITE_DONE) {
        return failure(db_);
    }
    return found;
}

std::expected<void, std::string> NotificationStore::saveRequest(const NotificationRequest& r) {
    if (auto ready = writable(); !ready) {
        return ready;
    }
    // REPLACE removes the old row of this id and writes a whole new one, so a component the new
    // trigger lacks does not linger from the old.
    auto statement = prepare(
        db_, "INSERT OR REPLACE INTO notification_requests (id, title, body, sound, category, "
             "thread, interruption_level, relevance, year, month, day, weekday, hour, minute, "
             "second, repeats, next) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
             "?13, ?14, ?15, ?16, ?17)");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    sqlite3_stmt* s = statement->get();
    const NotificationContent& c = r.content;
    // Parameters 1 to 8 and 16 are bound here, 9 to 15 in the loop below. The first binding that
    // fails stops the chain, and the statement is then not run.
    bool bound = bindText(s, 1, r.id) && bindText(s, 2, c.title) && bindText(s, 3, c.body) &&
                 bindText(s, 4, c.sound) && bindText(s, 5, c.category) &&
                 bindText(s, 6, c.thread) && bindText(s, 7, c.interruptionLevel) &&
                 sqlite3_bind_double(s, 8, c.relevanceScore) == SQLITE_OK &&
                 sqlite3_bind_int(s, 16, r.trigger.repeats ? 1 : 0) == SQLITE_OK;
    for (std::size_t i = 0; i < triggerColumns.size(); ++i) {
        bound = bound && bindInt(s, 9 + static_cast<int>(i), r.trigger.*triggerColumns.at(i));
    }
    // A parameter left unbound counts as NULL in SQLite, so a request without a next instant needs
    // no other branch.
    if (r.next) {
        bound = bound && sqlite3_bind_double(s, 17, r.next->seconds) == SQLITE_OK;
    }
    if (!bound || sqlite3_step(s) != SQLITE_DONE) {
        return failure(db_);
    }
    return {};
}

// One commit for the whole list; a row that fails takes back those saved before it.
std::expected<void, std::string>
NotificationStore::saveRequests(const std::vector<NotificationRequest>& requests) {
    return transaction([&]() -> std::expected<void, std::string> {
        for (const NotificationRequest& request : requests) {
            if (auto saved = saveRequest(request); !saved) {
                return saved;
            }
        }
        return {};
    });
}

// An id without a row deletes nothing and is not an error; a real failure keeps all the rows.
std::expected<void, std::string> NotificationStore::removeRequests(const QStringList& ids) {
    return transaction([&]() -> std::expected<void, std::string> {
        for (const QString& id : ids) {
            if (auto removed = run("DELETE FROM notification_requests WHERE id = ?1", {id});
                !removed) {
                return removed;
            }
        }
        return {};
    });
}

// A single DELETE is atomic in SQLite, so it needs no transaction() around it.
std::expected<void, std::string> NotificationStore::removeAllRequests() {
    return run("DELETE FROM notification_requests", {});
}

std::expected<std::vector<DeliveredNotification>, std::string>
NotificationStore::delivered() const {
    // The id settles ties: deliveries made in one update() of the scheduler share the same
    // instant, and would otherwise come back in no fixed order.
    auto statement = prepare(db_, "SELECT id, delivered_at FROM delivered_notifications "
                                  "ORDER BY delivered_at, id");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    std::vector<DeliveredNotification> found;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement->get())) == SQLITE_ROW) {
        found.push_back(DeliveredNotification{
            .id = columnString(statement->get(), 0),
            .deliveredAt = Timestamp{sqlite3_column_double(statement->get(), 1)}});
    }
    if (step != SQLITE_DONE) {
        return failure(db_);
    }
    return found;
}

// A later delivery under the same id overwrites the time of the earlier one, which leaves one row
// per id, as the scheduler does in memory.
std::expected<void, std::string>
NotificationStore::saveDelivered(const DeliveredNotification& delivered) {
    if (auto ready = writable(); !ready) {
        return ready;
    }
    auto statement = prepare(db_, "INSERT OR REPLACE INTO delivered_notifications "
                                  "(id, delivered_at) VALUES (?1, ?2)");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    if (!bindText(statement->get(), 1, delivered.id) ||
        sqlite3_bind_double(statement->get(), 2, delivered.deliveredAt.seconds) != SQLITE_OK ||
        sqlite3_step(statement->get()) != SQLITE_DONE) {
        return failure(db_);
    }
    return {};
}

// Works like removeRequests(): ids without a row are passed over, and a failure brings back the
// rows already deleted.
std::expected<void, std::string> NotificationStore::removeDelivered(const QStringList& ids) {
    return transaction([&]() -> std::expected<void, std::string> {
        for (const QString& id : ids) {
            if (auto removed = run("DELETE FROM delivered_notifications WHERE id = ?1", {id});
                !removed) {
                return removed;
            }
        }
        return {};
    });
}

std::expected<std::vector<NotificationCategory>, std::string>
NotificationStore::categories() const {
    // Sorting by position gives the categories back in the order replaceCategories() received
    // them.
    auto statement = prepare(db_, "SELECT id, description FROM notification_categories "
                                  "ORDER BY position");
    if (!statement) {
        return std::unexpected(statement.error());
    }
    std::vector<NotificationCategory> found;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement->get())) == SQLITE_ROW) {
        found.push_back(
            categoryFromJson(columnString(statement->get(), 0),
                             QByteArray::fromStdString(sqlite::columnText(statement->get(), 1))));
    }
    if (step != SQLITE_DONE) {
        return failure(db_);
    }
    return found;
}

// Clearing and inserting share one transaction, so a failure at the second of three new categories
// brings the old set back. An empty list just clears the table.
std::expected<void, std::string>
NotificationStore::replaceCategories(const std::vector<NotificationCategory>& categories) {
    return transaction([&]() -> std::expected<void, std::string> {
        if (auto cleared = run("DELETE FROM notification_categories", {}); !cleared) {
            return cleared;
        }
        // Counting can start at 0 again, because the table has just been emptied and no position
        // is taken.
        int position = 0;
        for (const NotificationCategory& category : categories) {
            auto statement = prepare(db_, "INSERT INTO notification_categories "
                                          "(position, id, description) VALUES (?1, ?2, ?3)");
            if (!statement) {
                return std::unexpected(statement.error());
            }
            // Held in a variable so that the bytes bound below are still there when the statement
            // is stepped.
            const QByteArray json = categoryJson(category);
            if (sqlite3_bind_int(statement->get(), 1, position++) != SQLITE_OK ||
                !bindText(statement->get(), 2, category.id) ||
                !sqlite::bindText(statement->get(), 3,
                                  std::string_view(json.constData(), std::size_t(json.size()))) ||
                sqlite3_step(statement->get()) != SQLITE_DONE) {
                return failure(db_);
            }
        }
        return {};
    });
}

} // namespace albrisa::alarmd
