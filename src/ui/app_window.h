#pragma once

#include "ui/haptics.h"
#include "ui/main_window.h"
#include "ui/scene_phase_tracker.h"
#include "ui/screen_awake.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <memory>

class QQmlApplicationEngine;

namespace albrisa {

class Clock;

// The app's one window, made the first time it is shown: the QML root view over the screens'
// models, its scene phase driving the root model, and the display kept awake and the haptics
// played for the challenge on screen.
class AppWindow : public QObject {
    Q_OBJECT
public:
    // `models.root` is required.
    AppWindow(const ScreenModels& models, const Clock& clock, QDBusConnection bus,
              QObject* parent = nullptr);
    ~AppWindow() override;

    // Shows the window, making it the first time, and asks for it to be in front, with the
    // caller's activation token when it has one (WindowActivation).
    void showAndRaise(const QString& activationToken = {});
    // Null until the first showAndRaise(), or when the view could not be loaded.
    QQuickWindow* window() const { return window_; }

private:
    bool create();

    ScreenModels models_;
    RootScreenModel& root_;
    ScenePhaseTracker tracker_;
    ScreenAwake awake_;
    Haptics haptics_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QPointer<QQuickWindow> window_;
};

} // namespace albrisa
