#pragma once

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <QString>

#include <functional>

namespace albrisa {

class AlarmController;
class AppActions;

// What drives the controller while the app is in front (the 5-second clock, and activation
// when there is no window to report it), and how the process ends: a process started in the
// background once an action has run and no work is left, or when no request has come for a
// while; any process when asked to (its window closed, the session ending). Every way out first
// lets queued work run and writes an owed save, for 5 s at most.
class AppLifetime : public QObject {
    Q_OBJECT
public:
    AppLifetime(AlarmController& controller, AppActions& actions, QObject* parent = nullptr);

    // Shows the app's window with an activation token (empty when there is none); the window's
    // scene phase then activates the controller. Without one, coming to the front stands for
    // the window becoming active.
    void setWindowShower(std::function<void(const QString&)> showWindow) {
        showWindow_ = std::move(showWindow);
    }
    // The app is in front: shows the window (or activates the controller), and starts the
    // clock the first time.
    void enterFront(const QString& activationToken = {});
    // Waits in the background for a request; see the class comment.
    void startInBackground();
    // Ends the process once its work is done and saved; see the class comment.
    void requestExit();

signals:
    // The process has nothing left to do.
    void finished();

private:
    void checkBackground();
    void checkExit();

    AlarmController& controller_;
    AppActions& actions_;
    std::function<void(const QString&)> showWindow_;
    QTimer clock_;
    QTimer backgroundCheck_;
    QElapsedTimer waitingSince_;
    QTimer exitCheck_;
    QDeadlineTimer exitDeadline_;
    bool inFront_ = false;
    bool actionRan_ = false;
};

} // namespace albrisa
