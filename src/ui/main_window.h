#pragma once

#include <QVariantMap>

class QQmlApplicationEngine;
class QQuickWindow;

namespace albrisa {

class HomeInfoModel;
class HomeScreenModel;
class RootScreenModel;
class StatsScreenModel;

// The screens' models the root view is drawn over; a screen without its model is not shown.
struct ScreenModels {
    RootScreenModel* root = nullptr;
    HomeScreenModel* home = nullptr;
    HomeInfoModel* info = nullptr;
    StatsScreenModel* stats = nullptr;
};

// Loads the app's root view, Main.qml, over `models` into `engine`, with `extra` initial
// properties of the window (a size, say). The window, not yet shown, or null with a warning when
// it could not be made.
QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, const ScreenModels& models,
                             const QVariantMap& extra = {});

} // namespace albrisa
