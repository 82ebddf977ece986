#pragma once

#include "screens/scene_phase.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace albrisa {

class Cancellation;
class Clock;

// The scene phase of one window, from Qt, as scenePhaseOf() decides it: active while the
// application is active; background while the window is hidden or minimized or the application
// hidden or suspended; inactive for a loss of focus, which after a whole second settles as
// background, or as active for a window that is drawn and has not had the focus since it was
// shown (the platform refused it). Reports the first phase once the window is shown.
class ScenePhaseTracker : public QObject {
    Q_OBJECT
public:
    explicit ScenePhaseTracker(const Clock& clock, QObject* parent = nullptr);
    ~ScenePhaseTracker() override;

    void track(QWindow* window);
    ScenePhase phase() const { return phase_; }

signals:
    void phaseChanged(albrisa::ScenePhase phase);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Also clears what showing, hiding or the focus end.
    WindowStanding standing();
    void update();
    void report(ScenePhase phase);
    void settleInactive();

    const Clock& clock_;
    QPointer<QWindow> window_;
    ScenePhase phase_ = ScenePhase::background;
    bool reported_ = false;
    bool hadFocus_ = false; // since the window was last shown
    bool waited_ = false;   // a whole second without the focus has passed
    // Fired when the inactive phase ends before its second is up.
    std::shared_ptr<Cancellation> inactiveWait_;
};

} // namespace albrisa
