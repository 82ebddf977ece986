/*
 * Builds the notification side and joins its scheduler to its presenter. Requests that fall due
 * travel from the scheduler by signal to the presenter, and the permission state is followed by
 * the scheduler. start() comes after this wiring, so deliveries made while starting are already
 * heard.
 */
#include "alarmd/wiring/notification_half.h"

#include "alarmd/notifications/notification_store.h"
#include "alarmd/service_texts.h"
#include "alarmd/wiring/shared_parts.h"

namespace albrisa::alarmd {

NotificationHalf::NotificationHalf(NotificationStore& store, SharedParts& parts)
    : scheduler(store, parts.clock, timer, parts.systemCalendar),
      authorization(store, notificationAuthorizationValues()),
      prompt(parts.notifications,
             PermissionPrompt::Wording{text(service_texts::notificationPermissionQuestion),
                                       text(service_texts::notificationPermissionBody)}),
      presenter(parts.notifications, parts.chime, parts.sounds, parts.actions) {
    // A request only names its category, so the category is looked up in the scheduler at delivery
    // time. The signal's second argument is not needed for presenting.
    QObject::connect(&scheduler, &NotificationScheduler::delivering, &presenter,
                     [this](const NotificationRequest& request, double) {
                         presenter.present(request, scheduler.category(request.content.category));
                     });
    scheduler.followAuthorization(authorization);
}

std::expected<void, std::string> NotificationHalf::start() {
    if (auto started = scheduler.start(); !started) {
        return std::unexpected("cannot read the notification requests: " + started.error());
    }
    return {};
}

} // namespace albrisa::alarmd
