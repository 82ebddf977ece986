#pragma once

#include "alarmd/desktop/permission_prompt.h"
#include "alarmd/notifications/notification_presenter.h"
#include "alarmd/notifications/notification_scheduler.h"
#include "alarmd/store/authorization_state.h"
#include "alarmd/wakeups/wall_clock_timer.h"

#include <expected>
#include <string>

namespace albrisa::alarmd {

class NotificationStore;
class SharedParts;

// The notification centre: the scheduler of the requests on its own timer, the permission and its
// prompt, and the presenter of what is delivered.
class NotificationHalf {
public:
    NotificationHalf(NotificationStore& store, SharedParts& parts);
    NotificationHalf(const NotificationHalf&) = delete;
    NotificationHalf& operator=(const NotificationHalf&) = delete;

    // Reads the stored requests and delivers what is due; the failure's text otherwise.
    std::expected<void, std::string> start();

    WallClockTimer timer;
    NotificationScheduler scheduler;
    AuthorizationState authorization;
    PermissionPrompt prompt;
    NotificationPresenter presenter;
};

} // namespace albrisa::alarmd
