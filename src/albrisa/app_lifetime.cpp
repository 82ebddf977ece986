/*
 * Three timers carry the process from start to end. One ticks the controller once the app has come
 * to the front, one watches a background start for finished work or a lack of requests, and one
 * polls on the way out until the work is done or the deadline passes. Coming to the front stops
 * the background watch.
 */
#include "albrisa/app_lifetime.h"

#include "albrisa/app_actions.h"
#include "controller/alarm_controller.h"

#include <QtDebug>

namespace albrisa {

namespace {

constexpr int clockInterval = 5000;           // milliseconds
constexpr int backgroundCheckInterval = 100;  // milliseconds
constexpr qint64 backgroundWaitLimit = 30000; // milliseconds without any request
constexpr int exitCheckInterval = 20;         // milliseconds
constexpr qint64 exitLimit = 5000;            // milliseconds the way out waits for work, at most

} // namespace

AppLifetime::AppLifetime(AlarmController& controller, AppActions& actions, QObject* parent)
    : QObject(parent), controller_(controller), actions_(actions) {
    clock_.setInterval(clockInterval);
    connect(&clock_, &QTimer::timeout, this, [this] { controller_.tick(); });
    backgroundCheck_.setInterval(backgroundCheckInterval);
    connect(&backgroundCheck_, &QTimer::timeout, this, &AppLifetime::checkBackground);
    connect(&actions_, &AppActions::raiseRequested, this, &AppLifetime::enterFront);
    connect(&actions_, &AppActions::actionFinished, this, [this] { actionRan_ = true; });
    exitCheck_.setInterval(exitCheckInterval);
    connect(&exitCheck_, &QTimer::timeout, this, &AppLifetime::checkExit);
}

void AppLifetime::enterFront(const QString& activationToken) {
    inFront_ = true;
    backgroundCheck_.stop();
    // Restarting an active timer would put off its next tick each time the app is raised.
    if (!clock_.isActive()) {
        clock_.start();
    }
    if (showWindow_) {
        showWindow_(activationToken);
    } else {
        controller_.activate();
    }
}

void AppLifetime::startInBackground() {
    waitingSince_.start();
    backgroundCheck_.start();
}

void AppLifetime::checkBackground() {
    if (inFront_) {
        return;
    }
    // Once an action has run, only idleness counts, however long that takes. The 30000 ms limit
    // applies while none has run, and not during one in progress.
    const bool done = actionRan_ && actions_.isIdle() && controller_.isIdle();
    if (done ||
        (!actionRan_ && actions_.isIdle() && waitingSince_.hasExpired(backgroundWaitLimit))) {
        backgroundCheck_.stop();
        requestExit();
    }
}

void AppLifetime::requestExit() {
    // A repeated request must not push the exit deadline back.
    if (exitCheck_.isActive()) {
        return;
    }
    clock_.stop();
    backgroundCheck_.stop();
    exitDeadline_.setRemainingTime(exitLimit);
    exitCheck_.start();
    // Checked at once, so with no work left finished is emitted before this method returns.
    checkExit();
}

void AppLifetime::checkExit() {
    const bool idle = controller_.isIdle() && actions_.isIdle();
    if (!idle && !exitDeadline_.hasExpired()) {
        return;
    }
    exitCheck_.stop();
    if (!idle) {
        qWarning("albrisa: quitting before the alarm work queued has run");
    }
    // Runs after the wait, so changes made by the queued work are saved too, and also when the
    // deadline cut that work short.
    controller_.writeOwedState();
    if (controller_.isSaveOwed()) {
        qWarning("albrisa: quitting with the last changes unsaved");
    }
    emit finished();
}

} // namespace albrisa
