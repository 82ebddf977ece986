// The alarm buttons' actions reaching the real albrisa over a private bus, with the real alarm
// service holding what the controller schedules.
#include "albrisa/app_actions.h"
#include "support/app_process.h"
#include "support/service_harness.h"
#include "support/temporary_directory.h"

#include "bus/alarm_service_types.h"
#include "bus/app_bus.h"
#include "model/uuid.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace albrisa;
using namespace albrisa::test;

namespace {

// The service and a store with a test wake in progress, for one test.
struct Fixture {
    // Members are built in this order and destroyed in reverse: the service and the app both take
    // the bus, and the app takes the store path inside the folder. Moving the app higher up would
    // hand it members that are not built yet, and on the way out it is destroyed while its bus and
    // folder still exist.
    PrivateBus bus;
    ServiceHarness service{bus};
    TemporaryDirectory folder;
    std::filesystem::path storePath = folder.path() / "albrisa.sqlite";
    AppProcess app{bus, storePath};

    // The state is written before the app is started, so the app finds it on its first read. If
    // the service does not start, nothing is written and no app is launched. Tests that need
    // something other than a wake in progress pass their own state.
    bool start(const QStringList& appArguments, const AlbrisaState& stored = testWakeInProgress()) {
        if (!service.start()) {
            return false;
        }
        service.authorize();
        writeState(storePath, stored);
        return app.start(appArguments);
    }

    // Asks the service and not the app, so a re-ring counts only once the service really holds it.
    QList<QVariantMap> reRings() { return alarmsOfKind(service, QStringLiteral("retry")); }
};

// An id that does not parse gives an empty optional, which equals no Uuid, so a comparison with a
// stored id fails instead of passing by accident.
std::optional<Uuid> uuidOf(const QVariantMap& alarm) {
    return Uuid::parse(alarm.value(QStringLiteral("id")).toString().toStdString());
}

} // namespace

// Each test that needs processes builds its bus, folder, service and app as locals, so no alarm or
// stored state passes from one test to the next.
class AppActionsTest : public QObject {
    Q_OBJECT
private slots:
    void theActivationTokenIsReadFromThePlatformData();
    void stopInTheBackgroundSchedulesOneReRingAndEnds();
    void refusesMalformedRequestsAndChangesNothing();
    void secondStartHandsItsActionToTheRunningApp();
    void openChallengeBringsTheAppToTheFront();
    // Qt Test pairs this slot with the test of the same name by the "_data" suffix and runs that
    // test once for each row added here.
    void aNotificationResponseComesToTheFrontUnlessDismissed_data();
    void aNotificationResponseComesToTheFrontUnlessDismissed();
    void theBusStartsTheAppAndTheServiceForAnAction();
    void aSwipedAwayNotificationSchedulesAReRingOnTheNotificationCentre();
    void refusesCallersOfAnotherUser();
};

// Stopping several times in a row, with each accepted form of the parameter (an id in either
// case, the empty text, and none, as a launcher sends), leaves one re-ring a minute ahead, held by
// the service and recorded in the store; then the process ends by itself.
void AppActionsTest::stopInTheBackgroundSchedulesOneReRingAndEnds() {
    Fixture f;
    QVERIFY(f.start({QStringLiteral("--background")}));

    const double before = now();
    const QVariantList parameters[] = {{alarmId(1)}, {alarmId(0xABC).toLower()}, {QString()}, {}};
    // All the calls are sent before any reply is awaited, so they overlap in one running app.
    // Waiting after each would let the app, which ends by itself, be gone before the next one.
    std::vector<QDBusPendingCall> calls;
    for (const QVariantList& parameter : parameters) {
        calls.push_back(activateActionAsync(f.bus, QStringLiteral("stop-alarm"), parameter));
    }
    for (QDBusPendingCall& call : calls) {
        call.waitForFinished();
        QVERIFY2(!call.isError(), qPrintable(call.error().message()));
    }
    const double after = now();

    const QList<QVariantMap> reRings = f.reRings();
    QCOMPARE(reRings.size(), 1);
    const double at = reRings.front().value(QStringLiteral("at")).toDouble();
    // The re-ring is set at some moment between the two clock readings, so the window is a minute
    // from either, with a second to spare on both sides. With before = 1000 and after = 1002, any
    // instant from 1059 to 1063 passes.
    QVERIFY2(at >= before + 59 && at <= after + 61, qPrintable(QString::number(at - before)));

    // Passes only for a real exit with code 0, as an empty optional does not equal it. The store
    // is read after this, when the app can no longer write to it.
    QCOMPARE(f.app.waitForExit(), std::optional<int>(0));
    const auto stored = readState(f.storePath);
    QVERIFY(stored);
    QCOMPARE(stored->retries.size(), std::size_t(1));
    // The service and the store must name the same re-ring, not merely hold one each.
    QVERIFY(uuidOf(reRings.front()) == stored->retries.front().id);
}

// All bad requests go one after another to the same app, so a refusal that ended it or left it in
// a bad state would also fail the cases after it.
void AppActionsTest::refusesMalformedRequestsAndChangesNothing() {
    Fixture f;
    QVERIFY(f.start({QStringLiteral("--background")}));

    struct Case {
        const char* name;
        QString action;
        QVariantList parameter;
    };
    const QString id = alarmId(1);
    const Case cases[] = {
        {"unknown action", QStringLiteral("snooze"), {id}},
        {"no action name", QString(), {}},
        {"action name in another case", QStringLiteral("Stop-Alarm"), {id}},
        {"id that is no UUID", QStringLiteral("stop-alarm"), {QStringLiteral("tomorrow")}},
        {"id in braces", QStringLiteral("stop-alarm"), {QStringLiteral("{%1}").arg(id)}},
        {"id as a number", QStringLiteral("stop-alarm"), {42}},
        {"two ids", QStringLiteral("open-challenge"), {id, id}},
        {"response without a parameter", QStringLiteral("notification-response"), {}},
        {"response as one text", QStringLiteral("notification-response"), {id}},
        {"response as two parameters",
         QStringLiteral("notification-response"),
         {id, QStringLiteral("dismiss")}},
        {"response of three texts",
         QStringLiteral("notification-response"),
         {QStringList{id, QStringLiteral("dismiss"), QStringLiteral("default")}}},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = activateAction(f.bus, c.action, c.parameter);
        QVERIFY2(reply.type() == QDBusMessage::ErrorMessage, c.name);
        // The error name is checked as well as the type: a call that failed for another reason,
        // such as no app to answer, would also come back as an error message.
        QVERIFY2(reply.errorName() == QDBusError::errorString(QDBusError::InvalidArgs), c.name);
    }
    // Checked once after the whole table: a single request wrongly acted on would leave a re-ring
    // in the service or in the store.
    QVERIFY(f.reRings().isEmpty());
    QVERIFY(readState(f.storePath)->retries.empty());
    QVERIFY(f.app.isRunning());

    // The same app still acts on a well-formed request.
    const QDBusMessage reply = activateAction(f.bus, QStringLiteral("stop-alarm"), {id});
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    QCOMPARE(f.reRings().size(), 1);
}

// The second process gets the action on its command line, while the work has to happen in the app
// that was already running.
void AppActionsTest::secondStartHandsItsActionToTheRunningApp() {
    Fixture f;
    QVERIFY(f.start({QStringLiteral("--background")}));

    const auto [code, errors] =
        f.app.runAnother({QStringLiteral("--background"), QStringLiteral("--action"),
                          QStringLiteral("stop-alarm"), QStringLiteral("--alarm"), alarmId(2)});
    QVERIFY2(code == 0, qPrintable(errors));
    // Read without waiting, so the re-ring must already be in the service when the second process
    // has exited.
    QCOMPARE(f.reRings().size(), 1);
    // This is the first app, which ends after an action handed to it just as after one called over
    // the bus.
    QCOMPARE(f.app.waitForExit(), std::optional<int>(0));
}

// In front the app reconciles (the switched-on alarm reaches the service) and stays; in the
// background it had not.
void AppActionsTest::openChallengeBringsTheAppToTheFront() {
    Fixture f;
    QVERIFY(f.start({QStringLiteral("--background")}, alarmSwitchedOn()));
    // The starting point: with no main alarm held yet, those that appear later can only come from
    // the request.
    QVERIFY(alarmsOfKind(f.service, QStringLiteral("main")).isEmpty());

    const QDBusMessage reply =
        activateAction(f.bus, QStringLiteral("open-challenge"), {alarmId(1)});
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    QVERIFY(waitForAlarms(f.service, QStringLiteral("main"), 7));
    // An app about to end would still count as running right after the reply, so it is given half
    // a second in which to exit wrongly.
    QTest::qWait(500);
    QVERIFY(f.app.isRunning());
}

// The column names must match those fetched in the test, and the text given to each row is what a
// failure report shows.
void AppActionsTest::aNotificationResponseComesToTheFrontUnlessDismissed_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("inFront");
    QTest::newRow("tap") << QStringLiteral("default") << true;
    QTest::newRow("challenge button") << QStringLiteral("albrisa.challenge") << true;
    QTest::newRow("dismissal") << QStringLiteral("dismiss") << false;
}

// In front the app reconciles, so the switched-on alarm reaches the service; in the background
// it does not.
void AppActionsTest::aNotificationResponseComesToTheFrontUnlessDismissed() {
    QFETCH(QString, action);
    QFETCH(bool, inFront);
    Fixture f;
    QVERIFY(f.start({QStringLiteral("--background")}, alarmSwitchedOn()));

    // The parameter is one list of two texts, the id and then the action. The same two texts as
    // separate parameters are refused as malformed.
    const QDBusMessage reply = activateAction(f.bus, QStringLiteral("notification-response"),
                                              {QStringList{alarmId(1), action}});
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    if (inFront) {
        QVERIFY(waitForAlarms(f.service, QStringLiteral("main"), 7));
    } else {
        // There is no event to wait for when nothing should happen, so a fixed pause gives a wrong
        // reconcile time to show.
        QTest::qWait(500);
        QVERIFY(alarmsOfKind(f.service, QStringLiteral("main")).isEmpty());
    }
}

// The whole chain as a ringing alarm's button runs it: neither process runs; the call starts
// the app through the shipped service file, the app starts the service the same way, runs the
// action and ends.
void AppActionsTest::theBusStartsTheAppAndTheServiceForAnAction() {
    // Both service files are written before the bus is created on their folder. The fixture is not
    // used here, because it starts the service and the app itself, and this test needs the bus to
    // do so.
    TemporaryDirectory services;
    TemporaryDirectory data;
    const auto storePath = data.path() / "albrisa.sqlite";
    writeServiceFile(services, app_bus::name.toStdString(), "albrisa",
                     appProgram().toStdString() + " --store " + storePath.string());
    writeServiceFile(services, alarm_service::busName.toStdString(), "albrisa-alarmd",
                     alarmdProgram().toStdString() + " --data-dir " + data.path().string() +
                         " --sounds " + testSounds().toStdString() + " --no-sound");
    PrivateBus bus(services.path());
    ServiceHarness service(bus);
    service.authorize(); // starts the alarm service
    writeState(storePath, testWakeInProgress());
    // Without this check an app that was already running could answer the call, and the test would
    // say nothing about starting it.
    QVERIFY(!appNameOwned(bus));

    const QDBusMessage reply = activateAction(bus, QStringLiteral("stop-alarm"), {alarmId(1)});
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    QCOMPARE(alarmsOfKind(service, QStringLiteral("retry")).size(), 1);
    // The bus started the app, so there is no process object to wait on; the release of its name
    // is what shows that it has ended.
    QVERIFY(waitUntil([&] { return !appNameOwned(bus); }));

    const uint servicePid = bus.connection()
                                .interface()
                                ->servicePid(QStringLiteral("app.albrisa.AlarmService"))
                                .value();
    // This must come before the kill: a process id of 0 would send the signal to the test's own
    // process group. The bus started this service, so the test has to look up its id and end it by
    // hand.
    QVERIFY(servicePid != 0);
    ::kill(pid_t(servicePid), SIGKILL);
}

// On a service without the alarm framework the re-ring becomes a one-shot notification request;
// then the process ends by itself.
void AppActionsTest::aSwipedAwayNotificationSchedulesAReRingOnTheNotificationCentre() {
    // Built by hand instead of with the fixture, whose service takes no extra arguments.
    // Notifications are allowed before the app starts, so the permission is in place when the
    // dismissal arrives.
    PrivateBus bus;
    ServiceHarness service(bus, {QStringLiteral("--notifications-only")});
    QVERIFY(service.start());
    QVERIFY(allowNotifications(bus));
    TemporaryDirectory folder;
    const auto storePath = folder.path() / "albrisa.sqlite";
    writeState(storePath, testWakeInProgress());
    AppProcess app(bus, storePath);
    QVERIFY(app.start({QStringLiteral("--background")}));

    const QDBusMessage reply = activateAction(bus, QStringLiteral("notification-response"),
                                              {QStringList{alarmId(1), QStringLiteral("dismiss")}});
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    QVERIFY(waitUntil([&] { return pendingNotificationCounts(bus).second == 1; }));
    QCOMPARE(app.waitForExit(), std::optional<int>(0));
    QCOMPARE(readState(storePath)->retries.size(), std::size_t(1));
    // Compared again as a pair after the app has ended: still exactly one request in the second
    // count, and none in the first.
    QCOMPARE(pendingNotificationCounts(bus), (std::pair<qsizetype, qsizetype>(0, 1)));
}

void AppActionsTest::refusesCallersOfAnotherUser() {
    if (::getuid() != 0) {
        QSKIP("only root can call as another user");
    }
    Fixture f;
    QVERIFY(f.start({QStringLiteral("--background")}));

    const QString denied = QDBusError::errorString(QDBusError::AccessDenied);
    QCOMPARE(callAsAnotherUser(f.bus, {QStringLiteral("Activate")}), denied);
    // The same action and id are accepted from the test's own user, so only the caller can be the
    // reason for this refusal.
    QCOMPARE(callAsAnotherUser(f.bus, {QStringLiteral("ActivateAction"),
                                       QStringLiteral("stop-alarm"), alarmId(1)}),
             denied);
    QVERIFY(f.reRings().isEmpty());
    QVERIFY(readState(f.storePath)->retries.empty());
    QVERIFY(f.app.isRunning());
}

// The window's token: GApplication's "activation-token", else KDE's and X11's
// "desktop-startup-id"; anything but a short printable text is no token.
void AppActionsTest::theActivationTokenIsReadFromThePlatformData() {
    // Calls the function directly, with no bus or process. A number under the first key is passed
    // over in favour of the second, while the rejected texts stand alone and so must give no
    // token.
    struct Case {
        const char* name;
        QVariantMap platformData;
        QString expected;
    };
    const QString longToken(1025, u'a');
    const Case cases[] = {
        {"none", {}, {}},
        {"both",
         {{"activation-token", "wayland-1"}, {"desktop-startup-id", "x11_TIME5"}},
         "wayland-1"},
        {"startup id", {{"desktop-startup-id", "x11_TIME5"}}, "x11_TIME5"},
        {"not a text", {{"activation-token", 7}, {"desktop-startup-id", "x11_TIME5"}}, "x11_TIME5"},
        {"empty", {{"activation-token", ""}}, {}},
        {"a space", {{"activation-token", "two words"}}, {}},
        {"too long", {{"activation-token", longToken}}, {}},
    };
    for (const Case& c : cases) {
        // An expected value left as {} is a null QString, which Qt treats as equal to an empty
        // one, so either counts as no token.
        QVERIFY2(activationTokenOf(c.platformData) == c.expected, c.name);
    }
}

// The guiless main creates a QCoreApplication, so the test program itself needs no display. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(AppActionsTest)
#include "app_actions_test.moc"
