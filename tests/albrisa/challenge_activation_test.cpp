// The challenge opened from a ringing alarm's notification while the app is closed, in a real
// X11 window on an Xvfb of the test's own, with and without a window manager: the bus starts the
// app for the notification's button, and the window it shows must count the challenge. The
// notification server is dunst, which passes no activation token, or the test's server, which
// passes one before the action. On a phone's compositor (phoc), the token the server got from
// the compositor brings the open app's window to the front over another app's.
#include "support/accessibility_bus.h"
#include "support/accessible_tree.h"
#include "support/app_process.h"
#include "support/ends_with_test.h"
#include "support/problem_answer.h"
#include "support/service_harness.h"
#include "support/temporary_directory.h"
#include "support/test_notification_server.h"
#include "support/wayland_compositor.h"
#include "support/xvfb_display.h"

#include "bus/app_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace albrisa;
using namespace albrisa::test;
using namespace albrisa::test::atspi_role;

namespace {

constexpr int activeBit = 1; // AT-SPI's "active" state of a frame

// A process of the test's own on the display and the private bus, ended with the object.
class DesktopProcess {
public:
    DesktopProcess(const QString& program, const QStringList& arguments, const QString& display,
                   const PrivateBus& bus, const TemporaryDirectory& home) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // Never the machine's own settings.
        const QString folder = QString::fromStdString(home.path().string());
        environment.insert(QStringLiteral("HOME"), folder);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        endWithTest(process_);
        process_.start(program, arguments);
    }
    ~DesktopProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(5000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }
    DesktopProcess(const DesktopProcess&) = delete;
    DesktopProcess& operator=(const DesktopProcess&) = delete;

    bool started() { return process_.waitForStarted(10000); }

private:
    QProcess process_;
};

bool dunstShows(const PrivateBus& bus) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.dunstproject.cmd0") << QStringLiteral("displayedLength");
    const QDBusMessage reply = bus.connection().call(call, QDBus::Block, 2000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           qvariant_cast<QDBusVariant>(reply.arguments().front()).variant().toUInt() > 0;
}

// Has the service ring the stored state's test alarm a second from now.
bool ringTestAlarmNow(ServiceHarness& service, const AlbrisaState& stored) {
    return !service
                .scheduleFixed(QString::fromStdString(stored.test->id.toString()),
                               QStringLiteral("test"), now() + 1)
                .isValid();
}

} // namespace

class ChallengeActivationTest : public QObject {
    Q_OBJECT
private slots:
    void theChallengeOpenedFromTheNotificationCounts_data();
    void theChallengeOpenedFromTheNotificationCounts();
    void onAPhoneTheNotificationsTokenBringsTheAppToTheFront();
};

void ChallengeActivationTest::theChallengeOpenedFromTheNotificationCounts_data() {
    QTest::addColumn<bool>("dunst");
    QTest::addColumn<bool>("windowManager");
    QTest::newRow("dunst") << true << false;
    QTest::newRow("dunst-openbox") << true << true;
    QTest::newRow("token") << false << false;
    QTest::newRow("token-openbox") << false << true;
}

void ChallengeActivationTest::theChallengeOpenedFromTheNotificationCounts() {
    QFETCH(bool, dunst);
    QFETCH(bool, windowManager);
    if (dunst && QStandardPaths::findExecutable(QStringLiteral("dunst")).isEmpty()) {
        QSKIP("dunst is not installed");
    }
    if (windowManager && QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        QSKIP("openbox is not installed");
    }
    TemporaryDirectory folder;
    TemporaryDirectory home;
    TemporaryDirectory services;
    const std::filesystem::path storePath = folder.path() / "albrisa.sqlite";
    XvfbDisplay display;
    QVERIFY(display.start());
    writeServiceFile(services, app_bus::name.toStdString(), "albrisa",
                     "/usr/bin/env DISPLAY=" + display.name().toStdString() +
                         " QT_QPA_PLATFORM=xcb PULSE_SERVER=unix:/nonexistent TZ=Europe/Madrid " +
                         appProgram().toStdString() + " --store " + storePath.string());
    PrivateBus bus(services.path());
    AccessibilityBus accessibility(bus);
    QVERIFY(accessibility.start());
    std::unique_ptr<DesktopProcess> manager;
    if (windowManager) {
        manager = std::make_unique<DesktopProcess>(QStringLiteral("openbox"), QStringList{},
                                                   display.name(), bus, home);
        QVERIFY(manager->started());
    }
    TestNotificationServer testServer;
    std::unique_ptr<DesktopProcess> server;
    if (dunst) {
        server = std::make_unique<DesktopProcess>(QStringLiteral("dunst"), QStringList{},
                                                  display.name(), bus, home);
        QVERIFY(server->started());
        QVERIFY(waitUntil([&] {
            return bus.connection().interface()->isServiceRegistered(
                QStringLiteral("org.freedesktop.Notifications"));
        }));
    } else {
        QVERIFY(testServer.registerOn(bus.connection()));
    }

    // A startup id as a launcher makes it; _TIME0 leaves the time to the window manager.
    const QString token = QStringLiteral("albrisa-test-%1_TIME0").arg(qint64(now()));

    // The test alarm rings in the service while the app is closed.
    const AlbrisaState stored = testWakeInProgress();
    writeState(storePath, stored);
    ServiceHarness service(bus);
    QVERIFY(service.start());
    service.authorize();
    QVERIFY(ringTestAlarmNow(service, stored));
    if (dunst) {
        QVERIFY(waitUntil([&] { return dunstShows(bus); }));
        // As a click on the notification: its default action.
        QDBusMessage press = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.dunstproject.cmd0"), QStringLiteral("NotificationAction"));
        press << uint(0);
        bus.connection().asyncCall(press);
    } else {
        QVERIFY(waitUntil([&] { return !testServer.shown().isEmpty(); }));
        service.sync();
        testServer.pressWithToken(testServer.shown().back().id, QStringLiteral("challenge"), token);
    }

    // One problem answered through the tree; then the ring's seconds go down.
    std::optional<QString> application;
    QList<AccessibleNode> tree;
    std::optional<long long> answer;
    QVERIFY(waitUntil([&] {
        application = accessibleApplication(accessibility.connection(), QStringLiteral("albrisa"));
        tree = application ? accessibleTree(accessibility.connection(), *application)
                           : QList<AccessibleNode>{};
        const auto field = std::ranges::find_if(
            tree, [](const AccessibleNode& node) { return answerTo(node.name).has_value(); });
        answer = field != tree.end() ? answerTo(field->name) : std::nullopt;
        return answer.has_value() && findAccessible(tree, button, QStringLiteral("OK"));
    }));
    for (const QChar digit : QString::number(*answer)) {
        QVERIFY(pressAccessible(accessibility.connection(),
                                *findAccessible(tree, button, QString(digit))));
    }
    QVERIFY(pressAccessible(accessibility.connection(),
                            *findAccessible(tree, button, QStringLiteral("OK"))));
    const QRegularExpression seconds(QStringLiteral("^(\\d+) segundos(, en pausa)?$"));
    QVERIFY2(waitUntil([&] {
                 tree = accessibleTree(accessibility.connection(), *application);
                 return std::ranges::any_of(tree, [&](const AccessibleNode& node) {
                     const auto match = seconds.match(node.name);
                     return match.hasMatch() && match.captured(1).toInt() <= 57;
                 });
             }),
             qPrintable(printedTree(tree)));
    const auto frame = findAccessible(tree, QStringLiteral("frame"), QStringLiteral("Albrisa"));
    QVERIFY(frame);
    QVERIFY2((frame->states >> activeBit & 1U) != 0, qPrintable(printedTree(tree)));
    // The server's token reached the window as its startup id.
    if (!dunst && !QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-display"), display.name(), QStringLiteral("-name"),
                     QStringLiteral("Albrisa"), QStringLiteral("_NET_STARTUP_ID")});
        QVERIFY(xprop.waitForFinished(10000));
        QVERIFY2(QString::fromUtf8(xprop.readAllStandardOutput()).contains(token),
                 qPrintable(token));
    }
}

void ChallengeActivationTest::onAPhoneTheNotificationsTokenBringsTheAppToTheFront() {
    WaylandCompositor phone(WaylandCompositor::Kind::phoc);
    if (!phone.start()) {
        QSKIP(qPrintable(phone.failure()));
    }
    TemporaryDirectory folder;
    const std::filesystem::path storePath = folder.path() / "albrisa.sqlite";
    PrivateBus bus;
    TestNotificationServer notifications;
    QVERIFY(notifications.registerOn(bus.connection()));
    ServiceHarness service(bus);
    QVERIFY(service.start());
    service.authorize();
    const AlbrisaState stored = testWakeInProgress();
    writeState(storePath, stored);

    // The app open on the home screen, then another app's window over it.
    AppProcess app(bus, storePath);
    app.showOnWayland(phone.display());
    QVERIFY(app.start());
    const QString title = QStringLiteral("Albrisa");
    QVERIFY(waitUntil([&] { return phone.hasWindow(title); }));
    QVERIFY(phone.startOtherWindow());
    QVERIFY(!phone.isActive(title));

    // The test alarm rings; "Resolver reto" is pressed with the compositor's token.
    QVERIFY(ringTestAlarmNow(service, stored));
    QVERIFY(waitUntil([&] { return !notifications.shown().isEmpty(); }));
    service.sync();
    const QString token = phone.activationToken();
    QVERIFY(!token.isEmpty());
    notifications.pressWithToken(notifications.shown().back().id, QStringLiteral("challenge"),
                                 token);
    QVERIFY(waitUntil([&] { return phone.isActive(title); }));
}

QTEST_GUILESS_MAIN(ChallengeActivationTest)
#include "challenge_activation_test.moc"
