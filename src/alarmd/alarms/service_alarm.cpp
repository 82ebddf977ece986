/*
 * Maps alarm kinds to their stored tags and back through one table, so both directions agree.
 */
#include "alarmd/alarms/service_alarm.h"

#include <array>
#include <utility>

namespace albrisa::alarmd {

namespace {

constexpr std::array<std::pair<AlarmKind, std::string_view>, 3> kindTags{{
    {AlarmKind::main, "main"},
    {AlarmKind::retry, "retry"},
    {AlarmKind::test, "test"},
}};

} // namespace

std::string_view kindTag(AlarmKind kind) {
    for (const auto& [value, tag] : kindTags) {
        if (value == kind) {
            return tag;
        }
    }
    // Reached only for a value outside the table.
    return "main";
}

std::optional<AlarmKind> kindFromTag(std::string_view tag) {
    for (const auto& [value, text] : kindTags) {
        if (text == tag) {
            return value;
        }
    }
    // No fallback here, unlike kindTag(): the caller decides what an unknown tag means.
    return std::nullopt;
}

} // namespace albrisa::alarmd
