/*
 * Takes requests from the bus and from within the process and turns them into controller calls and
 * signals. A bus call passes through whenAccepted() and checkCaller() before its handler runs, and
 * carries a PendingReply until answer() sends the result. run() skips the check and has no reply
 * to send. The coroutines are kept in running_, from which isIdle() tells whether work is left.
 */
#include "albrisa/app_actions.h"

#include "application_adaptor.h"
#include "controller/alarm_controller.h"

#include "bus/caller_check.h"
#include "model/uuid.h"

#include <QDBusError>

#include <algorithm>

namespace albrisa {

std::optional<AppAction> appActionNamed(const QString& name) {
    // An action added to the enum must be listed here too, or its name stays unknown.
    for (const AppAction action : {AppAction::stopAlarm, AppAction::openChallenge}) {
        if (name == appActionName(action)) {
            return action;
        }
    }
    return std::nullopt;
}

QString appActionName(AppAction action) {
    switch (action) {
    case AppAction::stopAlarm:
        return app_bus::stopAlarmAction;
    case AppAction::openChallenge:
        break;
    }
    return app_bus::openChallengeAction;
}

bool isAlarmParameter(const QVariantList& parameter) {
    if (parameter.isEmpty()) {
        return true; // a launcher's action carries no alarm
    }
    // The type is checked before toString(), which would turn a number such as 5 into text. One
    // empty text passes, like no parameter.
    if (parameter.size() != 1 || parameter.front().metaType().id() != QMetaType::QString) {
        return false;
    }
    const QString id = parameter.front().toString();
    return id.isEmpty() || Uuid::parse(id.toStdString()).has_value();
}

std::optional<std::pair<QString, QString>> notificationResponseOf(const QVariantList& parameter) {
    if (parameter.size() != 1 || parameter.front().metaType().id() != QMetaType::QStringList) {
        return std::nullopt;
    }
    const QStringList texts = parameter.front().toStringList();
    if (texts.size() != 2) {
        return std::nullopt;
    }
    return std::pair{texts.at(0), texts.at(1)};
}

AppActions::AppActions(AlarmController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {}

// A running action refers to the controller and to this object; both live as long as the
// process.
AppActions::~AppActions() = default;

bool AppActions::publish(QDBusConnection bus) {
    // The adaptor must be a child of this object before registerObject(), which by default exports
    // an object's adaptors. The parent owns it, so nothing here deletes it.
    new ApplicationAdaptor(this);
    return bus.registerObject(app_bus::objectPath, this);
}

bool AppActions::isIdle() const {
    return std::ranges::all_of(running_, [](const QCoro::Task<>& task) { return task.isReady(); });
}

void AppActions::whenAccepted(std::function<void(std::optional<PendingReply>)> handle) {
    running_.remove_if([](const QCoro::Task<>& task) { return task.isReady(); });
    if (!calledFromDBus()) {
        handle(std::nullopt);
        return;
    }
    // Qt sends no reply of its own from here on, so the call must be answered by hand.
    // connection() and message() belong to the current call and are copied while it lasts.
    setDelayedReply(true);
    // Named first: a temporary handed to a coroutine is destroyed twice by GCC 12.
    PendingReply reply{connection(), message()};
    running_.push_back(checkCaller(std::move(reply), std::move(handle)));
}

// The parameters are taken by value because the coroutine can outlive the call that started it;
// references could dangle after the first suspension.
QCoro::Task<> AppActions::checkCaller(PendingReply reply,
                                      std::function<void(std::optional<PendingReply>)> handle) {
    const QString sender = reply.call.service();
    if (!co_await isOwnUser(reply.bus, sender)) {
        reply.bus.send(reply.call.createErrorReply(
            QDBusError::AccessDenied,
            QStringLiteral("Only the user who runs Albrisa may call it.")));
        co_return;
    }
    handle(std::move(reply));
}

void AppActions::answer(const std::optional<PendingReply>& reply, QDBusError::ErrorType error,
                        const QString& message) {
    if (reply) {
        reply->bus.send(error == QDBusError::NoError
                            ? reply->call.createReply()
                            : reply->call.createErrorReply(error, message));
    }
}

void AppActions::Activate(const QVariantMap& /*platformData*/) {
    whenAccepted([this](std::optional<PendingReply> reply) {
        emit raiseRequested();
        answer(reply);
    });
}

// The nested call still runs within the bus call to Open(), so Activate() also answers Open()'s
// caller.
void AppActions::Open(const QStringList& /*uris*/, const QString& /*hint*/,
                      const QVariantMap& /*platformData*/) {
    // There are no documents to open: opening anything just brings the app up.
    Activate({});
}

void AppActions::ActivateAction(const QString& actionName, const QVariantList& parameter,
                                const QVariantMap& /*platformData*/) {
    whenAccepted([this, actionName, parameter](std::optional<PendingReply> reply) {
        // Looked for first, as appActionNamed() does not know this name and the call would be
        // refused.
        if (actionName == app_bus::notificationResponseAction) {
            respondToNotification(parameter, reply);
            return;
        }
        const auto action = appActionNamed(actionName);
        if (!action) {
            answer(reply, QDBusError::InvalidArgs,
                   QStringLiteral("Unknown action \"%1\".").arg(actionName));
            return;
        }
        if (!isAlarmParameter(parameter)) {
            answer(reply, QDBusError::InvalidArgs,
                   QStringLiteral("The parameter must be an alarm id (UUID text)."));
            return;
        }
        // The alarm id has been checked but is not passed on: the controller gets no id from here.
        start(*action, std::move(reply));
    });
}

void AppActions::respondToNotification(const QVariantList& parameter,
                                       const std::optional<PendingReply>& reply) {
    const auto response = notificationResponseOf(parameter);
    if (!response) {
        answer(reply, QDBusError::InvalidArgs,
               QStringLiteral("The parameter must be an array of two texts: the "
                              "notification's id and the action."));
        return;
    }
    const auto& [id, action] = *response;
    emit notificationResponded(id, action);
    // A tap or a button opens the app; a dismissal leaves it where it is.
    if (action != QStringLiteral("dismiss")) {
        emit raiseRequested();
    }
    answer(reply);
    // No perform() coroutine runs for a response, so the signal that lets a background process end
    // is sent here.
    emit actionFinished();
}

void AppActions::run(AppAction action) {
    start(action, std::nullopt);
}

void AppActions::start(AppAction action, std::optional<PendingReply> reply) {
    // A caller check whose handler led here is not ready until that handler returns, so its
    // running coroutine is not dropped. perform() starts at once and runs up to its first real
    // wait before it is stored.
    running_.remove_if([](const QCoro::Task<>& task) { return task.isReady(); });
    running_.push_back(perform(action, std::move(reply)));
}

QCoro::Task<> AppActions::perform(AppAction action, std::optional<PendingReply> reply) {
    bool failed = false;
    switch (action) {
    case AppAction::stopAlarm:
        try {
            co_await controller_.stopAction();
        } catch (...) {
            // The exception is kept inside, so the caller is still answered and actionFinished()
            // is still sent.
            failed = true;
        }
        break;
    case AppAction::openChallenge:
        controller_.openChallengeAction();
        emit raiseRequested();
        break;
    }
    answer(reply, failed ? QDBusError::Failed : QDBusError::NoError,
           QStringLiteral("The action failed."));
    emit actionFinished();
}

} // namespace albrisa
