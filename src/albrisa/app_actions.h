#pragma once

#include "bus/app_bus.h"
#include "bus/caller_check.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <list>
#include <optional>
#include <utility>

namespace albrisa {

class AlarmController;

// The two buttons of a ringing alarm.
enum class AppAction {
    stopAlarm,     // "stop-alarm": make sure a re-ring is on its way
    openChallenge, // "open-challenge": show the wake challenge in front
};

std::optional<AppAction> appActionNamed(const QString& name);
QString appActionName(AppAction action);

// Whether an action's parameter is acceptable: none, or one text that is empty or an alarm id
// (UUID text).
bool isAlarmParameter(const QVariantList& parameter);

// The [id, action] texts of a notification response: one parameter holding an array of exactly
// two texts; absent for any other shape.
std::optional<std::pair<QString, QString>> notificationResponseOf(const QVariantList& parameter);

// The token a caller passed for the window to come to the front with: the platform data's
// "activation-token", else its "desktop-startup-id"; empty when neither is a short printable
// text.
QString activationTokenOf(const QVariantMap& platformData);

// org.freedesktop.Application for the controller: activation, the two actions and the
// notification centre's responses. Calls from another Unix user (CallerGate) and malformed
// requests are refused with a D-Bus error and change nothing.
// Lives as long as the process, like the controller.
class AppActions : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit AppActions(AlarmController& controller, QObject* parent = nullptr);
    ~AppActions() override;

    // Serves the interface at app_bus::objectPath; the bus name is claimed separately.
    bool publish(QDBusConnection bus);

    // Runs an action that did not come over the bus (the command line).
    void run(AppAction action);
    // No action is running.
    bool isIdle() const;

public slots:
    void Activate(const QVariantMap& platformData);
    void Open(const QStringList& uris, const QString& hint, const QVariantMap& platformData);
    void ActivateAction(const QString& actionName, const QVariantList& parameter,
                        const QVariantMap& platformData);

signals:
    // The app is asked to come to the front: the window shows and raises itself, with the
    // caller's activation token (activationTokenOf; empty when it passed none).
    void raiseRequested(const QString& activationToken);
    // An action has run (and its caller has been answered).
    void actionFinished();
    // The user responded to notification `id` with `action` ("dismiss" when it was swiped away).
    void notificationResponded(const QString& id, const QString& action);

private:
    // Passes on a notification response, or refuses a malformed one.
    void respondToNotification(const QVariantList& parameter, const QString& activationToken,
                               HeldCall& call);
    void start(AppAction action, const QString& activationToken, std::optional<HeldCall> call);
    QCoro::Task<> perform(AppAction action, QString activationToken, std::optional<HeldCall> call);

    AlarmController& controller_;
    CallerGate callers_;
    // Running actions; finished ones are dropped when the next one starts.
    std::list<QCoro::Task<>> running_;
};

} // namespace albrisa
