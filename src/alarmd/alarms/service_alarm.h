#pragma once

#include "alarmd/alarm_rules.h"
#include "model/timestamp.h"
#include "model/weekday.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace albrisa::alarmd {

// The role of an alarm, which chooses the wording of its alert. Stored by its tag.
enum class AlarmKind { main, retry, test };

std::string_view kindTag(AlarmKind kind);
std::optional<AlarmKind> kindFromTag(std::string_view tag);

struct FixedSchedule {
    Timestamp at;

    friend bool operator==(const FixedSchedule&, const FixedSchedule&) = default;
};

struct WeeklySchedule {
    Weekday weekday = 1; // 1 = Sunday ... 7 = Saturday
    int hour = 0;        // 0 to 23, local time
    int minute = 0;      // 0 to 59

    friend bool operator==(const WeeklySchedule&, const WeeklySchedule&) = default;
};

using ServiceSchedule = std::variant<FixedSchedule, WeeklySchedule>;

// One alarm the service holds.
struct ServiceAlarm {
    std::string id; // canonical upper-case UUID text
    AlarmKind kind = AlarmKind::main;
    ServiceSchedule schedule;
    std::string sound;                      // catalogue file name; empty for the default sound
    std::optional<Timestamp> alertingSince; // set while the alarm rings
    std::optional<Timestamp> next;          // the next instant it rings; none for a rung fixed one

    bool isAlerting() const { return alertingSince.has_value(); }
    bool isWeekly() const { return std::holds_alternative<WeeklySchedule>(schedule); }

    friend bool operator==(const ServiceAlarm&, const ServiceAlarm&) = default;
};

} // namespace albrisa::alarmd
