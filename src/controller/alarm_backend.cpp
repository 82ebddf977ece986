/*
 * Maps each alarm kind to a fixed word, with "main" for a value outside the enumerators.
 */
#include "controller/alarm_backend.h"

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

} // namespace albrisa
