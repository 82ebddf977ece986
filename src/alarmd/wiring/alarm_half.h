#pragma once

#include "alarmd/alarms/alarm_manager.h"
#include "alarmd/alarms/alarm_scheduler.h"
#include "alarmd/alarms/alert_presenter.h"
#include "alarmd/alarms/missed_alarm_notice.h"
#include "alarmd/desktop/permission_prompt.h"
#include "alarmd/store/authorization_state.h"
#include "alarmd/wakeups/wall_clock_timer.h"

#include <expected>
#include <optional>
#include <string>

namespace albrisa::alarmd {

class AlarmDatabase;
class SharedParts;

// The alarm framework: the scheduler on its own timer, the permission and its prompt, the ringing
// alert and its buttons, the manager the bus calls and the missed-alarm notice.
class AlarmHalf {
public:
    AlarmHalf(AlarmDatabase& store, SharedParts& parts, AlarmManager::Limits limits);
    AlarmHalf(const AlarmHalf&) = delete;
    AlarmHalf& operator=(const AlarmHalf&) = delete;

    // Reads the stored alarms and rings what is due, or with the notification centre alone only
    // says what stays stored; the failure's text otherwise.
    std::expected<void, std::string> start(bool notificationsOnly);

    AlarmDatabase& database;
    WallClockTimer timer;
    AlarmScheduler scheduler;
    AuthorizationState authorization;
    AlertPresenter presenter;
    PermissionPrompt prompt;
    // Made once the scheduler follows the permission, so that a permission taken away cancels the
    // alarms before the bus is told of it.
    std::optional<AlarmManager> manager;
    MissedAlarmNotice missedNotice;
};

} // namespace albrisa::alarmd
