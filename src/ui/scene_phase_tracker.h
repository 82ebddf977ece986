#pragma once

#include "screens/scene_phase.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace albrisa {

class Cancellation;
class Clock;

// The scene phase of one window, from Qt: active while the application is active; background
// while the window is hidden or minimized, the application hidden or suspended, or inactive for
// a whole second (on Wayland phone shells a switch to another app shows only as lost focus);
// inactive for a shorter loss of focus. Reports the first phase once the window is shown.
class ScenePhaseTracker : public QObject {
    Q_OBJECT
public:
    explicit ScenePhaseTracker(const Clock& clock, QObject* parent = nullptr);
    ~ScenePhaseTracker() override;

    void track(QWindow* window);
    ScenePhase phase() const { return phase_; }

signals:
    void phaseChanged(albrisa::ScenePhase phase);

private:
    void update();
    void settleInactive();

    const Clock& clock_;
    QPointer<QWindow> window_;
    ScenePhase phase_ = ScenePhase::background;
    bool reported_ = false;
    // Fired when the inactive phase ends before its second is up.
    std::shared_ptr<Cancellation> inactiveWait_;
};

} // namespace albrisa
