/*
 * Turns calls on the bus into signals and controller work. A handler runs only once the caller
 * gate has admitted the call: it asks for the window, passes a notification response on, refuses a
 * malformed request, or starts a coroutine that keeps the call until the action has run. The
 * command line enters at that same coroutine with no call to answer. The running coroutines and
 * the gate's count of callers still being checked together tell whether this object is idle.
 */
#include "albrisa/app_actions.h"

#include "application_adaptor.h"
#include "controller/alarm_controller.h"

#include "model/uuid.h"

#include <QDBusError>

#include <algorithm>

namespace albrisa {

// Compares against appActionName, so both directions share one spelling; an action left out of
// this list is never recognised. The match is exact and case-sensitive.
std::optional<AppAction> appActionNamed(const QString& name) {
    for (const AppAction action : {AppAction::stopAlarm, AppAction::openChallenge}) {
        if (name == appActionName(action)) {
            return action;
        }
    }
    return std::nullopt;
}

// The switch has no default, so the compiler can warn about an enum value without a case; such a
// value would otherwise be named as open-challenge.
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
    // The stored type is compared because toString also converts other types: an empty byte array
    // would become empty text and pass the check below.
    if (parameter.size() != 1 || parameter.front().metaType().id() != QMetaType::QString) {
        return false;
    }
    const QString id = parameter.front().toString();
    return id.isEmpty() || Uuid::parse(id.toStdString()).has_value();
}

std::optional<std::pair<QString, QString>> notificationResponseOf(const QVariantList& parameter) {
    // The one element must itself be a list of texts: [["id", "dismiss"]] passes, while the flat
    // ["id", "dismiss"] has size 2 and is refused.
    if (parameter.size() != 1 || parameter.front().metaType().id() != QMetaType::QStringList) {
        return std::nullopt;
    }
    const QStringList texts = parameter.front().toStringList();
    if (texts.size() != 2) {
        return std::nullopt;
    }
    return std::pair{texts.at(0), texts.at(1)};
}

QString activationTokenOf(const QVariantMap& platformData) {
    constexpr qsizetype maximumLength = 1024;
    // The order is the preference. A missing key yields an invalid variant, which fails the type
    // test, so the second key gets its turn.
    for (const QString& key : {app_bus::activationTokenKey, app_bus::startupIdKey}) {
        const QVariant value = platformData.value(key);
        if (value.metaType().id() != QMetaType::QString) {
            continue;
        }
        const QString token = value.toString();
        // Accepts 0x21 to 0x7e, so spaces, control characters and non-ASCII text rule a token out.
        // An empty token passes all_of, hence the separate test below.
        const bool printable = std::ranges::all_of(
            token, [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
        if (!token.isEmpty() && token.size() <= maximumLength && printable) {
            return token;
        }
    }
    return {};
}

AppActions::AppActions(AlarmController& controller, QObject* parent)
    : QObject(parent), controller_(controller),
      callers_(QStringLiteral("Only the user who runs Albrisa may call it.")) {}

// A running action refers to the controller and to this object; both live as long as the
// process.
AppActions::~AppActions() = default;

bool AppActions::publish(QDBusConnection bus) {
    // The adaptor has to be a child of this object before registerObject, which exports the
    // adaptors it finds there; the parent also owns and deletes it.
    new ApplicationAdaptor(this);
    return bus.registerObject(app_bus::objectPath, this);
}

// A call still being checked has no task in the list yet, so both are asked. Finished tasks may
// stay in the list, so it need not be empty.
bool AppActions::isIdle() const {
    return callers_.checking() == 0 &&
           std::ranges::all_of(running_, [](const QCoro::Task<>& task) { return task.isReady(); });
}

void AppActions::Activate(const QVariantMap& platformData) {
    // The token is captured by value, so the handler does not depend on the call's arguments
    // staying alive.
    callers_.admit(*this, [this, token = activationTokenOf(platformData)](HeldCall&) {
        emit raiseRequested(token);
    });
}

void AppActions::Open(const QStringList& /*uris*/, const QString& /*hint*/,
                      const QVariantMap& platformData) {
    // There are no documents to open: opening anything just brings the app up.
    Activate(platformData);
}

void AppActions::ActivateAction(const QString& actionName, const QVariantList& parameter,
                                const QVariantMap& platformData) {
    callers_.admit(*this, [this, actionName, parameter,
                           token = activationTokenOf(platformData)](HeldCall& call) {
        // Tested first, because appActionNamed knows just the two button actions and would have
        // this name refused as unknown.
        if (actionName == app_bus::notificationResponseAction) {
            respondToNotification(parameter, token, call);
            return;
        }
        const auto action = appActionNamed(actionName);
        if (!action) {
            call.fail(QDBusError::InvalidArgs,
                      QStringLiteral("Unknown action \"%1\".").arg(actionName));
            return;
        }
        if (!isAlarmParameter(parameter)) {
            call.fail(QDBusError::InvalidArgs,
                      QStringLiteral("The parameter must be an alarm id (UUID text)."));
            return;
        }
        // Keeping the call moves the answer into the coroutine, so the caller hears the outcome of
        // the action and not merely that it started.
        start(*action, token, call.keep());
    });
}

void AppActions::respondToNotification(const QVariantList& parameter,
                                       const QString& activationToken, HeldCall& call) {
    const auto response = notificationResponseOf(parameter);
    if (!response) {
        call.fail(QDBusError::InvalidArgs,
                  QStringLiteral("The parameter must be an array of two texts: the "
                                 "notification's id and the action."));
        return;
    }
    const auto& [id, action] = *response;
    emit notificationResponded(id, action);
    // A tap or a button opens the app; a dismissal leaves it where it is.
    if (action != QStringLiteral("dismiss")) {
        emit raiseRequested(activationToken);
    }
    call.reply();
    // A response counts as a finished action too: after a dismissal, a process started in the
    // background can end.
    emit actionFinished();
}

void AppActions::run(AppAction action) {
    start(action, {}, std::nullopt);
}

void AppActions::start(AppAction action, const QString& activationToken,
                       std::optional<HeldCall> call) {
    running_.remove_if([](const QCoro::Task<>& task) { return task.isReady(); });
    // A QCoro task runs at once up to its first suspension, so open-challenge, which awaits
    // nothing, is complete when this returns; stop-alarm may still be waiting.
    running_.push_back(perform(action, activationToken, std::move(call)));
}

// The token and the call are taken by value, since the coroutine can outlive the references given
// to start.
QCoro::Task<> AppActions::perform(AppAction action, QString activationToken,
                                  std::optional<HeldCall> call) {
    bool failed = false;
    switch (action) {
    case AppAction::stopAlarm:
        // A failure is kept as a flag so that the caller still gets an answer and actionFinished
        // is still emitted; AppLifetime waits for that signal.
        try {
            co_await controller_.stopAction();
        } catch (...) {
            failed = true;
        }
        break;
    case AppAction::openChallenge:
        controller_.openChallengeAction();
        emit raiseRequested(activationToken);
        break;
    }
    if (call && failed) {
        call->fail(QDBusError::Failed, QStringLiteral("The action failed."));
    } else if (call) {
        call->reply();
    }
    emit actionFinished();
}

} // namespace albrisa
