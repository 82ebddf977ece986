/*
 * Hands the screens' models to the QML root as initial properties, loads it and returns its
 * window. A root object that is not a QQuickWindow counts as a failure, just like a load that
 * yields none.
 */
#include "ui/main_window.h"

#include "screens/home_info_model.h"
#include "screens/home_screen_model.h"
#include "screens/root_screen_model.h"
#include "screens/stats_screen_model.h"
#include "ui/symbols.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace albrisa {

QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, const ScreenModels& models,
                             const QVariantMap& extra) {
    preferTrueTypeSymbolFont();
    QVariantMap properties = extra;
    // Inserted after copying `extra`, so a model replaces an extra entry of the same name.
    properties.insert(QStringLiteral("root"), QVariant::fromValue<QObject*>(models.root));
    properties.insert(QStringLiteral("home"), QVariant::fromValue<QObject*>(models.home));
    properties.insert(QStringLiteral("info"), QVariant::fromValue<QObject*>(models.info));
    properties.insert(QStringLiteral("stats"), QVariant::fromValue<QObject*>(models.stats));
    // Must come before load(), which creates the root object with these properties.
    engine.setInitialProperties(properties);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Albrisa/Main.qml")));
    const auto roots = engine.rootObjects();
    auto* window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.front());
    if (!window) {
        qWarning("albrisa: the window could not be made");
    }
    return window;
}

} // namespace albrisa
