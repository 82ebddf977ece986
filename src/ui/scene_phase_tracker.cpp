/*
 * Reduces a window's visibility and exposure and the application's state to one phase, and emits
 * it when it changes. Signals and expose events lead to update(), which has scenePhaseOf() judge
 * the snapshot from standing() and hands the result to report(). An inactive result also starts a
 * wait of one second, after which the phase is judged again with waited set. Nothing is reported
 * until track() has given a window and that window has been visible.
 */
#include "ui/scene_phase_tracker.h"

#include "platform/cancellation.h"
#include "platform/clock.h"

#include <QCoroTask>
#include <QEvent>
#include <QGuiApplication>

namespace albrisa {

namespace {

constexpr double inactiveBecomesSettled = 1; // seconds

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
    // Exposure has no signal of its own.
    window->installEventFilter(this);
    update();
}

bool ScenePhaseTracker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Expose) {
        // Handled by the window first, so that isExposed() has changed when the phase is read.
        QMetaObject::invokeMethod(this, &ScenePhaseTracker::update, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

WindowStanding ScenePhaseTracker::standing() {
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    const QWindow::Visibility visibility = window_->visibility();
    const bool shown = visibility != QWindow::Hidden && visibility != QWindow::Minimized;
    const bool focused = state == Qt::ApplicationActive;
    if (!shown || focused) {
        waited_ = false;
    }
    if (!shown) {
        hadFocus_ = false;
    } else if (focused) {
        hadFocus_ = true;
    }
    return WindowStanding{
        .shown = shown,
        .exposed = window_->isExposed(),
        .focused = focused,
        .appHidden = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended,
        .hadFocus = hadFocus_,
        .waited = waited_,
    };
}

void ScenePhaseTracker::update() {
    // Until the first report a window that is not visible is passed over, so one still being set
    // up gives no background phase. Later a hidden window is judged as usual.
    if (!window_ || (!reported_ && !window_->isVisible())) {
        return;
    }
    const ScenePhase next = scenePhaseOf(standing());
    // Each update ends the running wait, and an inactive result starts a new one: an update 0.6 s
    // into the wait moves its end to 1.6 s.
    if (inactiveWait_) {
        inactiveWait_->cancel();
        inactiveWait_.reset();
    }
    if (next == ScenePhase::inactive) {
        settleInactive();
        if (phase_ == ScenePhase::background && reported_) {
            return; // still out of sight until the focus comes or the second settles it
        }
    }
    report(next);
}

void ScenePhaseTracker::report(ScenePhase phase) {
    if (reported_ && phase == phase_) {
        return;
    }
    reported_ = true;
    phase_ = phase;
    emit phaseChanged(phase_);
}

void ScenePhaseTracker::settleInactive() {
    auto cancellation = std::make_shared<Cancellation>();
    inactiveWait_ = cancellation;
    // The lambda captures nothing: its object is gone after this statement, while the coroutine
    // goes on with the parameters kept in its frame. The clock is kept as a reference and has to
    // outlive the wait.
    [](QPointer<ScenePhaseTracker> self, const Clock& clock,
       std::shared_ptr<Cancellation> wait) -> QCoro::Task<> {
        const bool elapsed = co_await clock.sleep(inactiveBecomesSettled, wait);
        if (!elapsed || !self || wait->isCancelled() || !self->window_) {
            co_return;
        }
        self->inactiveWait_.reset();
        // Set before standing() copies it; standing() clears it again if the focus has come or the
        // window is hidden by now.
        self->waited_ = true;
        self->report(scenePhaseOf(self->standing()));
    }(this, clock_, cancellation);
}

} // namespace albrisa
