// A user's night, end to end, on a real display: the app in an X11 window on an Xvfb of the
// test's own, or on phoc (the phone shells' compositor, headless, a phone's screen), the real
// alarm service on a private session bus with a notification server that shows buttons and a
// PulseAudio server with a null sink, and nothing done but what a user does: presses on the
// screen (the pointer on X11; on the phone, with no pointer or keyboard there, a screen reader's
// presses), a screen reader for the challenge's keys, the notification's buttons, and closing
// the window (its close button, or the phone shell's close). Screenshots of each step go to the
// build tree.
#include "support/accessibility_bus.h"
#include "support/accessible_tree.h"
#include "support/app_process.h"
#include "support/monitor_recorder.h"
#include "support/problem_answer.h"
#include "support/pulse_server.h"
#include "support/service_harness.h"
#include "support/temporary_directory.h"
#include "support/test_notification_server.h"
#include "support/wayland_compositor.h"
#include "support/xvfb_display.h"

#include "bus/alarm_service_types.h"
#include "bus/app_bus.h"
#include "model/timestamp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace albrisa;
using namespace albrisa::test;
using namespace albrisa::test::atspi_role;

namespace {

// How long the test alarm may take to ring after "Probar" (a minute and some slack).
constexpr int ringTimeout = 150000; // milliseconds

// The latest notification with a button of this label, and that button's key.
std::optional<std::pair<uint, QString>> buttonOf(const TestNotificationServer& server,
                                                 const QString& label) {
    for (auto shown = server.shown().crbegin(); shown != server.shown().crend(); ++shown) {
        for (qsizetype i = 0; i + 1 < shown->actions.size(); i += 2) {
            if (shown->actions[i + 1] == label) {
                return std::pair(shown->id, shown->actions[i]);
            }
        }
    }
    return std::nullopt;
}

struct Night {
    Night(const QStringList& serviceArguments, bool onPhone)
        : phone(onPhone ? std::make_unique<WaylandCompositor>(WaylandCompositor::Kind::phoc)
                        : nullptr),
          serviceArguments_(serviceArguments) {}

    TemporaryDirectory folder;
    std::filesystem::path storePath = folder.path() / "albrisa.sqlite";
    PulseServer sound{folder.path() / "pulse"};
    XvfbDisplay display;
    // The phone's compositor, for the night on the phone instead of the X display.
    std::unique_ptr<WaylandCompositor> phone;
    TemporaryDirectory services;
    std::unique_ptr<PrivateBus> bus;
    TestNotificationServer notifications;
    std::unique_ptr<AccessibilityBus> accessibility;
    std::unique_ptr<ServiceHarness> service;
    std::unique_ptr<AppProcess> app;
    QString shots;

    bool start(const QString& name) {
        shots = QStringLiteral(ALBRISA_E2E_SHOTS "/") + name;
        QDir(shots).removeRecursively();
        QDir().mkpath(shots);
        if (!sound.start() || (!phone && !display.start())) {
            return false;
        }
        // The service plays on the test's sound server, and the bus starts the app for a
        // notification's button on the test's display.
        qputenv("PULSE_SERVER", QByteArray::fromStdString(sound.address()));
        const std::string shownOn =
            phone ? "WAYLAND_DISPLAY=" + phone->display().toStdString() + " QT_QPA_PLATFORM=wayland"
                  : "DISPLAY=" + display.name().toStdString() + " QT_QPA_PLATFORM=xcb";
        writeServiceFile(services, app_bus::name.toStdString(), "albrisa",
                         "/usr/bin/env " + shownOn +
                             " PULSE_SERVER=unix:/nonexistent TZ=Europe/Madrid " +
                             appProgram().toStdString() + " --store " + storePath.string());
        bus = std::make_unique<PrivateBus>(services.path());
        accessibility = std::make_unique<AccessibilityBus>(*bus);
        service = std::make_unique<ServiceHarness>(*bus, serviceArguments_);
        service->service.enableSound();
        // A new user's settings but for the hour, twelve hours away: the alarm switched on
        // below must not ring during the test, whatever the hour of the run.
        AlbrisaState firstStart = alarmSwitchedOn();
        firstStart.settings.isEnabled = false;
        writeState(storePath, firstStart);
        app = std::make_unique<AppProcess>(*bus, storePath);
        if (phone) {
            app->showOnWayland(phone->display());
        } else {
            app->showOn(display.name());
        }
        return notifications.registerOn(bus->connection()) && accessibility->start() &&
               service->start() && app->start();
    }

    QDBusConnection a11y() const { return accessibility->connection(); }

    // The app's tree once it holds a node with this role and name (the app found anew, as it may
    // have been started again); the last one read when it never does.
    QList<AccessibleNode> treeWith(const QString& role, const QString& name) const {
        QList<AccessibleNode> tree;
        waitUntil([&] {
            const std::optional<QString> application =
                accessibleApplication(a11y(), QStringLiteral("albrisa"));
            tree = application ? accessibleTree(a11y(), *application) : QList<AccessibleNode>{};
            return findAccessible(tree, role, name).has_value();
        });
        return tree;
    }

    // A press on the node: on X11 a click with the pointer, the wheel turned first until it is
    // on screen; on the phone a screen reader's press.
    bool click(const QString& role, const QString& name) const {
        if (phone) {
            const std::optional<AccessibleNode> node =
                findAccessible(treeWith(role, name), role, name);
            return node && pressAccessible(a11y(), *node);
        }
        for (int turn = 0; turn < 40; ++turn) {
            const QList<AccessibleNode> tree = treeWith(role, name);
            const std::optional<AccessibleNode> node = findAccessible(tree, role, name);
            const std::optional<AccessibleNode> window =
                findAccessible(tree, QStringLiteral("frame"), QStringLiteral("Albrisa"));
            if (!node || !window) {
                return false;
            }
            const std::optional<QRect> at = screenExtents(a11y(), *node);
            const std::optional<QRect> frame = screenExtents(a11y(), *window);
            if (!at || !frame) {
                return false;
            }
            // Clicked once it stands still: a click on a moving list only stops it.
            QTest::qWait(250);
            if (frame->contains(at->center()) && screenExtents(a11y(), *node) == at) {
                return display.click(at->center());
            }
            if (frame->contains(at->center())) {
                continue;
            }
            display.scroll(frame->center(), at->center().y() > frame->bottom() ? 3 : -3);
            QTest::qWait(100);
        }
        return false;
    }

    // Closes the window as the user does: its close button, or the phone shell's close.
    bool closeWindow() const {
        return phone ? phone->closeWindow(QStringLiteral("Albrisa"))
                     : display.closeWindow(QStringLiteral("Albrisa"));
    }

    void shoot(const QString& step) const {
        const QString file = shots + QLatin1Char('/') + step + ".png";
        if (phone) {
            phone->screenshot(file);
        } else {
            display.screenshot(file);
        }
    }

private:
    QStringList serviceArguments_;
};

} // namespace

class E2eNightTest : public QObject {
    Q_OBJECT
private slots:
    void aTestAlarmIsSetRungAndSolvedAsAUserDoes_data();
    void aTestAlarmIsSetRungAndSolvedAsAUserDoes();
};

void E2eNightTest::aTestAlarmIsSetRungAndSolvedAsAUserDoes_data() {
    QTest::addColumn<QStringList>("serviceArguments");
    QTest::addColumn<bool>("onPhone");
    QTest::newRow("alarm-service") << QStringList{} << false;
    QTest::newRow("notifications-only")
        << QStringList{QStringLiteral("--notifications-only")} << false;
    QTest::newRow("phone-alarm-service") << QStringList{} << true;
}

void E2eNightTest::aTestAlarmIsSetRungAndSolvedAsAUserDoes() {
    QFETCH(QStringList, serviceArguments);
    QFETCH(bool, onPhone);
    Night night(serviceArguments, onPhone);
    if (night.phone && !night.phone->start()) {
        QSKIP(qPrintable(night.phone->failure()));
    }
    QVERIFY(night.start(QString::fromLatin1(QTest::currentDataTag())));
    MonitorRecorder speaker;
    QVERIFY(speaker.start(night.sound.address(), "speaker"));

    // The alarm switched on, allowed through the notification's "Permitir".
    QList<AccessibleNode> tree = night.treeWith(heading, QStringLiteral("Albrisa"));
    night.shoot(QStringLiteral("1-home"));
    QVERIFY2(night.click(checkBox, QStringLiteral("Alarma activada")),
             qPrintable(printedTree(tree)));
    QVERIFY(waitUntil(
        [&] { return buttonOf(night.notifications, QStringLiteral("Permitir")).has_value(); }));
    const auto allow = *buttonOf(night.notifications, QStringLiteral("Permitir"));
    night.notifications.press(allow.first, allow.second);
    QVERIFY(waitUntil([&] {
        tree = night.treeWith(checkBox, QStringLiteral("Alarma activada"));
        const auto alarm = findAccessible(tree, checkBox, QStringLiteral("Alarma activada"));
        return alarm && alarm->checked();
    }));

    // A test alarm, and the window closed.
    QVERIFY(night.click(button, QStringLiteral("Probar: sonará en 1 minuto")));
    tree = night.treeWith(button, QStringLiteral("OK"));
    night.shoot(QStringLiteral("2-test-alarm-set"));
    QVERIFY2(night.click(button, QStringLiteral("OK")), qPrintable(printedTree(tree)));
    QVERIFY(waitUntil([&] {
        const std::optional<QString> application =
            accessibleApplication(night.a11y(), QStringLiteral("albrisa"));
        return application && !findAccessible(accessibleTree(night.a11y(), *application), button,
                                              QStringLiteral("OK"));
    }));
    // Pressed again when the first press comes too early for the window, as a user would.
    bool ended = false;
    for (int press = 0; press < 5 && !ended; ++press) {
        QVERIFY(night.closeWindow());
        const QDeadlineTimer closing(5000);
        while (night.app->isRunning() && !closing.hasExpired()) {
            QTest::qWait(50);
        }
        ended = !night.app->isRunning();
    }
    night.shoot(QStringLiteral("2b-closed"));
    QVERIFY2(ended, qPrintable(night.app->errorOutput()));

    // It rings: the notification with its two buttons, and the sound.
    QDeadlineTimer ringing(ringTimeout);
    while (!buttonOf(night.notifications, QStringLiteral("Resolver reto"))) {
        QVERIFY2(!ringing.hasExpired(), "the test alarm did not ring");
        QTest::qWait(200);
    }
    // The alarm service's alert has "Detener" too; a plain notification is stopped by closing it.
    const bool alarmService = !serviceArguments.contains(QStringLiteral("--notifications-only"));
    QVERIFY2(!alarmService || buttonOf(night.notifications, QStringLiteral("Detener")),
             qPrintable(night.notifications.shown().back().actions.join(QLatin1Char(','))));
    QVERIFY(waitUntil([&] {
        const std::vector<float> samples = speaker.samples();
        return std::ranges::any_of(samples, [](float sample) { return std::abs(sample) > 0.01F; });
    }));
    night.shoot(QStringLiteral("3-ringing"));

    // "Resolver reto" opens the app on the challenge; each problem is read and answered.
    const auto solve = *buttonOf(night.notifications, QStringLiteral("Resolver reto"));
    night.notifications.press(solve.first, solve.second);
    int answered = 0;
    const QDeadlineTimer challenge(180000);
    tree = night.treeWith(button, QStringLiteral("OK"));
    while (!findAccessible(tree, button, QStringLiteral("Listo"))) {
        QVERIFY2(!challenge.hasExpired(), qPrintable(printedTree(tree)));
        const auto field = std::ranges::find_if(tree, [](const AccessibleNode& node) {
            return node.focused() && answerTo(node.name).has_value();
        });
        if (field != tree.end()) {
            const QString problem = field->name;
            for (const QChar digit : QString::number(*answerTo(problem))) {
                QVERIFY(
                    pressAccessible(night.a11y(), *findAccessible(tree, button, QString(digit))));
            }
            QVERIFY(
                pressAccessible(night.a11y(), *findAccessible(tree, button, QStringLiteral("OK"))));
            if (++answered == 3) {
                night.shoot(QStringLiteral("4-challenge"));
            }
        }
        const std::optional<QString> application =
            accessibleApplication(night.a11y(), QStringLiteral("albrisa"));
        tree = application ? accessibleTree(night.a11y(), *application) : QList<AccessibleNode>{};
    }
    night.shoot(QStringLiteral("5-done"));
    QVERIFY(night.click(button, QStringLiteral("Listo")));

    // The wake is listed and stored, and nothing is left to ring again.
    tree = night.treeWith(heading, QStringLiteral("Últimos despertares"));
    night.shoot(QStringLiteral("6-last-wakes"));
    QVERIFY2(findAccessible(tree, heading, QStringLiteral("Últimos despertares")),
             qPrintable(printedTree(tree)));
    const std::optional<AlbrisaState> stored = readState(night.storePath);
    QVERIFY(stored);
    QVERIFY2(stored->history.size() == 1 && stored->history.front().isTest,
             qPrintable(QString::number(stored->history.size())));
    // No re-ring is left for the test: the ones held are the next alarm's, armed ahead.
    const Timestamp test = stored->history.front().occurrence;
    const auto testReRings = [&] {
        const std::optional<AlbrisaState> now = readState(night.storePath);
        return now ? std::ranges::count_if(now->retries,
                                           [&](const RetryRecord& retry) {
                                               return isSameOccurrence(retry.occurrence, test);
                                           })
                   : -1;
    };
    QVERIFY(waitUntil([&] { return testReRings() == 0; }));
    const auto held = qsizetype(readState(night.storePath)->retries.size());
    QCOMPARE(alarmService ? alarmsOfKind(*night.service, QStringLiteral("retry")).size()
                          : pendingNotificationCounts(*night.bus).second,
             held);
}

QTEST_GUILESS_MAIN(E2eNightTest)
#include "e2e_night_test.moc"
