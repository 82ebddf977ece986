#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "alarmd/store/sqlite_database.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace albrisa::alarmd {

// The alarm framework's alarms, and its settings (the authorization), in the service's SQLite
// file.
class AlarmDatabase : public SqliteDatabase {
public:
    // Opens (creating when missing) the file and its folder.
    static std::expected<std::unique_ptr<AlarmDatabase>, std::string>
    open(const std::filesystem::path& path);
    // Opens the file as it stands for reading; changes fail with `cause` until the file takes
    // writes again.
    static std::expected<std::unique_ptr<AlarmDatabase>, std::string>
    openReadOnly(const std::filesystem::path& path, std::string cause);

    // Every stored alarm; rows that do not describe a valid alarm are left out.
    std::expected<std::vector<ServiceAlarm>, std::string> alarms() const;
    // Inserts or replaces the alarm with its id.
    std::expected<void, std::string> save(const ServiceAlarm& alarm);
    std::expected<void, std::string> remove(std::string_view id);
    std::expected<void, std::string> removeAll();

private:
    using SqliteDatabase::SqliteDatabase;
};

} // namespace albrisa::alarmd
