/*
 * Converts alarm kinds to tags and back; the reverse search compares against tagText, so the two
 * directions agree.
 */
#include "alarm_backend.h"

namespace albrisa {

std::string_view tagText(AlarmKind kind) {
    switch (kind) {
    case AlarmKind::main:
        return "main";
    case AlarmKind::retry:
        return "retry";
    case AlarmKind::test:
        return "test";
    }
    return "main";
}

// Matching is exact, and an unknown tag gives nullopt.
std::optional<AlarmKind> alarmKindFromTag(std::string_view tag) {
    for (AlarmKind kind : {AlarmKind::main, AlarmKind::retry, AlarmKind::test}) {
        if (tagText(kind) == tag) {
            return kind;
        }
    }
    return std::nullopt;
}

} // namespace albrisa
