#pragma once

#include "alarmd/alarms/service_alarm.h"
#include "alarmd/sound_name_check.h"
#include "model/timestamp.h"
#include "sound/sound_library.h"

#include <expected>
#include <string>
#include <string_view>

namespace albrisa::alarmd {

// Checks of what a client asks for. A failure carries the Spanish text a user can read.
using Checked = std::expected<ServiceAlarm, std::string>;

// The canonical upper-case text of a UUID given in its canonical form (either case).
std::expected<std::string, std::string> checkedAlarmId(std::string_view text);
std::expected<AlarmKind, std::string> checkedKind(std::string_view tag);

// A fixed alarm at `at` (seconds since 2001-01-01 UTC). An instant less than the late window in
// the past is accepted and rings at once; an older one is refused.
Checked fixedAlarmRequest(std::string_view id, std::string_view kind, double at,
                          std::string_view sound, Timestamp now, const SoundLibrary& sounds);
// A weekly alarm; weekday 1 = Sunday ... 7 = Saturday, hour 0-23, minute 0-59.
Checked weeklyAlarmRequest(std::string_view id, std::string_view kind, int weekday, int hour,
                           int minute, std::string_view sound, const SoundLibrary& sounds);

} // namespace albrisa::alarmd
