/*
 * Turns one desktop notification into one answer for however many callers wait on it. ask() queues
 * a callback and sends the question only if none is under way; the server's reply brings the id
 * against which later presses and closings are matched. A press, a closing or a failed send ends
 * in answer(), which resets the state and then runs the queued callbacks.
 */
#include "alarmd/desktop/permission_prompt.h"

#include "alarmd/alarm_rules.h"
#include "alarmd/desktop/notification_client.h"
#include "alarmd/service_texts.h"
#include "bus/app_bus.h"

#include <QPointer>

namespace albrisa::alarmd {

namespace {

const QString allowKey = QStringLiteral("allow");
const QString denyKey = QStringLiteral("deny");

} // namespace

PermissionPrompt::PermissionPrompt(NotificationClient& notifications, Wording wording,
                                   QObject* parent)
    : QObject(parent), notifications_(notifications), wording_(std::move(wording)) {
    connect(&notifications_, &NotificationClient::actionInvoked, this,
            [this](uint id, const QString& key) {
                if (notification_ != id) {
                    return;
                }
                // Another key leaves the question open and the callers waiting.
                if (key == allowKey) {
                    answer(QStringLiteral("authorized"));
                } else if (key == denyKey) {
                    answer(QStringLiteral("denied"));
                }
            });
    // After a press notification_ is already empty, so the closing that answer() requests does not
    // match here and gives no second answer.
    connect(&notifications_, &NotificationClient::closed, this, [this](uint id, uint) {
        if (notification_ == id) {
            answer(std::nullopt);
        }
    });
}

void PermissionPrompt::ask(std::function<void(std::optional<QString>)> answered) {
    // Callers beyond the bound get no answer rather than memory without end.
    if (waiting_.size() >= alarm_rules::maximumWaitingPrompts) {
        answered(std::nullopt);
        return;
    }
    waiting_.push_back(std::move(answered));
    if (asking_) {
        return;
    }
    // Needed beside notification_, which stays empty until the server replies: a second ask() in
    // that gap must join the queue, not show a second question.
    asking_ = true;
    const Notification question{
        .summary = wording_.question,
        .body = wording_.body,
        .actions = {allowKey, text(service_texts::allowButton), denyKey,
                    text(service_texts::denyButton)},
        .hints = {{QStringLiteral("urgency"), QVariant::fromValue(uchar(1))},
                  {QStringLiteral("resident"), true},
                  {QStringLiteral("desktop-entry"), app_bus::name}},
    };
    QPointer<PermissionPrompt> self(this);
    notifications_.notify(question, [self](std::optional<uint> id) {
        if (!self) {
            return;
        }
        if (!id) {
            self->answer(std::nullopt);
            return;
        }
        self->notification_ = id;
    });
}

void PermissionPrompt::answer(std::optional<QString> value) {
    const std::optional<uint> shown = notification_;
    notification_ = std::nullopt;
    asking_ = false;
    if (shown && value) {
        notifications_.close(*shown);
    }
    // Taken out before the calls, so a callback that calls ask() again starts a new question
    // instead of changing the list being walked.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& answered : waiting) {
        answered(value);
    }
}

} // namespace albrisa::alarmd
