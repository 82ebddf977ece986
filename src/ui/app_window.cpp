/*
 * Feeds the window's scene phase into the root model and turns the model's signals into a screen
 * hold and haptics. These connections are made once, at construction, while the QML engine and
 * window wait for the first show.
 */
#include "ui/app_window.h"

#include "screens/root_screen_model.h"
#include "ui/window_activation.h"

#include <QQmlApplicationEngine>

namespace albrisa {

AppWindow::AppWindow(const ScreenModels& models, const Clock& clock, QDBusConnection bus,
                     QObject* parent)
    : QObject(parent), models_(models), root_(*models.root), tracker_(clock), awake_(bus),
      haptics_(bus) {
    connect(&tracker_, &ScenePhaseTracker::phaseChanged, &root_, &RootScreenModel::setScenePhase);
    connect(&root_, &RootScreenModel::keepsScreenAwakeChanged, this,
            [this] { awake_.setHeld(root_.keepsScreenAwake()); });
    connect(&root_, &RootScreenModel::succeeded, &haptics_, &Haptics::success);
    connect(&root_, &RootScreenModel::failed, &haptics_, &Haptics::error);
}

// Defined here, where QQmlApplicationEngine is a complete type, which the unique_ptr needs to
// delete it.
AppWindow::~AppWindow() = default;

bool AppWindow::create() {
    engine_ = std::make_unique<QQmlApplicationEngine>();
    window_ = loadMainWindow(*engine_, models_);
    if (!window_) {
        return false;
    }
    tracker_.track(window_);
    return true;
}

void AppWindow::showAndRaise(const QString& activationToken) {
    // After a failed load window_ stays null, so the next call tries again with a new engine.
    if (!window_ && !create()) {
        return;
    }
    WindowActivation::prepare(*window_, activationToken);
    window_->show();
    WindowActivation::shown(*window_, activationToken);
    window_->raise();
    window_->requestActivate();
}

} // namespace albrisa
