#pragma once

#include "service_alarm.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace albrisa {

// The service's alarms and its authorization in one SQLite file: WAL journal, a full sync at
// every commit, so a change is on disk when the call returns. Statements take bound parameters
// only. A failure gives SQLite's message.
class AlarmDatabase {
public:
    // Opens (creating when missing) the file and its folder.
    static std::expected<std::unique_ptr<AlarmDatabase>, std::string>
    open(const std::filesystem::path& path);
    ~AlarmDatabase();
    AlarmDatabase(const AlarmDatabase&) = delete;
    AlarmDatabase& operator=(const AlarmDatabase&) = delete;

    // Every stored alarm; rows that do not describe a valid alarm are left out.
    std::expected<std::vector<ServiceAlarm>, std::string> alarms() const;
    // Inserts or replaces the alarm with its id.
    std::expected<void, std::string> save(const ServiceAlarm& alarm);
    std::expected<void, std::string> remove(std::string_view id);
    std::expected<void, std::string> removeAll();

    std::expected<std::optional<std::string>, std::string> setting(std::string_view key) const;
    std::expected<void, std::string> setSetting(std::string_view key, std::string_view value);

private:
    explicit AlarmDatabase(sqlite3* db);
    std::expected<void, std::string> run(const char* sql,
                                         const std::vector<std::string_view>& texts) const;

    sqlite3* db_;
};

} // namespace albrisa
