#pragma once

#include "alarmd/notifications/service_notification.h"
#include "alarmd/store/sqlite_database.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace albrisa::alarmd {

// The notification centre's pending requests, delivered notifications and categories in their
// own tables of the service's SQLite file, and its settings (the authorization). A failure
// changes nothing.
class NotificationStore : public SqliteDatabase {
public:
    static std::expected<std::unique_ptr<NotificationStore>, std::string>
    open(const std::filesystem::path& path);
    // Opens the file as it stands for reading; changes fail with `cause` until the file takes
    // writes again.
    static std::expected<std::unique_ptr<NotificationStore>, std::string>
    openReadOnly(const std::filesystem::path& path, std::string cause);

    // Rows that do not describe a valid request are left out; in id order.
    std::expected<std::vector<NotificationRequest>, std::string> requests() const;
    // Inserts or replaces the request with its id.
    std::expected<void, std::string> saveRequest(const NotificationRequest& request);
    // The same for each, in one transaction: all or none.
    std::expected<void, std::string> saveRequests(const std::vector<NotificationRequest>& requests);
    std::expected<void, std::string> removeRequests(const QStringList& ids);
    std::expected<void, std::string> removeAllRequests();

    // Oldest first.
    std::expected<std::vector<DeliveredNotification>, std::string> delivered() const;
    std::expected<void, std::string> saveDelivered(const DeliveredNotification& delivered);
    std::expected<void, std::string> removeDelivered(const QStringList& ids);

    std::expected<std::vector<NotificationCategory>, std::string> categories() const;
    // Replaces the whole set at once.
    std::expected<void, std::string>
    replaceCategories(const std::vector<NotificationCategory>& categories);

private:
    using SqliteDatabase::SqliteDatabase;
    // Runs `change` inside one transaction; rolls back when it fails.
    template <typename Change> std::expected<void, std::string> transaction(Change change);
    std::expected<void, std::string> run(const char* sql, const QStringList& texts);
};

} // namespace albrisa::alarmd
