// The QML views' tests (tst_*.qml): each builds the views over an AppDriver.
#include "app_driver.h"
#include "chart_literals.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(AlbrisaPlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        // Where the module's compiled-in QML files live.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        albrisa::registerChartLiterals();
        engine->rootContext()->setContextProperty(QStringLiteral("driver"),
                                                  new albrisa::AppDriver(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(albrisa_views, Setup)

#include "quick_test_main.moc"
