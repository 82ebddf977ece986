/*
 * Walks the controller through a single wake, from the ring to the history entry, on a clock the
 * tests move by hand. A ring reported by the backend or a tick near the alarm time puts up a wake
 * challenge; opening it, answering, pressing stop and completing it then change the re-rings
 * booked for that occurrence. Backend calls run as queued work, so a test lets them settle before
 * it counts them. Instants are offsets in seconds from Monday 07:00.
 */
#include "support/controller_harness.h"

#include "platform/secure_random.h"

#include <QTest>

using namespace albrisa;

namespace {

constexpr Weekday monday = 2;
const Timestamp mondaySeven = ControllerHarness::at(2026, 3, 2, 7, 0);

// Gives null both for no challenge and for one with another purpose, so a test can check the two
// at once. The pointer aims into the request passed in and holds only while that object lives
// unchanged.
const ChallengeRequest::Wake* wakeOf(const std::optional<ChallengeRequest>& request) {
    return request ? std::get_if<ChallengeRequest::Wake>(&request->purpose) : nullptr;
}

// Switched on for weekdays at 07:00, with Monday's alarm ringing at 07:00:02.
struct RingingMonday {
    ControllerHarness h;
    // Must stay below h: members are initialised in declaration order, and this initialiser calls
    // into the harness.
    AlarmController& c = h.create();
    Uuid mondayAlarm;

    RingingMonday() {
        h.enableWeekdays(7, 0);
        mondayAlarm = h.mainFor(monday)->id;
        // Moving the clock does not report a ring by itself, so the ring is raised by hand at the
        // same instant. Settling afterwards keeps this setup work out of the calls a test counts
        // later.
        h.advanceTo(mondaySeven + 2);
        h.backend.ring(mondayAlarm, mondaySeven + 2);
        h.settle();
    }
};

} // namespace

class RingingTest : public QObject {
    Q_OBJECT
private slots:
    // The ring takes over a challenge already on screen, under a new id. The wake keeps the
    // planned 07:00:00 as its occurrence, while the ring instant 07:00:01 goes into firstRings. A
    // later tick must leave the id alone, or the user would lose the challenge in progress.
    void ringingAlarmReplacesAnUnlockChallengeAndTicksKeepTheRequest() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        h.advanceTo(mondaySeven - 60);
        c.requestUnlock();
        const Uuid unlockId = c.challenge()->id;

        h.advanceTo(mondaySeven + 1);
        h.backend.ring(h.mainFor(monday)->id, mondaySeven + 1);

        QVERIFY(c.hasAlertingAlarm());
        const auto* wake = wakeOf(c.challenge());
        QVERIFY(wake);
        QCOMPARE(wake->occurrence, mondaySeven);
        QVERIFY(!wake->isTest);
        QVERIFY(c.challenge()->id != unlockId);
        QCOMPARE(c.state().firstRings.size(), 1u);
        QCOMPARE(c.state().firstRings.front().ringAt, mondaySeven + 1);

        const Uuid wakeId = c.challenge()->id;
        h.advance(5);
        c.tick();
        QCOMPARE(c.challenge()->id, wakeId);
    }

    // The limit is 20 seconds before the occurrence: at 06:59:39 a tick shows nothing, at 06:59:40
    // it shows the wake.
    void theWakeIsShownOnTheNextTickEvenWithoutACallback() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        h.advanceTo(mondaySeven - 21);
        c.tick();
        QVERIFY(!c.challenge());
        h.advance(1);
        c.tick();
        QVERIFY(wakeOf(c.challenge()));
    }

    void openingTheChallengeSilencesAndPushesTheReRingBack() {
        RingingMonday m;
        const Timestamp shown = mondaySeven + 10;
        m.h.advanceTo(shown);
        // Drops the calls made during setup, so the counts below cover the opening alone.
        m.h.backend.clearCalls();

        m.c.challengeStarted(*m.c.challenge());
        m.h.settle();

        QCOMPARE(m.h.backend.count("stop"), 1);
        // The first call concerns the ringing alarm, so the silence does not wait for the re-rings
        // to be rebooked.
        QCOMPARE(m.h.backend.calls().front().id, m.mondayAlarm);
        // Re-rings up to 150 s ahead (07:01, 07:02) are replaced by one at +75 s.
        std::vector<Timestamp> times = m.h.retryTimes(mondaySeven);
        // Fifteen re-rings less the two removed plus the new one make 14. They come in stored
        // order, not by time: the new one, at 07:01:25, is last, although the first is at
        // 07:03:00.
        QCOMPARE(times.size(), 14u);
        QCOMPARE(times.back(), shown + 75);
        QCOMPARE(times.front(), mondaySeven + 180);
        QCOMPARE(m.c.lastWatchdog(), shown);
    }

    // Answers share the watchdog instant with the opening. At +45 s the last push, at +10 s, is
    // old enough, so the re-ring moves from +85 s to +120 s; at +49 s only 4 s have passed, so
    // nothing is booked and the instant stays at +45 s.
    void correctAnswersPushBackAtMostOncePerTenSeconds() {
        RingingMonday m;
        m.h.advanceTo(mondaySeven + 10);
        m.c.challengeStarted(*m.c.challenge());
        m.h.settle();

        // 40 s before the pushed-back re-ring (07:01:25): push back again.
        m.h.advanceTo(mondaySeven + 45);
        m.h.backend.clearCalls();
        m.c.answeredCorrectly(*m.c.challenge());
        m.h.settle();
        QCOMPARE(m.h.backend.count("schedule"), 1);
        QCOMPARE(m.h.retryTimes(mondaySeven).back(), mondaySeven + 45 + 75);

        // Four seconds later only silences.
        m.h.advance(4);
        m.h.backend.clearCalls();
        m.c.answeredCorrectly(*m.c.challenge());
        m.h.settle();
        QCOMPARE(m.h.backend.count("schedule"), 0);
        QCOMPARE(m.c.lastWatchdog(), mondaySeven + 45);
    }

    void completingAWakeWritesHistoryAndMovesReRingsToTheNextAlarm() {
        RingingMonday m;
        m.c.challengeStarted(*m.c.challenge());
        m.h.advanceTo(mondaySeven + 100);
        // A copy, so the request passed to complete does not depend on the controller's own
        // challenge.
        const ChallengeRequest request = *m.c.challenge();

        m.c.complete(request, 12, 2);
        m.h.settle();

        const AlbrisaState& s = m.c.state();
        QVERIFY(s.isCompleted(mondaySeven));
        QVERIFY(s.firstRings.empty());
        QCOMPARE(s.history.size(), 1u);
        const WakeRecord& wake = s.history.front();
        QCOMPARE(wake.occurrence, mondaySeven);
        QCOMPARE(wake.completedAt, mondaySeven + 100);
        QCOMPARE(wake.solved, 12);
        QCOMPARE(wake.mistakes, 2);
        QVERIFY(!wake.isTest);
        // The ring instant is kept apart from the occurrence: 07:00:02 against 07:00:00.
        QCOMPARE(wake.ringAt, std::optional<Timestamp>(mondaySeven + 2));
        QCOMPARE(wake.sound,
                 std::optional<std::string>(m.h.sounds.sound(mondaySeven, m.h.calendar())->title));
        QVERIFY(m.h.retryTimes(mondaySeven).empty());
        QVERIFY(std::ranges::none_of(m.h.backend.heldAlarms(),
                                     [](const auto& alarm) { return alarm.isAlerting; }));
        const Timestamp tuesdaySeven = ControllerHarness::at(2026, 3, 3, 7, 0);
        // Both the state and the backend are checked: 15 held re-rings in total, all for Tuesday
        // by the state's count, leave no room for a stray one from Monday.
        QCOMPARE(m.h.retryTimes(tuesdaySeven).size(), 15u);
        QCOMPARE(m.h.backend.held(AlarmKind::retry).size(), 15u);
        // The completed wake does not come back.
        m.c.closeChallenge();
        m.c.tick();
        QVERIFY(!m.c.challenge());
    }

    // The tick alone brings up this wake, so no ring instant is known. Completing it still writes
    // history, with ringAt left empty rather than filled with the occurrence or the tick's time.
    void aWakeWithoutARingInstantHasNoRingTime() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        h.advanceTo(mondaySeven + 30);
        c.tick();
        QVERIFY(wakeOf(c.challenge()));

        c.complete(*c.challenge(), 5, 0);
        h.settle();

        QCOMPARE(c.state().history.size(), 1u);
        QVERIFY(!c.state().history.front().ringAt);
    }

    void stopButtonBringsOneReRingAboutAMinuteLater() {
        RingingMonday m;
        m.h.backend.clearCalls();
        // The pre-scheduled re-ring at 07:10 is 90 s away: enough.
        m.h.advanceTo(mondaySeven + 510);
        m.h.run(m.c.stopAction());
        QCOMPARE(m.h.backend.count("schedule"), 0);

        // 15 s away is too near and the next one (07:12) too far: one re-ring a minute ahead,
        // and a second press adds nothing.
        m.h.advanceTo(mondaySeven + 585);
        m.h.run(m.c.stopAction());
        m.h.run(m.c.stopAction());
        QCOMPARE(m.h.backend.count("schedule"), 1);
        QCOMPARE(m.h.retryTimes(mondaySeven).back(), mondaySeven + 645);
    }

    // The limit itself is already outside: at exactly 7200 s a stop books nothing more.
    void watchdogStopsTwoHoursAfterTheOccurrence() {
        RingingMonday m;
        m.h.advanceTo(mondaySeven + 7200);
        m.h.backend.clearCalls();
        m.h.run(m.c.stopAction());
        QCOMPARE(m.h.backend.count("schedule"), 0);
    }

    void testWakeRecordsTheTitleOfItsOwnSound_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("in the catalogue") << "brisa.caf"
                                          << "Brisa";
        // With no catalogue entry the title comes from the file name less its last extension; the
        // earlier dot stays.
        QTest::newRow("gone from the catalogue") << "viejo.sonido.caf"
                                                 << "viejo.sonido";
    }

    void testWakeRecordsTheTitleOfItsOwnSound() {
        QFETCH(QString, file);
        QFETCH(QString, title);
        ControllerHarness h;
        const Timestamp fire = h.clock.now() + 61;
        AlbrisaState stored;
        // The pending test is stored before the controller is created, so it starts from saved
        // state. It carries its own sound file, and the title must come from that file, not from
        // the sound of the day.
        stored.test = TestRecord{randomUuid(), fire, file.toStdString()};
        h.seed(stored);
        AlarmController& c = h.create();
        h.advanceTo(fire + 5);
        c.tick();
        const auto* wake = wakeOf(c.challenge());
        QVERIFY(wake && wake->isTest);

        c.complete(*c.challenge(), 3, 1);
        h.settle();

        QCOMPARE(c.state().history.front().sound, std::optional<std::string>(title.toStdString()));
        QVERIFY(c.state().history.front().isTest);
        QVERIFY(!c.state().test);
    }
};

QTEST_GUILESS_MAIN(RingingTest)

#include "ringing_test.moc"
