// Ringing alarms of the real albrisa-alarmd: the alert at the instant, its buttons and how a
// ring ends. Alarms are set a second or two ahead and waited for with generous timeouts.
#include "support/service_harness.h"
#include "support/service_test_bed.h"
#include "support/test_feedback_daemon.h"
#include "support/test_notification_server.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace albrisa::test;

namespace {

// Long enough for a slow sanitizer build; an alarm due in a second rings well within it.
constexpr int ringTimeout = 15000; // milliseconds

// Notification ids are given out by the server, so the tests find an alert by the alarm id that
// the service puts in this hint.
const QString idHint = QStringLiteral("x-albrisa-alarm-id");

} // namespace

// A test schedules through h, sees the alert arrive at the fake notification server, answers it
// there as a user would, and reads the outcome from the alarm list and from the actions that
// reached the fake app. The bus stays open for the whole class, while the service is started and
// stopped around each test.
class ServiceRingingTest : public QObject, protected ServiceTestBed {
    Q_OBJECT
private:
    // Empty until the alert has been shown. If the service shows an alarm again, this gives the
    // newer notification, whose id differs from the one ring() returned.
    std::optional<TestNotificationServer::Shown> alertOf(const QString& id) const {
        return notifications.latestWithHint(idHint, id);
    }

    // An alarm missing from the list reads as "gone", so its removal can be compared and waited
    // for like any other state.
    QString stateOf(const QString& id) {
        const auto alarm = h->alarm(id);
        return alarm ? alarm->value("state").toString() : QStringLiteral("gone");
    }

    // Sets a fixed alarm a second ahead and waits for its alert and for the list that shows it
    // ringing; the notification's id.
    uint ring(const QString& id, const QString& kind = QStringLiteral("main")) {
        // The spy is in place before the alarm is set, so no list published in between is missed.
        QSignalSpy changes(&h->manager, &AlarmManagerProxy::AlarmsChanged);
        const auto listedRinging = [&] {
            // Looks through every list received so far and not just the last, so a newer list
            // cannot hide the one that showed the alarm ringing.
            return std::ranges::any_of(changes, [&](const QList<QVariant>& arguments) {
                return std::ranges::any_of(
                    arguments.at(0).value<QList<QVariantMap>>(), [&](const QVariantMap& alarm) {
                        return alarm.value("id") == id && alarm.value("state") == "alerting";
                    });
            });
        };
        // The call returns a QDBusError, and isValid() on it is true when there is an error: this
        // branch is the refused schedule.
        if (h->scheduleFixed(id, kind, now() + 1.0).isValid()) {
            return 0;
        }
        // The alert and the list come to the test by separate ways, so both are waited for. A test
        // that starts its own spy after ring() then does not count the list of the ring itself.
        if (!QTest::qWaitFor([&] { return alertOf(id).has_value() && listedRinging(); },
                             ringTimeout)) {
            // 0 means failure, as a notification server gives no notification that id. Callers
            // check for it before they use the id.
            return 0;
        }
        // The fake server knows the alert as soon as Notify arrives, but the service can tie a
        // button to the alarm only once it has the answer with the id. The sync lets that answer
        // in before a test presses anything.
        h->sync();
        return alertOf(id)->id;
    }

private slots:
    void initTestCase() { QVERIFY(openBus()); }
    void init() {
        // The fake server and the fake app outlive a single test, so their records are emptied
        // before the service starts and can speak to them.
        notifications.clear();
        app.clear();
        QVERIFY(startService());
        h->authorize();
    }
    // Qt Test runs this after a failed test too, so a service left ringing does not disturb the
    // next one.
    void cleanup() { stopService(); }
    void cleanupTestCase() { closeBus(); }

    // Only the title depends on the kind; the body, buttons and hints checked below are the same
    // for the three.
    void ringsAtItsInstantWithTheAlertOfItsKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("main") << "main"
                              << "¡Despierta! Haz el reto";
        QTest::newRow("retry") << "retry"
                               << "Sigue sonando: haz el reto";
        QTest::newRow("test") << "test"
                              << "Prueba de Albrisa";
    }
    void ringsAtItsInstantWithTheAlertOfItsKind() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        // Both signals in the order they arrive.
        QStringList signalOrder;
        QObject::connect(&h->manager, &AlarmManagerProxy::RingStarted, &h->manager,
                         [&](const QString& id) { signalOrder << "ring " + id; });
        QObject::connect(&h->manager, &AlarmManagerProxy::AlarmsChanged, &h->manager,
                         [&](const QList<QVariantMap>& alarms) {
                             // The list published by the scheduling itself still says "scheduled"
                             // and is left out. That is why the order expected below has just two
                             // entries.
                             if (!alarms.isEmpty() &&
                                 alarms.front().value("state").toString() == "alerting") {
                                 signalOrder << "alerting";
                             }
                         });
        QSignalSpy changes(&h->manager, &AlarmManagerProxy::AlarmsChanged);
        // The second and a half leaves room to see the alarm as "scheduled" before it rings.
        const double at = now() + 1.5;
        QCOMPARE(h->scheduleFixed(alarmId(1), kind, at, "kalimba.caf").type(), QDBusError::NoError);
        QCOMPARE(stateOf(alarmId(1)), "scheduled");

        QTRY_VERIFY_WITH_TIMEOUT(alertOf(alarmId(1)), ringTimeout);
        QVERIFY(now() >= at);
        const auto alert = *alertOf(alarmId(1));
        QCOMPARE(alert.summary, title);
        QCOMPARE(alert.body, "Para apagarla, abre Albrisa y haz el reto de cálculo mental.");
        // The list runs in pairs of key and label. "default" is a click on the notification itself
        // and so has an empty label.
        QCOMPARE(alert.actions,
                 (QStringList{"default", "", "stop", "Detener", "challenge", "Resolver reto"}));
        // Urgency 2 is critical, which servers should not let expire by themselves. "resident"
        // asks the server to keep the notification after a button is pressed, so the alert can
        // stay while the challenge is open.
        QCOMPARE(alert.hints.value("urgency").toInt(), 2);
        QCOMPARE(alert.hints.value("resident").toBool(), true);
        QCOMPARE(stateOf(alarmId(1)), "alerting");

        // The ring was published to clients, the short ring signal first.
        QTRY_COMPARE_WITH_TIMEOUT(signalOrder, (QStringList{"ring " + alarmId(1), "alerting"}),
                                  ringTimeout);
        const auto published = changes.last().at(0).value<QList<QVariantMap>>();
        QCOMPARE(published.size(), 1);
        QCOMPARE(published.front().value("state").toString(), "alerting");
        // A fixed alarm has a single instant, so once it rings there is no next one to publish.
        QVERIFY(!published.front().contains("next"));
    }

    void anInstantOfTheLastHourRingsAtOnce() {
        // 1800 s is half of the hour allowed: the schedule is accepted although its instant has
        // passed.
        QCOMPARE(h->scheduleFixed(alarmId(1), "retry", now() - 1800).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(alertOf(alarmId(1)), ringTimeout);
        QCOMPARE(stateOf(alarmId(1)), "alerting");
    }

    void detenerStopsTheAlarmAndRunsTheAppsStopAction() {
        const uint alert = ring(alarmId(1));
        QVERIFY(alert != 0);
        notifications.press(alert, "stop");
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 1, ringTimeout);
        QCOMPARE(app.actions().front().name, "stop-alarm");
        QCOMPARE(app.actions().front().parameters, QVariantList{alarmId(1)});
        // Compared once, without waiting: by the time the app has its action, the alarm must
        // already be off the list.
        QCOMPARE(stateOf(alarmId(1)), "gone");
        // The service has to close the alert itself, since a resident notification stays after its
        // button is pressed.
        QTRY_VERIFY_WITH_TIMEOUT(notifications.closedByClient().contains(alert), ringTimeout);
    }

    // While it rings the phone vibrates and lights: feedbackd's alarm event, looping without a
    // sound of its own, as long as the ring and no longer.
    void theRingIsFeltUntilItEnds() {
        TestFeedbackDaemon feedback;
        QVERIFY(feedback.registerOn(bus->connection()));
        // A failed QVERIFY returns from the test at once, so only a guard takes the daemon off the
        // bus on every way out. Declared after feedback, it runs before feedback is destroyed.
        const auto unregister = qScopeGuard([&] { feedback.unregisterFrom(bus->connection()); });
        const uint alert = ring(alarmId(1));
        QVERIFY(alert != 0);
        QTRY_COMPARE_WITH_TIMEOUT(feedback.running(), 1, ringTimeout);
        const TestFeedbackDaemon::Feedback started = feedback.triggered().front();
        QCOMPARE(started.appId, "app.albrisa.Albrisa");
        QCOMPARE(started.event, "alarm-clock-elapsed");
        // The "quiet" profile leaves out sound, and the timeout of 0 below makes the feedback loop
        // until it is ended.
        QCOMPARE(started.hints.value("profile").toString(), "quiet");
        QCOMPARE(started.timeout, 0);

        notifications.press(alert, "stop");
        QTRY_COMPARE_WITH_TIMEOUT(feedback.running(), 0, ringTimeout);
        // Still one after the stop: the feedback that started with the ring was ended, and no
        // other was triggered.
        QCOMPARE(feedback.triggered().size(), 1u);
    }

    void resolverRetoOpensTheChallengeAndKeepsRinging() {
        const uint alert = ring(alarmId(1));
        QVERIFY(alert != 0);
        notifications.press(alert, "challenge");
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 1, ringTimeout);
        QCOMPARE(app.actions().front().name, "open-challenge");
        QCOMPARE(app.actions().front().parameters, QVariantList{alarmId(1)});
        // Opening the challenge is not an answer to it: unlike "stop", this button leaves both the
        // alarm and its alert in place.
        QCOMPARE(stateOf(alarmId(1)), "alerting");
        QVERIFY(notifications.closedByClient().isEmpty());
    }

    // A server that lets the app come to the front sends ActivationToken before ActionInvoked:
    // the challenge's action carries that token, under both names the app may read, and only
    // for the press it came with.
    void theServersActivationTokenGoesWithTheChallenge_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("tokenForThisAlert");
        QTest::addColumn<bool>("token");
        QTest::newRow("button") << "challenge" << true << true;
        QTest::newRow("click") << "default" << true << true;
        QTest::newRow("none") << "challenge" << true << false;
        QTest::newRow("another notification's") << "challenge" << false << true;
    }
    void theServersActivationTokenGoesWithTheChallenge() {
        QFETCH(QString, key);
        QFETCH(bool, tokenForThisAlert);
        QFETCH(bool, token);
        const uint alert = ring(alarmId(1));
        QVERIFY(alert != 0);
        const QString given = QStringLiteral("albrisa-test_TIME1234");
        if (token) {
            // alert + 1 plays the id of some other notification. The service has to compare the
            // signal's id with the one pressed, not just keep the last token it saw. The signal
            // goes out before the press, the order in which a real server sends the two.
            emit notifications.ActivationToken(tokenForThisAlert ? alert : alert + 1, given);
        }
        notifications.press(alert, key);
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 1, ringTimeout);
        QCOMPARE(app.actions().front().name, "open-challenge");
        // In the row "another notification's" token is true but tokenForThisAlert is false, so the
        // map must be empty, just as in the row with no token at all.
        const QVariantMap expected =
            token && tokenForThisAlert
                ? QVariantMap{{"activation-token", given}, {"desktop-startup-id", given}}
                : QVariantMap{};
        QCOMPARE(app.actions().front().platformData, expected);
        // A later press without a token of its own gets none.
        notifications.press(alert, key);
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 2, ringTimeout);
        QCOMPARE(app.actions().back().platformData, QVariantMap{});
    }

    void closingTheAlertStopsTheAlarm() {
        const uint alert = ring(alarmId(1));
        QVERIFY(alert != 0);
        notifications.dismiss(alert);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(alarmId(1)), "gone", ringTimeout);
        // Closing the alert ends the ring without a word to the app, whereas "Detener" also runs
        // its stop action.
        QVERIFY(app.actions().isEmpty());
    }

    // What real servers send after a ring: only the user's own close, with no action before it,
    // ends the ring; anything else shows the alert again.
    void onlyTheUsersCloseEndsTheRing_data() {
        // Reasons 1 to 4 are those of the desktop notification specification and 99 is outside it.
        // Reason 2 appears in three rows with different outcomes: a server may report it when it
        // drops a notification after a press, so the action before it decides whether the user
        // meant to end the ring.
        QTest::addColumn<QString>("action"); // pressed first; empty: none
        QTest::addColumn<uint>("reason");    // NotificationClosed's reason that follows
        QTest::addColumn<bool>("ends");
        QTest::newRow("closed by the user") << "" << 2u << true;
        QTest::newRow("expired") << "" << 1u << false;
        QTest::newRow("closed by a call") << "" << 3u << false;
        QTest::newRow("undefined reason") << "" << 4u << false;
        QTest::newRow("unknown reason") << "" << 99u << false;
        QTest::newRow("Resolver reto, then the server's close") << "challenge" << 2u << false;
        QTest::newRow("a click, then the server's close") << "default" << 2u << false;
    }
    void onlyTheUsersCloseEndsTheRing() {
        QFETCH(QString, action);
        QFETCH(uint, reason);
        QFETCH(bool, ends);
        const uint alert = ring(alarmId(1));
        QVERIFY(alert != 0);
        // The close follows the press with no wait between them, so the service must remember the
        // press when the close comes in.
        if (!action.isEmpty()) {
            notifications.press(alert, action);
        }
        notifications.close(alert, reason);
        if (ends) {
            QTRY_COMPARE_WITH_TIMEOUT(stateOf(alarmId(1)), "gone", ringTimeout);
            QVERIFY(app.actions().isEmpty());
            return;
        }
        // Two notifications carry the alarm's id: the one that was closed and the one shown in its
        // place.
        QTRY_COMPARE_WITH_TIMEOUT(notifications.countWithHint(idHint, alarmId(1)), 2, ringTimeout);
        QCOMPARE(stateOf(alarmId(1)), "alerting");
        // For "expired" no action may reach the app; for "Resolver reto" exactly one, the
        // challenge. A "stop-alarm" in either would mean that the close was taken for a stop.
        const QStringList expected =
            action.isEmpty() ? QStringList{} : QStringList{"open-challenge"};
        QStringList names;
        for (const FakeApp::Action& call : app.actions()) {
            names.append(call.name);
        }
        QCOMPARE(names, expected);
    }

    // A restarted notification server is shown every ringing alarm again, and its own ids (which
    // start again at 1) act on the alarm they show.
    void aNewNotificationServerShowsEveryRingAgain() {
        // Two alarms ring so that a mix-up of old and new notification ids shows: the press below
        // has to end alarm 1 and leave alarm 2 ringing.
        QVERIFY(ring(alarmId(2)) != 0);
        QVERIFY(ring(alarmId(1)) != 0);
        notifications.unregisterFrom(bus->connection());
        // A connection of its own gives the second server a different unique name on the bus, as a
        // restarted process would have.
        QDBusConnection second =
            QDBusConnection::connectToBus(bus->address(), QStringLiteral("second-server"));
        TestNotificationServer restarted;
        // Later tests need the shared server back. The second one leaves the bus first, so that
        // the service name is free when the first registers again.
        const auto restore = qScopeGuard([&] {
            restarted.unregisterFrom(second);
            QDBusConnection::disconnectFromBus(QStringLiteral("second-server"));
            notifications.registerOn(bus->connection());
        });
        QVERIFY(restarted.registerOn(second));
        QTRY_VERIFY_WITH_TIMEOUT(restarted.latestWithHint(idHint, alarmId(1)) &&
                                     restarted.latestWithHint(idHint, alarmId(2)),
                                 ringTimeout);
        // The service has the new server's answers before the press.
        h->sync(second);
        restarted.press(restarted.latestWithHint(idHint, alarmId(1))->id, "stop");
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 1, ringTimeout);
        QCOMPARE(app.actions().front().name, "stop-alarm");
        QCOMPARE(app.actions().front().parameters, QVariantList{alarmId(1)});
        QCOMPARE(stateOf(alarmId(1)), "gone");
        QCOMPARE(stateOf(alarmId(2)), "alerting");
    }

    // A server that hangs past D-Bus's usual 25 s before it answers Notify: its late id is still
    // bound to the alarm, so "Detener" and a click reach it once the server is back.
    void aNotificationAnsweredLateStillReachesItsAlarm() {
        notifications.answerLate(30000);
        // The delay is a setting of the shared server and would slow each later test if a failed
        // check left it on.
        const auto answerAtOnce = qScopeGuard([this] { notifications.answerLate(0); });
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 1.0).type(), QDBusError::NoError);
        QTRY_VERIFY_WITH_TIMEOUT(alertOf(alarmId(1)).has_value(), ringTimeout);
        // The server records the alert when Notify arrives, so the test has the id about 30 s
        // before the service does.
        const uint alert = alertOf(alarmId(1))->id;
        QTest::qWait(31000); // the answer leaves 30 s after the Notify
        h->sync();
        notifications.press(alert, "default");
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 1, ringTimeout);
        QCOMPARE(app.actions().front().name, "open-challenge");
        notifications.press(alert, "stop");
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(alarmId(1)), "gone", ringTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(app.actions().size(), 2, ringTimeout);
        QCOMPARE(app.actions().back().name, "stop-alarm");
        // Still one: the service took the late answer for the alert it had sent and did not show a
        // second.
        QCOMPARE(notifications.countWithHint(idHint, alarmId(1)), 1);
    }

    void stopAndCancelEndTheRingAndWithdrawTheAlert_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Stop") << false;
        QTest::newRow("Cancel") << true;
    }
    void stopAndCancelEndTheRingAndWithdrawTheAlert() {
        QFETCH(bool, cancel);
        const uint alert = ring(alarmId(1));
        QVERIFY(alert != 0);
        // An alarm an hour away shows that only the one named is ended.
        QCOMPARE(h->scheduleFixed(alarmId(2), "main", now() + 3600).type(), QDBusError::NoError);
        deliverPending(); // the schedule's own list
        // Started only after the schedule's list was delivered, so the single change counted below
        // is the one that Stop or Cancel makes.
        QSignalSpy changes(&h->manager, &AlarmManagerProxy::AlarmsChanged);
        (cancel ? h->manager.Cancel(alarmId(1)) : h->manager.Stop(alarmId(1))).waitForFinished();
        deliverPending();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(stateOf(alarmId(1)), "gone");
        QCOMPARE(stateOf(alarmId(2)), "scheduled");
        QTRY_VERIFY_WITH_TIMEOUT(notifications.closedByClient().contains(alert), ringTimeout);
        // The ring was ended by a call and not by a button, so no stop action goes to the app.
        QVERIFY(app.actions().isEmpty());
    }

    void ringsWithoutANotificationServerAndSaysSoOnce() {
        notifications.unregisterFrom(bus->connection());
        QCOMPARE(h->scheduleFixed(alarmId(1), "main", now() + 1.0).type(), QDBusError::NoError);
        // The second alarm gives the service another occasion to miss the server, so the count of
        // 1 at the end shows that the message is not repeated for each ring.
        QCOMPARE(h->scheduleFixed(alarmId(2), "test", now() + 1.5).type(), QDBusError::NoError);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(alarmId(1)), "alerting", ringTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(alarmId(2)), "alerting", ringTimeout);
        // Back on the bus for the tests that follow; what the service shows there now is not
        // checked.
        QVERIFY(notifications.registerOn(bus->connection()));
        h->manager.Stop(alarmId(1)).waitForFinished();
        QCOMPARE(stateOf(alarmId(1)), "gone");

        // The service is ended before its log is read, so nothing can be added after the count.
        h->service.kill();
        const QString log = h->service.errorOutput();
        QCOMPARE(log.count("no notification server"), 1);
    }
};

QTEST_GUILESS_MAIN(ServiceRingingTest)
#include "service_ringing_test.moc"
