/*
 * Folds application state and window visibility into a single phase and signals its changes. Every
 * Qt signal leads to update(), which recomputes the phase from scratch; a loss of focus also
 * starts a timed wait that turns into background unless a later update cancels it.
 */
#include "ui/scene_phase_tracker.h"

#include "platform/cancellation.h"
#include "platform/clock.h"

#include <QCoroTask>
#include <QGuiApplication>

namespace albrisa {

namespace {

constexpr double inactiveBecomesBackground = 1; // seconds

} // namespace

ScenePhaseTracker::ScenePhaseTracker(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &ScenePhaseTracker::update);
}

ScenePhaseTracker::~ScenePhaseTracker() {
    if (inactiveWait_) {
        inactiveWait_->cancel();
    }
}

void ScenePhaseTracker::track(QWindow* window) {
    window_ = window;
    connect(window, &QWindow::visibilityChanged, this, &ScenePhaseTracker::update);
    connect(window, &QWindow::activeChanged, this, &ScenePhaseTracker::update);
    update();
}

void ScenePhaseTracker::update() {
    // Before the first report a hidden window is ignored, so start-up does not announce a
    // background phase; afterwards hiding does count.
    if (!window_ || (!reported_ && !window_->isVisible())) {
        return;
    }
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    const QWindow::Visibility visibility = window_->visibility();
    ScenePhase next = ScenePhase::inactive;
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized ||
        state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        next = ScenePhase::background;
    } else if (state == Qt::ApplicationActive) {
        next = ScenePhase::active;
    }
    if (next == ScenePhase::inactive && phase_ == ScenePhase::background && reported_) {
        return; // still out of sight: only coming back to active counts
    }
    // Another event while still inactive cancels the running wait and starts a full second again,
    // though no signal is sent because the phase is unchanged.
    if (inactiveWait_) {
        inactiveWait_->cancel();
        inactiveWait_.reset();
    }
    if (next == ScenePhase::inactive) {
        settleInactive();
    }
    if (reported_ && next == phase_) {
        return;
    }
    reported_ = true;
    phase_ = next;
    emit phaseChanged(phase_);
}

void ScenePhaseTracker::settleInactive() {
    auto cancellation = std::make_shared<Cancellation>();
    inactiveWait_ = cancellation;
    // The lambda captures nothing and takes parameters instead: those are kept in the coroutine's
    // frame, whereas captures would vanish with the temporary lambda at the first suspension.
    [](QPointer<ScenePhaseTracker> self, const Clock& clock,
       std::shared_ptr<Cancellation> wait) -> QCoro::Task<> {
        const bool elapsed = co_await clock.sleep(inactiveBecomesBackground, wait);
        // The tracker may have been destroyed during the sleep, and a wait that ran its full time
        // may still have been cancelled before this resumed.
        if (!elapsed || !self || wait->isCancelled()) {
            co_return;
        }
        self->inactiveWait_.reset();
        self->phase_ = ScenePhase::background;
        emit self->phaseChanged(ScenePhase::background);
    }(this, clock_, cancellation);
}

} // namespace albrisa
