/*
 * Ties a lazily made QML window to the services that follow the root model. Signals run in a
 * circle: the window's state reaches the root model as a scene phase, and that model's signals in
 * turn drive the screen hold and the vibrations. These links are made in the constructor, so they
 * stand before any window exists.
 */
#include "ui/app_window.h"

#include "screens/root_screen_model.h"
#include "ui/symbols.h"

#include <QQmlApplicationEngine>
#include <QUrl>

namespace albrisa {

AppWindow::AppWindow(RootScreenModel& root, QObject* home, QObject* info, QObject* stats,
                     const Clock& clock, QDBusConnection bus, QObject* parent)
    : QObject(parent), root_(root), home_(home), info_(info), stats_(stats), tracker_(clock),
      awake_(bus), haptics_(bus) {
    connect(&tracker_, &ScenePhaseTracker::phaseChanged, &root_, &RootScreenModel::setScenePhase);
    connect(&root_, &RootScreenModel::keepsScreenAwakeChanged, this,
            [this] { awake_.setHeld(root_.keepsScreenAwake()); });
    connect(&root_, &RootScreenModel::succeeded, &haptics_, &Haptics::success);
    connect(&root_, &RootScreenModel::failed, &haptics_, &Haptics::error);
}

// Defined here because the header only forward-declares QQmlApplicationEngine, and destroying its
// unique_ptr needs the complete type.
AppWindow::~AppWindow() = default;

bool AppWindow::create() {
    preferTrueTypeSymbolFont();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->setInitialProperties({{QStringLiteral("root"), QVariant::fromValue<QObject*>(&root_)},
                                   {QStringLiteral("home"), QVariant::fromValue(home_)},
                                   {QStringLiteral("info"), QVariant::fromValue(info_)},
                                   {QStringLiteral("stats"), QVariant::fromValue(stats_)}});
    engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Albrisa/Main.qml")));
    const auto roots = engine_->rootObjects();
    // After a failed load window_ stays null, so the next showAndRaise() tries again with a fresh
    // engine.
    window_ = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.front());
    if (!window_) {
        qWarning("albrisa: the window could not be made");
        return false;
    }
    // The window is not shown yet, so the tracker reports nothing until showAndRaise() makes it
    // visible.
    tracker_.track(window_);
    return true;
}

void AppWindow::showAndRaise() {
    if (!window_ && !create()) {
        return;
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
}

} // namespace albrisa
