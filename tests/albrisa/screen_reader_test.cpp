// The real albrisa in a real X11 window, read as a screen reader reads it: its accessibility
// tree over the desktop's accessibility bus, on a private session bus next to the real service.
#include "support/accessibility_bus.h"
#include "support/accessible_tree.h"
#include "support/app_process.h"
#include "support/problem_answer.h"
#include "support/service_harness.h"
#include "support/temporary_directory.h"
#include "support/xvfb_display.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace albrisa;
using namespace albrisa::test;
using namespace albrisa::test::atspi_role;

namespace {

// The service, a display, the accessibility bus and the app on them, for one test.
struct Fixture {
    PrivateBus bus;
    ServiceHarness service{bus};
    XvfbDisplay display;
    AccessibilityBus accessibility{bus};
    TemporaryDirectory folder;
    std::filesystem::path storePath = folder.path() / "albrisa.sqlite";
    AppProcess app{bus, storePath};
    QString application;
    // Listening from the start, as a screen reader does.
    std::unique_ptr<AccessibleNameChanges> announced;

    // `authorized`: the service has the alarm permission already.
    bool start(const AlbrisaState& stored, bool authorized = true) {
        if (!service.start() || !display.start() || !accessibility.start()) {
            return false;
        }
        announced = std::make_unique<AccessibleNameChanges>(a11y());
        if (!announced->registered()) {
            return false;
        }
        if (authorized) {
            service.authorize();
        }
        writeState(storePath, stored);
        app.showOn(display.name());
        if (!app.start()) {
            return false;
        }
        return waitUntil([&] {
            application =
                accessibleApplication(a11y(), QStringLiteral("albrisa")).value_or(QString());
            return !application.isEmpty();
        });
    }

    QDBusConnection a11y() const { return accessibility.connection(); }
    QList<AccessibleNode> tree() const { return accessibleTree(a11y(), application); }

    // The tree once it holds a node with this role and name; the last one read when it never does.
    QList<AccessibleNode> treeWith(const QString& role, const QString& name) const {
        QList<AccessibleNode> read;
        waitUntil([&] {
            read = tree();
            return findAccessible(read, role, name).has_value();
        });
        return read;
    }
};

std::optional<AccessibleNode> focusedNode(const QList<AccessibleNode>& tree) {
    for (const AccessibleNode& node : tree) {
        if (node.focused()) {
            return node;
        }
    }
    return std::nullopt;
}

// The first node whose role is `role` and whose name starts with `start`.
std::optional<AccessibleNode> findStarting(const QList<AccessibleNode>& tree, const QString& role,
                                           const QString& start) {
    const auto found = std::ranges::find_if(tree, [&](const AccessibleNode& node) {
        return node.role == role && node.name.startsWith(start);
    });
    return found != tree.end() ? std::optional(*found) : std::nullopt;
}

// Nothing of the home screen is read while a pop-up is over it: neither its title, nor its
// controls, nor its scroll bar.
bool coversTheHomeScreen(const QList<AccessibleNode>& tree) {
    return !findAccessible(tree, heading, QStringLiteral("Albrisa")) &&
           !findAccessible(tree, checkBox, QStringLiteral("Alarma activada")) &&
           !findStarting(tree, button, QStringLiteral("Hora")) &&
           std::ranges::none_of(tree,
                                [](const AccessibleNode& node) { return node.role == scrollBar; });
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT
private slots:
    void theHomeScreenIsReadWithItsRolesAndWithoutItsHiddenControls();
    void theChallengeIsReadAndAnsweredThroughTheTreeAlone();
    void theFirstScreensPermissionCardIsLaidOutWhole();
    void thePopUpsAreReadAndSetThroughTheTree();
};

// Every text of the home screen is in the tree with its role, titles as headings; the hidden
// time of a one-off change is not, nor is any other hidden control.
void ScreenReaderTest::theHomeScreenIsReadWithItsRolesAndWithoutItsHiddenControls() {
    Fixture f;
    QVERIFY(f.start(alarmSwitchedOn()));

    const std::pair<QString, QString> expected[] = {
        {heading, QStringLiteral("Albrisa")},
        {heading, QStringLiteral("Alarma")},
        {heading, QStringLiteral("Próxima alarma")},
        {label, QStringLiteral("Tiempo respondiendo bien: el reloj solo corre mientras aciertas.")},
        {checkBox, QStringLiteral("Alarma activada")},
        {checkBox, QStringLiteral("Cambiar siguiente alarma")},
        {button, QStringLiteral("Probar: sonará en 1 minuto")},
        {heading, QStringLiteral("Volumen de la alarma")},
        {scrollBar, QStringLiteral("Albrisa")},
    };
    // The sections below the fold are made after the first frame: read until they are there.
    QList<AccessibleNode> tree;
    waitUntil([&] {
        tree = f.tree();
        return std::ranges::all_of(expected, [&](const auto& node) {
            return findAccessible(tree, node.first, node.second).has_value();
        });
    });
    const QString shown = printedTree(tree);
    for (const auto& [role, name] : expected) {
        QVERIFY2(findAccessible(tree, role, name),
                 qPrintable(role + QStringLiteral(": ") + name + QLatin1Char('\n') + shown));
    }
    // The volume card is read (the scroll bar, above, is named by the screen).
    QVERIFY2(findStarting(tree, label, QStringLiteral("Con el teléfono bloqueado la alarma suena")),
             qPrintable(shown));
    // Switches say whether they are on.
    QVERIFY(findAccessible(tree, checkBox, QStringLiteral("Alarma activada"))->checked());
    QVERIFY(!findAccessible(tree, checkBox, QStringLiteral("Cambiar siguiente alarma"))->checked());
    for (const AccessibleNode& node : tree) {
        // A control or text without words says nothing to a screen reader.
        if (node.role == button || node.role == checkBox || node.role == label ||
            node.role == heading) {
            QVERIFY2(!node.name.trimmed().isEmpty() && !node.name.startsWith(QStringLiteral(", ")),
                     qPrintable(shown));
        }
    }
}

// With the challenge up, a screen reader finds its title, the ring's seconds with their unit and
// the problem in the focused answer field, and nothing of the home screen under it. Each problem
// is read from the tree and answered with the keypad's buttons; each new one is announced as the
// focused field's new name; the finished view is read too.
void ScreenReaderTest::theChallengeIsReadAndAnsweredThroughTheTreeAlone() {
    Fixture f;
    QVERIFY(f.start(testWakeInProgress()));

    std::optional<AccessibleNode> field;
    QList<AccessibleNode> tree;
    QVERIFY(waitUntil([&] {
        tree = f.tree();
        field = focusedNode(tree);
        return field && answerTo(field->name);
    }));
    QVERIFY2(!findAccessible(tree, checkBox, QStringLiteral("Alarma activada")),
             qPrintable(printedTree(tree)));
    QVERIFY2(!findAccessible(tree, heading, QStringLiteral("Albrisa")),
             qPrintable(printedTree(tree)));
    QVERIFY2(std::ranges::none_of(tree,
                                  [](const AccessibleNode& node) {
                                      return node.role == QStringLiteral("scroll bar");
                                  }),
             qPrintable(printedTree(tree)));
    const QRegularExpression seconds(QStringLiteral("^\\d+ segundos(, en pausa)?$"));
    QVERIFY2(std::ranges::any_of(tree,
                                 [&](const AccessibleNode& node) {
                                     return node.role == label &&
                                            seconds.match(node.name).hasMatch();
                                 }),
             qPrintable(printedTree(tree)));

    // The tally counts the answers taken; a prompt may come twice in a row, so a new name
    // alone does not show that an answer went in.
    const QRegularExpression tally(QStringLiteral("^Aciertos (\\d+) "));
    const auto solvedIn = [&](const QList<AccessibleNode>& nodes) -> std::optional<int> {
        for (const AccessibleNode& node : nodes) {
            if (const QRegularExpressionMatch match = tally.match(node.name);
                node.role == label && match.hasMatch()) {
                return match.captured(1).toInt();
            }
        }
        return std::nullopt;
    };
    int answered = 0;
    const QDeadlineTimer deadline(180000);
    while (!findAccessible(tree, button, QStringLiteral("Listo"))) {
        QVERIFY2(!deadline.hasExpired(), qPrintable(printedTree(tree)));
        field = focusedNode(tree);
        const std::optional<long long> answer = field ? answerTo(field->name) : std::nullopt;
        const std::optional<int> solved = solvedIn(tree);
        if (!answer || !solved) {
            tree = f.tree();
            continue;
        }
        // The problem is read once, as the field's name, not again as a text beside it.
        QVERIFY2(!findAccessible(tree, label, field->name), qPrintable(printedTree(tree)));
        const QString problem = field->name;
        for (const QChar digit : QString::number(*answer)) {
            QVERIFY(pressAccessible(f.a11y(), *findAccessible(tree, button, QString(digit))));
        }
        f.announced->paths.clear();
        QVERIFY(pressAccessible(f.a11y(), *findAccessible(tree, button, QStringLiteral("OK"))));
        ++answered;
        QVERIFY2(waitUntil([&] {
                     tree = f.tree();
                     return solvedIn(tree) > solved ||
                            findAccessible(tree, button, QStringLiteral("Listo"));
                 }),
                 qPrintable(printedTree(tree)));
        // A new problem is announced: the field says that its name changed, and is read again.
        if (const std::optional<AccessibleNode> now = focusedNode(tree);
            now && now->name != problem) {
            QVERIFY(waitUntil([&] { return f.announced->paths.contains(now->path); }));
        }
    }
    QVERIFY(answered > 3);
    // The result is read too.
    QVERIFY2(findAccessible(tree, heading, QStringLiteral("¡Buenos días!")),
             qPrintable(printedTree(tree)));
    const QRegularExpression result(
        QStringLiteral("^Alarma apagada\\. Resolviste \\d+ operaciones con 0 errores\\.$"));
    QVERIFY2(std::ranges::any_of(tree,
                                 [&](const AccessibleNode& node) {
                                     return node.role == label &&
                                            result.match(node.name).hasMatch();
                                 }),
             qPrintable(printedTree(tree)));

    QVERIFY(pressAccessible(f.a11y(), *findAccessible(tree, button, QStringLiteral("Listo"))));
    tree = f.treeWith(heading, QStringLiteral("Albrisa"));
    QVERIFY2(findAccessible(tree, checkBox, QStringLiteral("Alarma activada")),
             qPrintable(printedTree(tree)));
}

// A new user's first screen in a real window: the permission card's text, which the window's
// first layouts wrap at other widths and which changes once the service answers, ends above its
// button and starts at the row's edge, as it has no symbol.
void ScreenReaderTest::theFirstScreensPermissionCardIsLaidOutWhole() {
    Fixture f;
    QVERIFY(f.start(AlbrisaState{}, false));
    const QString allow = QStringLiteral("Permitir alarmas");
    const QList<AccessibleNode> tree = f.treeWith(button, allow);
    const auto card = std::ranges::find_if(tree, [](const AccessibleNode& node) {
        return node.role == label &&
               node.name.startsWith(QStringLiteral("Albrisa necesita permiso"));
    });
    QVERIFY2(card != tree.end(), qPrintable(printedTree(tree)));
    const std::optional<QRect> text = screenExtents(f.a11y(), *card);
    const std::optional<QRect> press =
        screenExtents(f.a11y(), *findAccessible(tree, button, allow));
    QVERIFY(text && press);
    QVERIFY2(text->bottom() < press->top(),
             qPrintable(QStringLiteral("text %1,%2 %3x%4, button at %5")
                            .arg(text->x())
                            .arg(text->y())
                            .arg(text->width())
                            .arg(text->height())
                            .arg(press->y())));
    QVERIFY2(findAccessible(tree, button, allow)->focusable(), qPrintable(printedTree(tree)));
    QVERIFY2(
        std::abs(text->left() - press->left()) <= 8,
        qPrintable(QStringLiteral("text at x %1, button at x %2").arg(text->x()).arg(press->x())));
}

// The pop-ups through the tree alone: the time is a named dialog holding the wheels as named
// spin buttons whose values a screen reader reads and sets, and OK writes the pick; the "Probar"
// notice is a named dialog whose message is read. What they cover is not read.
void ScreenReaderTest::thePopUpsAreReadAndSetThroughTheTree() {
    Fixture f;
    QVERIFY(f.start(AlbrisaState{}));
    QList<AccessibleNode> tree = f.treeWith(checkBox, QStringLiteral("Alarma activada"));
    const std::optional<AccessibleNode> time = findStarting(tree, button, QStringLiteral("Hora"));
    QVERIFY2(time, qPrintable(printedTree(tree)));
    QVERIFY(pressAccessible(f.a11y(), *time));
    tree = f.treeWith(dialog, QStringLiteral("Hora"));
    QVERIFY2(coversTheHomeScreen(tree), qPrintable(printedTree(tree)));
    const std::optional<AccessibleNode> hours =
        findAccessible(tree, spinBox, QStringLiteral("Horas"));
    QVERIFY2(hours && findAccessible(tree, spinBox, QStringLiteral("Minutos")),
             qPrintable(printedTree(tree)));
    QCOMPARE(accessibleValue(f.a11y(), *hours), std::optional(7.0));
    QVERIFY(setAccessibleValue(f.a11y(), *hours, 9));
    QVERIFY(waitUntil([&] { return accessibleValue(f.a11y(), *hours) == 9.0; }));
    QVERIFY(pressAccessible(f.a11y(), *findAccessible(tree, button, QStringLiteral("OK"))));
    QVERIFY2(waitUntil([&] {
                 tree = f.tree();
                 const std::optional<AccessibleNode> shown =
                     findStarting(tree, button, QStringLiteral("Hora"));
                 return !findAccessible(tree, dialog, QStringLiteral("Hora")) && shown &&
                        shown->name.contains(QStringLiteral("9:00"));
             }),
             qPrintable(printedTree(tree)));

    QVERIFY(pressAccessible(f.a11y(),
                            *findAccessible(tree, checkBox, QStringLiteral("Alarma activada"))));
    const QString probe = QStringLiteral("Probar: sonará en 1 minuto");
    QVERIFY2(waitUntil([&] {
                 tree = f.tree();
                 const std::optional<AccessibleNode> button =
                     findAccessible(tree, atspi_role::button, probe);
                 return button && (button->states >> 8 & 1U) != 0;
             }),
             qPrintable(printedTree(tree)));
    QVERIFY(pressAccessible(f.a11y(), *findAccessible(tree, button, probe)));
    tree = f.treeWith(dialog, QStringLiteral("Albrisa"));
    QVERIFY2(findAccessible(tree, dialog, QStringLiteral("Albrisa")),
             qPrintable(printedTree(tree)));
    QVERIFY2(findStarting(tree, label, QStringLiteral("La prueba sonará en 1 minuto")),
             qPrintable(printedTree(tree)));
    QVERIFY2(coversTheHomeScreen(tree), qPrintable(printedTree(tree)));
    QVERIFY(pressAccessible(f.a11y(), *findAccessible(tree, button, QStringLiteral("OK"))));

    const QString duration = QStringLiteral("Duración del reto");
    tree = f.treeWith(button, duration + QStringLiteral(": 1 min"));
    QVERIFY(pressAccessible(f.a11y(), *findStarting(tree, button, duration)));
    tree = f.treeWith(QStringLiteral("popup menu"), duration);
    QVERIFY2(coversTheHomeScreen(tree), qPrintable(printedTree(tree)));
    // The menu's rows are read by their durations, and nothing in it goes unnamed.
    QVERIFY2(findAccessible(tree, QStringLiteral("menu item"), QStringLiteral("2 min")) &&
                 std::ranges::none_of(
                     tree.mid(1),
                     [](const AccessibleNode& node) { return node.name.trimmed().isEmpty(); }),
             qPrintable(printedTree(tree)));
}

QTEST_GUILESS_MAIN(ScreenReaderTest)

#include "screen_reader_test.moc"
