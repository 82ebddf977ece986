/*
 * Drives an AlarmController through loading, saving, activation and permission changes, and checks
 * both its public state and what reached the store and the alarm backend. Each test builds its own
 * ControllerHarness, so nothing carries over between tests. The store and backend are prepared
 * before h.create(), because the state has been loaded, or has failed to load, by the time
 * create() returns. Permission notices and activations are followed by h.settle() before the
 * backend calls are counted.
 */
#include "support/controller_harness.h"

#include "model/state_document.h"

#include <QSignalSpy>
#include <QTest>

using namespace albrisa;

class LifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void firstLaunchStartsFreshAndTheFirstSaveWritesIt() {
        ControllerHarness h;
        AlarmController& c = h.create();
        QVERIFY(c.isStateLoaded());
        QVERIFY(c.state() == AlbrisaState{});
        // An empty store counts as loaded with the default state, and creating the controller
        // writes nothing until save() is called.
        QVERIFY(h.store.entries().empty());

        c.save();
        const auto stored =
            decodeStateDocument(h.store.entries().at(std::string(stateDocumentKey)));
        QVERIFY(stored && *stored == AlbrisaState{});
    }

    void anUnreadableStoreIsNeverWrittenOver() {
        ControllerHarness h;
        AlbrisaState stored;
        stored.settings.hour = 5;
        h.seed(stored);
        // Set before create(), so the controller's first attempt to load is the one that fails.
        h.store.setUnavailable(true);
        AlarmController& c = h.create();
        c.activate();
        h.settle();

        QVERIFY(!c.isStateLoaded());
        c.save();
        // An explicit save and an edit both have to leave the store alone while nothing is loaded,
        // or default settings would replace the stored hour 5.
        c.setTime(0, true, 8, 0);
        h.advance(2);
        QCOMPARE(h.backend.count("schedule"), 0);
        QCOMPARE(h.store.writeCount(), 1); // only the seed

        // Once the store can be read, the next tick loads what was stored.
        h.store.setUnavailable(false);
        c.tick();
        QVERIFY(c.isStateLoaded());
        // The hour is the seeded 5 and not 8: the edit made before loading is not merged into the
        // loaded state.
        QCOMPARE(c.state().settings.hour, 5);
    }

    void anUndecodableDocumentIsKeptAsideBeforeItIsReplaced() {
        // A document of a later version, and one too large to be read (a valid start padded
        // with spaces past the reader's limit).
        std::string oversized = R"({"settings": {"isEnabled": true})";
        oversized.resize(maximumStateDocumentSize + 1, ' ');
        // The last space becomes the brace that closes the outer object, so the text is complete
        // JSON and one byte over the limit is all that is wrong with it.
        oversized.back() = '}';
        for (const std::string& unreadable :
             {std::string(R"({"settings": {"hour": "siete"}})"), oversized}) {
            ControllerHarness h;
            (void)h.store.write(stateDocumentKey, unreadable);
            AlarmController& c = h.create();
            // Unlike a store that cannot be read, an undecodable document leaves the controller
            // loaded with defaults, so the save below is allowed to go ahead.
            QVERIFY(c.isStateLoaded());
            QVERIFY(c.state() == AlbrisaState{});

            c.save();

            QVERIFY(h.store.entries().at(std::string(rejectedStateDocumentKey)) == unreadable);
            QVERIFY(decodeStateDocument(h.store.entries().at(std::string(stateDocumentKey))));
        }
    }

    // A write that fails (a full disk) is owed: the next tick writes the state, and so does a
    // later save when the store fails again in between.
    void aFailedSaveIsRetriedUntilItGoesThrough() {
        ControllerHarness h;
        AlarmController& c = h.create();
        const auto stored = [&] {
            return decodeStateDocument(h.store.entries().at(std::string(stateDocumentKey)));
        };

        h.store.failNextWrites(1);
        // The edit is accepted although its write fails: the new time stays in memory and the save
        // is owed.
        QVERIFY(c.setTime(0, true, 8, 0));
        QVERIFY(!h.store.entries().contains(stateDocumentKey));
        QVERIFY(c.isSaveOwed());
        c.tick();
        QVERIFY(!c.isSaveOwed());
        QCOMPARE(stored()->settings.hour, 8);

        // The two failures are used up by setTime() and by the tick's retry, so the store still
        // holds hour 8 until setDifficulty() saves. That save writes the whole state, which brings
        // hour 9 along with the new difficulty.
        h.store.failNextWrites(2);
        QVERIFY(c.setTime(0, true, 9, 30));
        c.tick();
        QCOMPARE(stored()->settings.hour, 8);
        c.setDifficulty(ChallengeDifficulty::threeDigits);
        QVERIFY(!c.isSaveOwed());
        QCOMPARE(stored()->settings.hour, 9);
        QCOMPARE(stored()->settings.difficulty, ChallengeDifficulty::threeDigits);
    }

    void repeatedActivationsObserveOnce() {
        ControllerHarness h;
        AlarmController& c = h.create();
        // Covers a second activation both before the first has settled and after it.
        c.activate();
        c.activate();
        h.settle();
        c.activate();
        h.settle();
        QCOMPARE(h.backend.observeCount(), 1);
    }

    // The screens show the permission the service holds even while the window has never been
    // active; bringing the alarms in line waits for the first activation.
    void thePermissionIsFollowedBeforeTheFirstActivation() {
        for (const AlarmAuthorization answer :
             {AlarmAuthorization::authorized, AlarmAuthorization::denied}) {
            ControllerHarness h;
            // Starts from neither answer, so the value checked below can only come from the
            // notification. The seeded state is enabled, which gives the controller a reason to
            // schedule if it did not wait for activation.
            h.backend.setAuthorization(AlarmAuthorization::notDetermined);
            AlbrisaState stored;
            stored.settings.isEnabled = true;
            h.seed(stored);
            AlarmController& c = h.create();
            h.backend.notifyAuthorization(answer);
            h.settle();
            QCOMPARE(c.authorization(), answer);
            QCOMPARE(h.backend.count("schedule"), 0);
        }
    }

    void grantedPermissionStartsAReconciliation() {
        ControllerHarness h;
        h.backend.setAuthorization(AlarmAuthorization::denied);
        AlbrisaState stored;
        stored.settings.isEnabled = true;
        h.seed(stored);
        AlarmController& c = h.create();
        c.activate();
        h.settle();
        QCOMPARE(h.backend.count("schedule"), 0);

        // No second activate() follows: the permission notice alone has to create the seven main
        // records.
        h.backend.notifyAuthorization(AlarmAuthorization::authorized);
        h.settle();

        QCOMPARE(c.authorization(), AlarmAuthorization::authorized);
        QCOMPARE(c.state().mains.size(), 7u);
    }

    void propertiesAnnounceTheirChanges() {
        ControllerHarness h;
        AlarmController& c = h.create();
        // The spies are attached after create(), so signals sent during construction are not
        // counted.
        QSignalSpy stateChanges(&c, &AlarmController::stateChanged);
        QSignalSpy challengeChanges(&c, &AlarmController::challengeChanged);
        QSignalSpy nowChanges(&c, &AlarmController::nowChanged);

        h.advance(1);
        QVERIFY(c.setTime(0, true, 8, 0));
        c.requestUnlock();

        QVERIFY(stateChanges.count() >= 1);
        QCOMPARE(challengeChanges.count(), 1);
        // Only the one-second advance may announce a new time; setTime() and requestUnlock() must
        // not add to the count.
        QCOMPARE(nowChanges.count(), 1);
        QCOMPARE(c.property("state").value<AlbrisaState>().settings.hour, 8);
        QVERIFY(c.property("challenge").value<std::optional<ChallengeRequest>>().has_value());
    }

    void openChallengeButtonWithoutAWakeChangesNothing() {
        ControllerHarness h;
        AlarmController& c = h.create();
        c.openChallengeAction();
        QVERIFY(!c.challenge());
        // Stopping with no alarm ringing must not schedule a re-ring either.
        h.run(c.stopAction());
        QCOMPARE(h.backend.count("schedule"), 0);
    }
};

// Runs under QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(LifecycleTest)

#include "lifecycle_test.moc"
