// The QML views' tests (tst_*.qml): each builds the views over an AppDriver.
#include "app_driver.h"

#include <QApplication>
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
        engine->rootContext()->setContextProperty(QStringLiteral("driver"),
                                                  new albrisa::AppDriver(engine));
    }
};

int main(int argc, char** argv) {
    // Made here rather than by Qt Quick Test, which makes a QGuiApplication: the charts need
    // a QApplication.
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "albrisa_views", nullptr, &setup);
}

#include "quick_test_main.moc"
