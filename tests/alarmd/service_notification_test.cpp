// The notification centre of the real albrisa-alarmd on a private bus: delivery on time with the
// desktop notification, the user's responses reaching the app, checked input, the permission,
// a kill -9 and the notifications-only mode.
#include "bus/notification_center_proxy.h"
#include "support/service_harness.h"
#include "support/service_test_bed.h"
#include "support/test_notification_server.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include <unistd.h>

using namespace albrisa::test;

namespace {

// An upper bound in milliseconds, not a pause: the waits that use it poll and go on as soon as
// their condition holds, so only a failing test spends the full 15 seconds.
constexpr int deliveryTimeout = 15000; // milliseconds

const QString serviceName = QStringLiteral("app.albrisa.AlarmService");
const QString servicePath = QStringLiteral("/app/albrisa/AlarmService");
// The hint that ties a desktop notification to its request: the server knows its own numeric ids
// only, so shownFor() finds a notification by the request id stored under this key.
const QString idHint = QStringLiteral("x-albrisa-notification-id");
const QString invalidArgument =
    QStringLiteral("app.albrisa.NotificationCenter1.Error.InvalidArgument");
const QString notAuthorized = QStringLiteral("app.albrisa.NotificationCenter1.Error.NotAuthorized");

// A request body that the centre accepts as it stands, so that a test can spoil one key at a time.
// The default level gives urgency 2 on the desktop, while "active" gives 1.
QVariantMap content(const QString& title, const QString& category = {},
                    const QString& level = "timeSensitive") {
    return {{"title", title},       {"body", "Es la hora"},       {"sound", "sonar.caf"},
            {"category", category}, {"interruptionLevel", level}, {"relevanceScore", 1.0}};
}

// A valid category with two buttons. A notification that uses it shows six action strings: the
// pair for a plain click, then "stop" and "open" each with its title.
QVariantMap category(const QString& id) {
    const QList<QVariantMap> actions{
        {{"id", "stop"}, {"title", "Detener"}, {"icon", "stop"}, {"options", QStringList{}}},
        {{"id", "open"}, {"title", "Abrir"}, {"options", QStringList{"foreground"}}}};
    // fromValue keeps the list's own type inside the variant, so it travels as an array of
    // dictionaries. Built as a QVariantList it would go out as an array of variants, which is
    // another D-Bus type.
    return {{"id", id},
            {"options", QStringList{"customDismissAction"}},
            {"actions", QVariant::fromValue(actions)}};
}

// Moves a stored request's next instant, as if the service had been down while it passed.
constexpr const char* moveNext = "UPDATE notification_requests SET next = ?1 WHERE id = ?2";

} // namespace

// Runs each test, and each data row, against a newly started service that init() has given the
// permission. The bus is opened once for the whole class. The desktop server and the app are fakes
// inherited from the test bed, and startWithCenter() empties their records, so what a test finds
// in them comes from its own service.
class ServiceNotificationTest : public QObject, protected ServiceTestBed {
    Q_OBJECT
private:
    // Made anew by startWithCenter(). It addresses the service by its well-known name, so the same
    // proxy goes on working after a test kills the service and starts it again.
    std::unique_ptr<NotificationCenterProxy> center;

    // The service, and a client of its notification centre, with nothing shown or done before.
    void startWithCenter(const QStringList& arguments = {}) {
        // The records are emptied before the start and not after it, so that anything the service
        // shows or sends while starting is still there for the test to see.
        notifications.clear();
        app.clear();
        QVERIFY(startService(arguments));
        center =
            std::make_unique<NotificationCenterProxy>(serviceName, servicePath, bus->connection());
    }

    // Sets the permission directly through the settings interface, without the question to the
    // user. Like the two helpers below it blocks until the reply and returns its error, whose type
    // is NoError on success.
    QDBusError setAuthorization(const QString& value) {
        auto reply = h->settings.SetNotificationAuthorization(value);
        reply.waitForFinished();
        return reply.error();
    }
    QDBusError addRequest(const QString& id, const QVariantMap& body, const QVariantMap& trigger) {
        auto reply = center->AddRequest(id, body, trigger);
        reply.waitForFinished();
        return reply.error();
    }
    QDBusError setCategories(const QList<QVariantMap>& categories) {
        auto reply = center->SetCategories(categories);
        reply.waitForFinished();
        return reply.error();
    }
    // With each trigger as a plain dictionary, so that lists compare.
    QList<QVariantMap> pending() {
        auto reply = center->PendingRequests();
        reply.waitForFinished();
        QList<QVariantMap> list = reply.value();
        for (QVariantMap& entry : list) {
            const QVariant trigger = entry.value("trigger");
            // QtDBus leaves a dictionary nested in a variant undecoded, as a QDBusArgument, and
            // two of those do not compare by content. An entry whose trigger is absent or already
            // decoded is left as it is.
            if (trigger.metaType() == QMetaType::fromType<QDBusArgument>()) {
                entry.insert("trigger", qdbus_cast<QVariantMap>(trigger.value<QDBusArgument>()));
            }
        }
        return list;
    }
    QList<QVariantMap> delivered() {
        auto reply = center->DeliveredNotifications();
        reply.waitForFinished();
        return reply.value();
    }
    // Keeps the order of the list, so a comparison with the result checks the centre's order as
    // well as its members.
    QStringList ids(const QList<QVariantMap>& list) {
        QStringList found;
        for (const QVariantMap& entry : list) {
            found.append(entry.value("id").toString());
        }
        return found;
    }
    // Empty while the server has shown nothing for this id, so tests dereference it only after
    // waitUntilShown() has returned true.
    std::optional<TestNotificationServer::Shown> shownFor(const QString& id) const {
        return notifications.latestWithHint(idHint, id);
    }
    // Waits until the request is shown on the desktop.
    bool waitUntilShown(const QString& id) {
        if (!QTest::qWaitFor([&] { return shownFor(id).has_value(); }, deliveryTimeout)) {
            return false;
        }
        // At this point the server has the notification, but the service may not yet have read the
        // reply with the id the server gave it. Tests press or dismiss right after this returns,
        // hence the sync first.
        h->sync();
        return true;
    }
    // The responses the app has received, in order, each as "id/response": the list
    // {"respuesta-open", "open"} becomes "respuesta-open/open". Actions of another name, or with
    // other than one parameter, are left out.
    QStringList responses() const {
        QStringList found;
        for (const FakeApp::Action& action : app.actions()) {
            if (action.name == "notification-response" && action.parameters.size() == 1) {
                found.append(action.parameters.front().toStringList().join('/'));
            }
        }
        return found;
    }

private slots:
    void initTestCase() { QVERIFY(openBus()); }
    // Runs before each test and each data row. Most tests need requests to be accepted, so the
    // permission is granted here, and those about the permission itself change it afterwards.
    void init() {
        startWithCenter();
        QCOMPARE(setAuthorization("authorized").type(), QDBusError::NoError);
    }
    // The proxy goes first, while its service is still running.
    // offersOnlyTheNotificationCentreWhenAsked() also calls this in mid-test, to replace the
    // service that init() started.
    void cleanup() {
        center.reset();
        stopService();
    }
    void cleanupTestCase() { closeBus(); }

    void deliversAOneShotRequestOnceAndForgetsIt() {
        QCOMPARE(setCategories({category("alarma")}).type(), QDBusError::NoError);
        // The spy is in place before the request is added, so the signal cannot come before anyone
        // listens.
        QSignalSpy presented(center.get(), &NotificationCenterProxy::WillPresent);
        // Gives the trigger together with the instant it stands for, in seconds, which is what the
        // centre must report as "next".
        const auto [trigger, at] = triggerAhead(2);
        QCOMPARE(addRequest("despertar", content("Buenos días", "alarma"), trigger).type(),
                 QDBusError::NoError);
        QCOMPARE(pending().size(), 1);
        QCOMPARE(pending().front().value("next").toDouble(), at);

        QTRY_COMPARE_WITH_TIMEOUT(presented.size(), 1, deliveryTimeout);
        QCOMPARE(presented.front().at(0).toString(), "despertar");
        const double deliveredAt = presented.front().at(1).toDouble();
        // The signal carries the instant of the real delivery, which may be a little after the
        // planned one but not before it. The delivered list must later report this same value.
        QVERIFY(deliveredAt >= at);
        QVERIFY(waitUntilShown("despertar"));
        const auto shown = *shownFor("despertar");
        QCOMPARE(shown.summary, "Buenos días");
        QCOMPARE(shown.body, "Es la hora");
        // A flat list of key and label pairs, as the desktop notification protocol has it.
        // "default" is the click on the notification itself and has an empty label; the category's
        // buttons follow in their order.
        QCOMPARE(shown.actions, (QStringList{"default", "", "stop", "Detener", "open", "Abrir"}));
        // Urgency 2 is "critical" in the desktop notification specification, and comes here from
        // the time-sensitive level.
        QCOMPARE(shown.hints.value("urgency").toInt(), 2);
        QCOMPARE(shown.hints.value("resident").toBool(), false);

        // A one-shot request leaves the pending list when it is delivered and from then on appears
        // in the delivered one.
        QVERIFY(pending().isEmpty());
        const auto list = delivered();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.front().value("id").toString(), "despertar");
        QCOMPARE(list.front().value("deliveredAt").toDouble(), deliveredAt);

        // Removing it also closes it on the desktop.
        auto removed = center->RemoveDeliveredNotifications({"despertar", "desconocida"});
        removed.waitForFinished();
        // "desconocida" was never delivered: an id the centre does not know is passed over and
        // does not make the call fail.
        QVERIFY(!removed.isError());
        QVERIFY(delivered().isEmpty());
        // The close travels to the server on its own, apart from the reply to the removal, so it
        // is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(notifications.closedByClient().contains(shown.id),
                                 deliveryTimeout);
        // Counted again at the end, to catch a second delivery during the steps above.
        QCOMPARE(presented.size(), 1);
    }

    void keepsARepeatingRequestWithItsNextInstant() {
        const auto [oneShot, at] = triggerAhead(2);
        // Takes only the second from the one-shot trigger, which then matches once in every
        // minute. If the first instant is 10:15:42, the next is 10:16:42.
        const QVariantMap everyMinute{{"second", oneShot.value("second")}, {"repeats", true}};
        QSignalSpy presented(center.get(), &NotificationCenterProxy::WillPresent);
        QCOMPARE(addRequest("cada-minuto", content("Otra vez", {}, "active"), everyMinute).type(),
                 QDBusError::NoError);
        QTRY_COMPARE_WITH_TIMEOUT(presented.size(), 1, deliveryTimeout);
        const auto list = pending();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.front().value("id").toString(), "cada-minuto");
        // By the time the signal arrives the request has already been moved on by one period, here
        // 60 seconds.
        QCOMPARE(list.front().value("next").toDouble(), at + 60);
        // A repeating request is in both lists at once: delivered for the instant that passed,
        // pending for the next.
        QCOMPARE(ids(delivered()), QStringList{"cada-minuto"});
        // Not time-sensitive: normal urgency.
        QVERIFY(waitUntilShown("cada-minuto"));
        QCOMPARE(shownFor("cada-minuto")->hints.value("urgency").toInt(), 1);
    }

    void passesTheUsersResponseToTheApp_data() {
        QTest::addColumn<QString>("key"); // empty: the user closes it
        QTest::addColumn<QString>("response");
        QTest::newRow("click") << "default"
                               << "default";
        QTest::newRow("action") << "open"
                                << "open";
        QTest::newRow("dismissal") << ""
                                   << "dismiss";
    }
    void passesTheUsersResponseToTheApp() {
        QFETCH(QString, key);
        QFETCH(QString, response);
        QCOMPARE(setCategories({category("alarma")}).type(), QDBusError::NoError);
        // The expected response is part of the id, so each row has its own: the "action" row uses
        // "respuesta-open" and expects "respuesta-open/open".
        const QString id = QStringLiteral("respuesta-%1").arg(response);
        QCOMPARE(addRequest(id, content("Respóndeme", "alarma"), triggerAhead(2).first).type(),
                 QDBusError::NoError);
        QVERIFY(waitUntilShown(id));
        const uint shown = shownFor(id)->id;
        if (key.isEmpty()) {
            notifications.dismiss(shown);
        } else {
            notifications.press(shown, key);
            // A server closes it after the action: no dismissal follows.
            notifications.dismiss(shown);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!responses().isEmpty(), deliveryTimeout);
        // The wait above ends at the first response. This lets a wrong second one arrive too, so
        // that the exact comparison below would show it.
        deliverPending();
        QCOMPARE(responses(), QStringList{id + "/" + response});
    }

    // The token the server sent before the click goes with the response, for the app's window.
    void aResponseCarriesTheServersActivationToken() {
        QCOMPARE(setCategories({category("alarma")}).type(), QDBusError::NoError);
        const QString id = QStringLiteral("con-ficha");
        QCOMPARE(addRequest(id, content("Ábreme", "alarma"), triggerAhead(2).first).type(),
                 QDBusError::NoError);
        QVERIFY(waitUntilShown(id));
        const QString token = QStringLiteral("xdg-token-1");
        notifications.pressWithToken(shownFor(id)->id, "default", token);
        QTRY_VERIFY_WITH_TIMEOUT(!responses().isEmpty(), deliveryTimeout);
        // The same token goes under both keys, for toolkits that read one or the other. The whole
        // map is compared, so nothing else may be in it.
        QCOMPARE(app.actions().back().platformData,
                 (QVariantMap{{"activation-token", token}, {"desktop-startup-id", token}}));
    }

    // Another connection on the bus that sends the server's signals for a notification on the
    // screen is not the server: neither its press nor its close reaches the app.
    void takesPressesOnlyFromTheServer() {
        QCOMPARE(setCategories({category("alarma")}).type(), QDBusError::NoError);
        const QString id = QStringLiteral("del-servidor");
        QCOMPARE(
            addRequest(id, content("Solo el servidor", "alarma"), triggerAhead(2).first).type(),
            QDBusError::NoError);
        QVERIFY(waitUntilShown(id));
        const uint shown = shownFor(id)->id;

        // A second connection has its own unique name on the bus. "stranger" is only Qt's local
        // label for it, and serves to close it below.
        QDBusConnection stranger =
            QDBusConnection::connectToBus(bus->address(), QStringLiteral("stranger"));
        QVERIFY(stranger.isConnected());
        // Sends a signal with the server's own path, interface and member names, so that the
        // sender is the one thing that differs from a real one.
        const auto fromStranger = [&](const QString& member, const QVariantList& arguments) {
            QDBusMessage signal = QDBusMessage::createSignal(
                "/org/freedesktop/Notifications", "org.freedesktop.Notifications", member);
            signal.setArguments(arguments);
            QVERIFY(stranger.send(signal));
        };
        // Sent in the order a server would use: the token, the press, then the close. The close
        // gives reason 2, which the specification defines as dismissed by the user, and both its
        // arguments are unsigned as the signal requires.
        fromStranger("ActivationToken", {shown, QStringLiteral("token-ajeno")});
        fromStranger("ActionInvoked", {shown, QStringLiteral("open")});
        fromStranger("NotificationClosed", {shown, 2u});
        // D-Bus keeps the order of messages from one connection, so a sync on the stranger's own
        // connection comes after its three signals. It has to happen before the disconnection and
        // before the check that nothing arrived.
        h->sync(stranger);
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
        deliverPending();
        QCOMPARE(responses(), QStringList{});

        // The real press must still work: it shows that the stranger's close did not make the
        // service forget the notification.
        notifications.press(shown, "open");
        QTRY_VERIFY_WITH_TIMEOUT(!responses().isEmpty(), deliveryTimeout);
        deliverPending();
        QCOMPARE(responses(), QStringList{id + "/open"});
        // Nor was the stranger's token kept and passed on with the server's press.
        QVERIFY(!app.actions().back().platformData.contains("activation-token"));
    }

    void refusesBadInputAndChangesNothing_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QVariantMap>("body");
        QTest::addColumn<QVariantMap>("trigger");
        const QVariantMap good = content("Bien");
        const QVariantMap hour{{"hour", 7}};
        // Takes the map by value, so each row changes a copy and "good" stays valid for the
        // others.
        auto with = [](QVariantMap map, const QString& key, const QVariant& value) {
            map.insert(key, value);
            return map;
        };
        QTest::newRow("empty id") << "" << good << hour;
        // "repeats" alone names no date or time, so there is no instant to compute.
        QTest::newRow("no component") << "mala" << good << QVariantMap{{"repeats", true}};
        QTest::newRow("hour 24") << "mala" << good << QVariantMap{{"hour", 24}};
        QTest::newRow("month 13") << "mala" << good << QVariantMap{{"month", 13}};
        QTest::newRow("year 1969") << "mala" << good << QVariantMap{{"year", 1969}};
        // The value would be in range as a number: it is refused for its type, not converted.
        QTest::newRow("hour as text") << "mala" << good << QVariantMap{{"hour", "7"}};
        QTest::newRow("unknown component") << "mala" << good << QVariantMap{{"hours", 7}};
        QTest::newRow("sound with a path") << "mala" << with(good, "sound", "../sonar.caf") << hour;
        QTest::newRow("unknown sound") << "mala" << with(good, "sound", "nada.caf") << hour;
        QTest::newRow("unknown level") << "mala" << with(good, "interruptionLevel", "loud") << hour;
        QTest::newRow("relevance 2") << "mala" << with(good, "relevanceScore", 2.0) << hour;
        QTest::newRow("title as number") << "mala" << with(good, "title", 5) << hour;
        // Uses the id that the test stores first, so a refused replacement must also leave the old
        // request in place.
        QTest::newRow("replacing with bad input")
            << "guardada" << good << QVariantMap{{"hour", -1}};
    }
    void refusesBadInputAndChangesNothing() {
        QFETCH(QString, id);
        QFETCH(QVariantMap, body);
        QFETCH(QVariantMap, trigger);
        // Something has to be stored beforehand, or "changes nothing" would only compare two empty
        // lists.
        QCOMPARE(addRequest("guardada", content("Guardada"), {{"hour", 9}, {"minute", 15}}).type(),
                 QDBusError::NoError);
        const auto before = pending();
        const QDBusError error = addRequest(id, body, trigger);
        QCOMPARE(error.name(), invalidArgument);
        QVERIFY(!error.message().isEmpty());
        // Compares the whole entries, with content, trigger and next instant, and not just the
        // ids.
        QCOMPARE(pending(), before);
    }

    void refusesBadCategoriesAndOptions() {
        // Each of the two is valid alone; what is refused is the repeated id within one call.
        QList<QVariantMap> duplicate{category("a"), category("a")};
        QVariantMap noTitle = category("b");
        // An action with an id but no title.
        noTitle.insert("actions", QVariant::fromValue(QList<QVariantMap>{{{"id", "x"}}}));
        for (const auto& categories :
             {duplicate, QList<QVariantMap>{noTitle}, QList<QVariantMap>{{{"id", ""}}},
              QList<QVariantMap>{{{"id", "c"}, {"options", QStringList{"unknown"}}}}}) {
            QCOMPARE(setCategories(categories).name(), invalidArgument);
        }
        // One known option and one unknown: the call is refused as a whole, and the known one is
        // not taken alone.
        auto asked = center->RequestAuthorization({"alert", "lockScreen"});
        asked.waitForFinished();
        QCOMPARE(asked.error().name(), invalidArgument);
    }

    void needsThePermissionAndLosesRequestsWithIt_data() {
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("authorized") << "authorized" << true;
        QTest::newRow("provisional") << "provisional" << true;
        QTest::newRow("ephemeral") << "ephemeral" << true;
        QTest::newRow("denied") << "denied" << false;
        QTest::newRow("notDetermined") << "notDetermined" << false;
    }
    void needsThePermissionAndLosesRequestsWithIt() {
        QFETCH(QString, authorization);
        QFETCH(bool, allowed);
        // Stored while the permission from init() still holds, so that there is a request to lose.
        QCOMPARE(addRequest("previa", content("Previa"), {{"hour", 9}}).type(),
                 QDBusError::NoError);
        QSignalSpy changed(center.get(), &NotificationCenterProxy::AuthorizationChanged);
        QCOMPARE(setAuthorization(authorization).type(), QDBusError::NoError);
        QCOMPARE(center->authorization(), authorization);
        // init() has already set "authorized", so that row makes no change and there is no signal
        // to wait for.
        if (authorization != "authorized") {
            QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, deliveryTimeout);
            QCOMPARE(changed.front().front().toString(), authorization);
        }
        // Losing the permission drops what was pending. Moving between the three states that allow
        // notifications keeps it.
        QCOMPARE(ids(pending()), allowed ? QStringList{"previa"} : QStringList{});
        const QDBusError error = addRequest("nueva", content("Nueva"), {{"hour", 10}});
        // A successful reply has an empty error name. With the permission there are then two
        // requests, "previa" and "nueva"; without it there are none.
        QCOMPARE(error.name(), allowed ? QString() : notAuthorized);
        QCOMPARE(pending().size(), allowed ? 2 : 0);
        // The alarms' permission is another.
        QCOMPARE(h->manager.authorization(), "notDetermined");
    }

    // Like a phone's: 64 pending requests and 64 categories; a replaced request is no new one,
    // and removing ids the centre does not hold costs nothing.
    void holdsAtMostSixtyFourRequestsAndCategories() {
        for (int n = 0; n < 64; ++n) {
            QCOMPARE(addRequest(QStringLiteral("r%1").arg(n), content("Una"), {{"hour", 9}}).type(),
                     QDBusError::NoError);
        }
        const QDBusError full = addRequest("otra", content("Otra"), {{"hour", 9}});
        QCOMPARE(full.name(), "app.albrisa.NotificationCenter1.Error.MaximumLimitReached");
        QVERIFY(!full.message().isEmpty());
        // Replacing goes through although the centre is full, since the count stays at 64.
        QCOMPARE(addRequest("r0", content("Cambiada"), {{"hour", 10}}).type(), QDBusError::NoError);
        QCOMPARE(pending().size(), 64);

        QStringList unknown;
        for (int n = 0; n < 10000; ++n) {
            unknown.append(QStringLiteral("nunca-%1").arg(n));
        }
        // 10000 unknown ids and one real one, which is within the limit on the length of the list.
        // Only "r1" goes, so 64 becomes 63.
        auto removed = center->RemovePendingRequests(unknown + QStringList{"r1"});
        removed.waitForFinished();
        QVERIFY(!removed.isError());
        QCOMPARE(pending().size(), 63);

        QList<QVariantMap> many;
        // 65 categories, c0 to c64, are one too many. The limit is on the list in the call, so
        // dropping the last one is enough for the same list to be accepted.
        for (int n = 0; n < 65; ++n) {
            many.append(category(QStringLiteral("c%1").arg(n)));
        }
        QCOMPARE(setCategories(many).name(),
                 "app.albrisa.NotificationCenter1.Error.MaximumLimitReached");
        many.removeLast();
        QCOMPARE(setCategories(many).type(), QDBusError::NoError);
    }

    // Every text and list a caller sends has a size limit: at the limit it is taken (or judged on
    // what it says), one past it is refused as too large before anything else is read.
    void refusesWhatIsPastASizeLimit() {
        const QString limit = "app.albrisa.NotificationCenter1.Error.MaximumLimitReached";
        const QVariantMap hour{{"hour", 9}};
        QCOMPARE(addRequest(QString(200, 'x'), content("Bien"), hour).type(), QDBusError::NoError);
        QCOMPARE(addRequest(QString(201, 'x'), content("Bien"), hour).name(), limit);
        QCOMPARE(addRequest("larga", content(QString(4096, 't')), hour).type(),
                 QDBusError::NoError);
        // Reuses the id stored just above: the refused replacement must not remove it, as the list
        // of ids further down confirms.
        QCOMPARE(addRequest("larga", content(QString(4097, 't')), hour).name(), limit);

        // Replaces the two actions of a valid category by as many as asked, each complete in
        // itself, so that only their number can be the reason for a refusal.
        auto withActions = [](int count) {
            QList<QVariantMap> actions;
            for (int n = 0; n < count; ++n) {
                actions.append({{"id", QStringLiteral("a%1").arg(n)}, {"title", "Hacer"}});
            }
            QVariantMap withThem = category("muchas");
            withThem.insert("actions", QVariant::fromValue(actions));
            return QList<QVariantMap>{withThem};
        };
        QCOMPARE(setCategories(withActions(16)).type(), QDBusError::NoError);
        QCOMPARE(setCategories(withActions(17)).name(), limit);
        // Far past the limit the caller must still get the same error as an answer.
        QCOMPARE(setCategories(withActions(300000)).name(), limit);
        QCOMPARE(setCategories({{{"id", QString(201, 'c')}}}).name(), limit);

        QStringList many;
        // None of these ids is held, so the call at the limit succeeds without removing anything.
        // The one added after it makes 16385.
        for (int n = 0; n < 16384; ++n) {
            many.append(QStringLiteral("id-%1").arg(n));
        }
        auto removed = center->RemovePendingRequests(many);
        removed.waitForFinished();
        QVERIFY(!removed.isError());
        many.append("una-mas");
        removed = center->RemovePendingRequests(many);
        removed.waitForFinished();
        QCOMPARE(removed.error().name(), limit);
        auto delivered = center->RemoveDeliveredNotifications(many);
        delivered.waitForFinished();
        QCOMPARE(delivered.error().name(), limit);
        // Only the two requests taken at their limits remain. The list is not in order of arrival:
        // "larga" was added second and comes first.
        QCOMPARE(ids(pending()), (QStringList{"larga", QString(200, 'x')}));

        // Repeating an option is allowed; only the length of the list counts, with 8 taken and 9
        // refused. The permission is already granted, so the answer comes without a question.
        auto asked = center->RequestAuthorization(QStringList(8, "alert"));
        asked.waitForFinished();
        QVERIFY(!asked.isError());
        asked = center->RequestAuthorization(QStringList(9, "alert"));
        asked.waitForFinished();
        QCOMPARE(asked.error().name(), limit);
    }

    // Callers waiting for the one question are answered together; beyond 64 they are answered
    // at once, undetermined, instead of piling up.
    void boundsTheCallersWaitingForTheQuestion() {
        QCOMPARE(setAuthorization("notDetermined").type(), QDBusError::NoError);
        std::vector<QDBusPendingReply<bool>> asked;
        // The calls are sent without waiting for their replies. Of the 70, 64 are held until the
        // user answers and the other 6 are answered at once.
        for (int n = 0; n < 70; ++n) {
            asked.push_back(center->RequestAuthorization({"alert"}));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!notifications.shown().isEmpty(), deliveryTimeout);
        QTRY_COMPARE(std::ranges::count_if(asked, [](const auto& r) { return r.isFinished(); }), 6);
        h->sync();
        // A single press must answer all the callers still waiting.
        notifications.press(notifications.shown().back().id, "allow");
        QTRY_VERIFY(std::ranges::all_of(asked, [](const auto& r) { return r.isFinished(); }));
        // The 64 that waited get true. The 6 answered early got false, as nothing was decided
        // then, and the later press does not change their replies.
        QCOMPARE(std::ranges::count_if(asked, [](const auto& r) { return r.value(); }), 64);
    }

    void asksTheUserForThePermission() {
        QCOMPARE(setAuthorization("notDetermined").type(), QDBusError::NoError);
        // The reply is not waited for here: it comes only after the user answers, so the question
        // has to be found and pressed first.
        auto asked = center->RequestAuthorization({"alert", "sound"});
        QTRY_VERIFY_WITH_TIMEOUT(!notifications.shown().isEmpty(), deliveryTimeout);
        const auto question = notifications.shown().back();
        QVERIFY2(question.summary.contains("notificaciones"), qPrintable(question.summary));
        QVERIFY(!asked.isFinished());
        h->sync();
        notifications.press(question.id, "allow");
        asked.waitForFinished();
        QVERIFY(!asked.isError());
        QCOMPARE(asked.value(), true);
        QCOMPARE(center->authorization(), "authorized");
        // Granting notifications leaves the alarms' permission as it was.
        QCOMPARE(h->manager.authorization(), "notDetermined");

        // Once determined it answers at once.
        auto again = center->RequestAuthorization({});
        again.waitForFinished();
        QCOMPARE(again.value(), true);
        // Still only the first question: the second call showed nothing.
        QCOMPARE(notifications.shown().size(), 1);
    }

    void keepsEverythingThroughAKill() {
        QCOMPARE(setCategories({category("alarma")}).type(), QDBusError::NoError);
        // Ids that storage could spoil: with spaces, with letters outside ASCII and an emoji, of
        // the greatest length allowed, and in the form of a UUID.
        const QStringList foreign{"id con espacios", "ñandú-😀", QString(200, 'z'),
                                  "A1B2C3D4-0000-4000-8000-000000000001"};
        for (int n = 0; n < foreign.size(); ++n) {
            // The index sets the hour, 0 to 3, and makes the even ones repeat, so both kinds of
            // request go through the restart.
            QCOMPARE(addRequest(foreign.at(n), content("Lejana"),
                                {{"hour", n}, {"minute", 5}, {"repeats", n % 2 == 0}})
                         .type(),
                     QDBusError::NoError);
        }
        // One request is delivered before the kill, so that the delivered list has something to
        // keep as well.
        QCOMPARE(addRequest("pronto", content("Pronto", "alarma"), triggerAhead(2).first).type(),
                 QDBusError::NoError);
        QVERIFY(waitUntilShown("pronto"));
        const auto pendingBefore = pending();
        const auto deliveredBefore = delivered();
        QCOMPARE(pendingBefore.size(), foreign.size());
        QCOMPARE(deliveredBefore.size(), 1);

        // A kill gives the service no chance to save on exit, so whatever is found afterwards was
        // already stored when each call or delivery was done.
        h->service.kill();
        // Emptied between the two processes, so that what is found as shown from here on comes
        // from the new one.
        notifications.clear();
        QVERIFY(h->start());
        QCOMPARE(pending(), pendingBefore);
        QCOMPARE(delivered(), deliveredBefore);
        QCOMPARE(center->authorization(), "authorized");
        // The categories came back too: their actions are on the next delivery.
        QCOMPARE(
            addRequest("tras-reinicio", content("Otra", "alarma"), triggerAhead(2).first).type(),
            QDBusError::NoError);
        QVERIFY(waitUntilShown("tras-reinicio"));
        // Three pairs of key and label: the click, "stop" and "open". Without the stored category
        // the two buttons would be missing.
        QCOMPARE(shownFor("tras-reinicio")->actions.size(), 6);
    }

    void deliversLateWhatItMissedByLessThanAnHour() {
        // The hour itself does not matter: the stored next instants are overwritten below.
        const QVariantMap later{{"hour", 4}, {"minute", 0}};
        const QVariantMap daily{{"hour", 4}, {"minute", 0}, {"repeats", true}};
        QCOMPARE(addRequest("reciente", content("Reciente"), later).type(), QDBusError::NoError);
        QCOMPARE(addRequest("antigua", content("Antigua"), later).type(), QDBusError::NoError);
        QCOMPARE(addRequest("diaria", content("Diaria"), daily).type(), QDBusError::NoError);
        // The service is stopped before its database is changed, so that it reads the new instants
        // when it starts.
        h->service.kill();
        // 1800 seconds is half an hour late, within the hour allowed, so this one is still
        // delivered. The other two are 7200 seconds late and are not.
        QVERIFY(changeStoredRow(h->databasePath(), moveNext, "reciente", now() - 1800));
        QVERIFY(changeStoredRow(h->databasePath(), moveNext, "antigua", now() - 7200));
        QVERIFY(changeStoredRow(h->databasePath(), moveNext, "diaria", now() - 7200));
        QVERIFY(h->start());

        QCOMPARE(ids(delivered()), QStringList{"reciente"});
        QVERIFY(waitUntilShown("reciente"));
        // The old one-shot request is in neither list: it is dropped. The repeating one skips the
        // missed instant and stays with its next instant in the future.
        QCOMPARE(ids(pending()), QStringList{"diaria"});
        QVERIFY(pending().front().value("next").toDouble() > now());
        // Checked after "reciente" has been shown, when the service has already dealt with what it
        // missed.
        QVERIFY(!shownFor("antigua") && !shownFor("diaria"));
    }

    void refusesCallersOfAnotherUser() {
        if (::getuid() != 0) {
            QSKIP("only root can call as another user");
        }
        QCOMPARE(addRequest("mia", content("Mía"), {{"hour", 7}}).type(), QDBusError::NoError);
        const auto before = pending();
        QProcessEnvironment onBus = QProcessEnvironment::systemEnvironment();
        // gdbus finds the session bus through this variable, so the calls go to the private bus
        // and not to the one of whoever runs the tests.
        onBus.insert("DBUS_SESSION_BUS_ADDRESS", bus->address());
        const QString interface = "app.albrisa.NotificationCenter1.";
        // Each entry is a method followed by its arguments in GVariant text form. They are well
        // formed, so that the refusal is about the caller and not about the input.
        for (const QStringList& call : {
                 QStringList{"AddRequest", "ajena", "{'title': <'x'>}", "{'hour': <8>}"},
                 QStringList{"RemovePendingRequests", "['mia']"},
                 QStringList{"PendingRequests"},
                 QStringList{"DeliveredNotifications"},
                 QStringList{"RemoveDeliveredNotifications", "['mia']"},
                 QStringList{"SetCategories", "[{'id': <'x'>}]"},
                 QStringList{"RequestAuthorization", "['alert']"},
             }) {
            QProcess other;
            other.setProcessEnvironment(onBus);
            // setpriv changes the user and group to 65534 and drops the extra groups before
            // running gdbus, so the bus sees the call coming from another user.
            other.start("setpriv",
                        QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "gdbus",
                                    "call", "--session", "--dest", serviceName, "--object-path",
                                    servicePath, "--method", interface + call.front()} +
                            call.mid(1));
            QVERIFY(other.waitForFinished(20000));
            const QString errors = QString::fromUtf8(other.readAllStandardError());
            QVERIFY2(errors.contains("org.freedesktop.DBus.Error.AccessDenied"),
                     qPrintable(call.front() + ": " + errors));
        }
        // Nothing was added or removed: "mia" is still there in spite of the call to remove it,
        // and "ajena" is not.
        QCOMPARE(pending(), before);
        QVERIFY(notifications.shown().isEmpty());
    }

    void servesBothInterfacesWithOnePlatformVersion() {
        QCOMPARE(center->platformVersion(), 26U);
        QCOMPARE(h->manager.platformVersion(), 26U);
    }

    void offersOnlyTheNotificationCentreWhenAsked_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<uint>("version");
        QTest::newRow("default version") << QStringList{"--notifications-only"} << 18U;
        QTest::newRow("given version")
            << QStringList{"--notifications-only", "--platform-version", "17"} << 17U;
    }
    void offersOnlyTheNotificationCentreWhenAsked() {
        QFETCH(QStringList, arguments);
        QFETCH(uint, version);
        // init() has already started the service in its normal mode, so it is stopped here and
        // started again with the row's arguments.
        cleanup();
        startWithCenter(arguments);
        auto alarms = h->manager.Alarms();
        alarms.waitForFinished();
        // The call must fail because the alarm interface is not offered at all. Depending on how
        // that is reported, the error names the interface or the method, and both are accepted.
        QVERIFY2(alarms.error().type() == QDBusError::UnknownInterface ||
                     alarms.error().type() == QDBusError::UnknownMethod,
                 qPrintable(alarms.error().name()));
        QCOMPARE(center->platformVersion(), version);
        // The grant made in init() went to the service stopped above, so this one is given the
        // permission for itself.
        QCOMPARE(setAuthorization("authorized").type(), QDBusError::NoError);
        QCOMPARE(addRequest("sola", content("Sola"), {{"hour", 8}}).type(), QDBusError::NoError);
        QCOMPARE(ids(pending()), QStringList{"sola"});
    }
};

// Makes a QCoreApplication, with no need of a display. Its event loop is what lets the waits above
// receive D-Bus signals and replies.
QTEST_GUILESS_MAIN(ServiceNotificationTest)
#include "service_notification_test.moc"
