// The real albrisa on a Wayland compositor of the test's own that has no input device (weston's
// and wlroots' headless backends), next to the real service on a private bus, read as a screen
// reader reads it: it starts, shows the permission the service holds, and on the phone shells'
// compositor fills the screen without a title bar of Qt's.
#include "support/accessibility_bus.h"
#include "support/accessible_tree.h"
#include "support/app_process.h"
#include "support/service_harness.h"
#include "support/temporary_directory.h"
#include "support/wayland_compositor.h"

#include <QTest>

#include <optional>

using namespace albrisa;
using namespace albrisa::test;
using namespace albrisa::test::atspi_role;

Q_DECLARE_METATYPE(albrisa::test::WaylandCompositor::Kind)

namespace {

const QString denied = QStringLiteral("Albrisa no tiene permiso para programar alarmas.");

struct Fixture {
    explicit Fixture(WaylandCompositor::Kind kind) : compositor(kind) {}

    PrivateBus bus;
    ServiceHarness service{bus};
    WaylandCompositor compositor;
    AccessibilityBus accessibility{bus};
    TemporaryDirectory folder;
    std::filesystem::path storePath = folder.path() / "albrisa.sqlite";
    AppProcess app{bus, storePath};

    // Starts everything but the app; false when a part did not come up.
    bool prepare() { return service.start() && accessibility.start(); }

    bool startApp() {
        writeState(storePath, alarmSwitchedOn());
        app.showOnWayland(compositor.display());
        return app.start();
    }

    QDBusConnection a11y() const { return accessibility.connection(); }

    // The app's tree once it meets the condition; the last one read when it never does.
    QList<AccessibleNode>
    treeWhere(const std::function<bool(const QList<AccessibleNode>&)>& condition) const {
        QList<AccessibleNode> tree;
        waitUntil([&] {
            const std::optional<QString> application =
                accessibleApplication(a11y(), QStringLiteral("albrisa"));
            tree = application ? accessibleTree(a11y(), *application) : QList<AccessibleNode>{};
            return condition(tree);
        });
        return tree;
    }
};

bool hasHome(const QList<AccessibleNode>& tree) {
    return findAccessible(tree, heading, QStringLiteral("Albrisa")).has_value() &&
           findAccessible(tree, checkBox, QStringLiteral("Alarma activada")).has_value();
}

// Any text of the permission card (denied, or still to be asked).
bool showsPermissionCard(const QList<AccessibleNode>& tree) {
    return std::ranges::any_of(tree, [](const AccessibleNode& node) {
        return node.name.startsWith(QStringLiteral("Albrisa no tiene permiso")) ||
               node.name.startsWith(QStringLiteral("Albrisa necesita permiso"));
    });
}

} // namespace

class WaylandWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theAppStartsWithoutInputDevices_data();
    void theAppStartsWithoutInputDevices();
    void theHomeShowsThePermissionTheServiceHolds_data();
    void theHomeShowsThePermissionTheServiceHolds();
    void onThePhoneShellTheWindowFillsTheScreenWithoutATitleBar();
};

void WaylandWindowTest::theAppStartsWithoutInputDevices_data() {
    QTest::addColumn<WaylandCompositor::Kind>("kind");
    QTest::newRow("weston") << WaylandCompositor::Kind::weston;
    QTest::newRow("phoc") << WaylandCompositor::Kind::phoc;
}

// Its window is drawn and read; the app is still running after the first texts were laid out.
void WaylandWindowTest::theAppStartsWithoutInputDevices() {
    QFETCH(WaylandCompositor::Kind, kind);
    Fixture f(kind);
    if (!f.compositor.start()) {
        QSKIP(qPrintable(f.compositor.failure()));
    }
    QVERIFY(f.prepare());
    f.service.authorize();
    QVERIFY2(f.startApp(), qPrintable(f.app.errorOutput()));
    const QList<AccessibleNode> tree = f.treeWhere(
        [&](const QList<AccessibleNode>& read) { return hasHome(read) || !f.app.isRunning(); });
    QVERIFY2(f.app.isRunning(), qPrintable(QStringLiteral("it ended: ") + f.app.errorOutput()));
    QVERIFY2(hasHome(tree), qPrintable(printedTree(tree)));
}

void WaylandWindowTest::theHomeShowsThePermissionTheServiceHolds_data() {
    QTest::addColumn<WaylandCompositor::Kind>("kind");
    QTest::addColumn<bool>("granted");
    QTest::newRow("weston-granted") << WaylandCompositor::Kind::weston << true;
    QTest::newRow("weston-denied") << WaylandCompositor::Kind::weston << false;
    QTest::newRow("phoc-granted") << WaylandCompositor::Kind::phoc << true;
}

// The window is never focused here (no seat), so the permission must reach the screen without
// the window becoming active.
void WaylandWindowTest::theHomeShowsThePermissionTheServiceHolds() {
    QFETCH(WaylandCompositor::Kind, kind);
    QFETCH(bool, granted);
    Fixture f(kind);
    if (!f.compositor.start()) {
        QSKIP(qPrintable(f.compositor.failure()));
    }
    QVERIFY(f.prepare());
    if (granted) {
        f.service.authorize();
    } else {
        (void)f.service.settings.SetAuthorization(QStringLiteral("denied")).waitForFinished();
    }
    QVERIFY2(f.startApp(), qPrintable(f.app.errorOutput()));
    const auto shown = [granted](const QList<AccessibleNode>& tree) {
        return hasHome(tree) && (granted ? !showsPermissionCard(tree)
                                         : std::ranges::any_of(tree, [](const AccessibleNode& n) {
                                               return n.name == denied;
                                           }));
    };
    const QList<AccessibleNode> tree = f.treeWhere(shown);
    QVERIFY2(shown(tree), qPrintable(printedTree(tree)));
}

// Phoc offers xdg-decoration and maximizes every window: the window is the whole output, with
// no room taken by Qt's title bar and frame.
void WaylandWindowTest::onThePhoneShellTheWindowFillsTheScreenWithoutATitleBar() {
    Fixture f(WaylandCompositor::Kind::phoc);
    if (!f.compositor.start()) {
        QSKIP(qPrintable(f.compositor.failure()));
    }
    QVERIFY(f.prepare());
    f.service.authorize();
    QVERIFY2(f.startApp(), qPrintable(f.app.errorOutput()));
    std::optional<QRect> extents;
    const auto fills = [&](const QList<AccessibleNode>& tree) {
        const auto window =
            findAccessible(tree, QStringLiteral("frame"), QStringLiteral("Albrisa"));
        extents = window ? screenExtents(f.a11y(), *window) : std::nullopt;
        return hasHome(tree) && extents && extents->size() == f.compositor.outputSize();
    };
    const QList<AccessibleNode> tree = f.treeWhere(fills);
    QVERIFY2(
        fills(tree),
        qPrintable(printedTree(tree) + QStringLiteral("\nwindow: ") +
                   (extents ? QStringLiteral("%1x%2").arg(extents->width()).arg(extents->height())
                            : QStringLiteral("none"))));
}

QTEST_GUILESS_MAIN(WaylandWindowTest)
#include "wayland_window_test.moc"
