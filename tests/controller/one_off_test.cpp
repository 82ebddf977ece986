/*
 * Covers alarms tied to a single date: an override for one day, a dismissal in advance, and the
 * test alarm. Each test acts on the controller, lets the reconciliation run, and then compares the
 * controller's records with what the backend really holds. When a weekday is overridden or
 * dismissed, its weekly alarm is held as a one-shot for the following week and becomes weekly
 * again once the skipped date has passed. The re-rings move along with whichever alarm rings next.
 */
#include "support/controller_harness.h"

#include <QTest>

using namespace albrisa;

namespace {

// Weekdays count from 1 for Sunday.
constexpr Weekday monday = 2;
const Timestamp mondaySeven = ControllerHarness::at(2026, 3, 2, 7, 0);
const Timestamp nextMondaySeven = ControllerHarness::at(2026, 3, 9, 7, 0);

} // namespace

class OneOffTest : public QObject {
    Q_OBJECT
private slots:
    void overrideNeedsAPlannedAlarm() {
        ControllerHarness h;
        AlarmController& c = h.create();
        c.activate();
        h.settle();
        // The controller is active but its alarm was never switched on, so there is no next
        // occurrence to take the day and time from.
        c.setOverrideEnabled(true);
        QVERIFY(!c.state().settings.dayOverride);
    }

    void overrideStartsAtTheNextAlarmAndKeepsItsDay() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);

        c.setOverrideEnabled(true);
        QCOMPARE(c.state().settings.dayOverride, std::optional<Timestamp>(mondaySeven));
        // Takes an hour and a minute without a date; the day stays the one chosen when the
        // override was switched on.
        c.setOverrideTime(6, 30);
        const Timestamp sixThirty = ControllerHarness::at(2026, 3, 2, 6, 30);
        QCOMPARE(c.state().settings.dayOverride, std::optional<Timestamp>(sixThirty));
        // Switching on again keeps the chosen time; an earlier time stays on the same day.
        c.setOverrideEnabled(true);
        QCOMPARE(c.state().settings.dayOverride, std::optional<Timestamp>(sixThirty));
        c.setOverrideTime(6, 10);
        QCOMPARE(c.state().settings.dayOverride,
                 std::optional<Timestamp>(ControllerHarness::at(2026, 3, 2, 6, 10)));
        c.setOverrideTime(6, 30);
        // Lets the delayed reconciliation that follows an edit run; until then the backend still
        // holds the old alarms.
        h.advance(1);

        // The override alarm rings at 06:30; Monday's weekly alarm gives way to next week's.
        const auto& override = c.state().dayOverrideAlarm;
        QVERIFY(override);
        QCOMPARE(override->occurrence, sixThirty);
        QVERIFY(
            (h.backend.find(override->id)->schedule == AlarmSchedule{FixedSchedule{sixThirty}}));
        // A weekly schedule cannot leave out one date, so Monday's main becomes a fixed alarm for
        // 9 March, and 2 March is left to the override.
        QCOMPARE(h.mainFor(monday)->isOneShot, std::optional<bool>(true));
        QCOMPARE(h.mainFor(monday)->nextFire, nextMondaySeven);
        QCOMPARE(h.retryTimes(sixThirty).size(), 15u);
        QVERIFY(h.retryTimes(mondaySeven).empty());
    }

    void dismissalIsOfferedFromThreeHoursBefore() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(9, 0);
        const Timestamp nine = ControllerHarness::at(2026, 3, 2, 9, 0);

        // Three hours are 10800 seconds, so this is one second too early.
        h.advanceTo(nine - 10801);
        c.requestDismissInAdvance();
        QVERIFY(!c.challenge());

        h.advanceTo(nine - 7200);
        c.requestDismissInAdvance();
        QVERIFY(c.challenge());
        // get_if gives null when the challenge has another purpose, so the pointer is checked
        // before it is used.
        const auto* dismissal =
            std::get_if<ChallengeRequest::DismissInAdvance>(&c.challenge()->purpose);
        QVERIFY(dismissal);
        QCOMPARE(dismissal->occurrence, nine);
        QCOMPARE(c.challenge()->duration, c.state().settings.challengeDuration);
    }

    void dismissedMondayRingsAgainNextWeekAsAWeeklyAlarm() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        // One hour before ringing, well within the three hours in which a dismissal is offered.
        h.advanceTo(mondaySeven - 3600);
        c.requestDismissInAdvance();
        c.complete(*c.challenge(), 8, 1);
        h.settle();

        QVERIFY(c.state().isCompleted(mondaySeven));
        QCOMPARE(c.nextDismissedOccurrence(), std::optional<Timestamp>(mondaySeven));
        QVERIFY(h.retryTimes(mondaySeven).empty());
        // Copied by value because the later reconciliation replaces this record, and its id is
        // still needed at the end.
        const MainAlarmRecord oneOff = *h.mainFor(monday);
        QCOMPARE(oneOff.isOneShot, std::optional<bool>(true));
        QVERIFY(
            (h.backend.find(oneOff.id)->schedule == AlarmSchedule{FixedSchedule{nextMondaySeven}}));
        // The next alarm is Tuesday's, with its re-rings.
        QCOMPARE(h.retryTimes(ControllerHarness::at(2026, 3, 3, 7, 0)).size(), 15u);

        // After the dismissed Monday, a reconciliation turns it back into a weekly alarm.
        h.advanceTo(mondaySeven + 3600);
        h.run(c.reconcile());
        const MainAlarmRecord* weekly = h.mainFor(monday);
        QCOMPARE(weekly->isOneShot, std::optional<bool>(false));
        QVERIFY((h.backend.find(weekly->id)->schedule ==
                 AlarmSchedule{WeeklySchedule{monday, AlarmTime{7, 0}}}));
        // The one-shot must be gone, or it would ring on 9 March together with the weekly alarm.
        QVERIFY(!h.backend.find(oneOff.id));
    }

    void testAlarmRingsAtTheNextWholeSecondPlusAMinute() {
        ControllerHarness h;
        AlarmController& c = h.create();
        c.activate();
        h.settle();
        // The fraction shows the rounding: 10:00:00.4 goes up to 10:00:01, and a minute later is
        // 10:01:01.
        const Timestamp asked = ControllerHarness::at(2026, 3, 2, 10, 0, 0.4);
        h.advanceTo(asked);

        c.requestTest();
        h.settle();

        const Timestamp fire = ControllerHarness::at(2026, 3, 2, 10, 1, 1);
        QVERIFY(c.state().test);
        QCOMPARE(c.state().test->occurrence, fire);
        QVERIFY(
            (h.backend.find(c.state().test->id)->schedule == AlarmSchedule{FixedSchedule{fire}}));
        // A test has three re-rings, a minute apart, in place of the fifteen of an ordinary alarm.
        QCOMPARE(h.retryTimes(fire), (std::vector<Timestamp>{fire + 60, fire + 120, fire + 180}));
        QCOMPARE(c.noticeText(), QStringLiteral("La prueba sonará en 1 minuto. Bloquea el teléfono "
                                                "para verla como una alarma de verdad."));

        // A second test replaces the first with its re-rings.
        const Uuid first = c.state().test->id;
        // Ten seconds later the new test falls at 10:01:11, so the re-rings of the first can be
        // told apart by their occurrence.
        h.advance(10);
        c.requestTest();
        h.settle();
        QVERIFY(!h.backend.find(first));
        QCOMPARE(h.retryTimes(fire).size(), 0u);
        QCOMPARE(h.backend.held(AlarmKind::test).size(), 1u);
        QCOMPARE(h.backend.held(AlarmKind::retry).size(), 3u);
    }

    void aFailedTestReRingStopsTheBatchButKeepsTheTest() {
        ControllerHarness h;
        AlarmController& c = h.create();
        c.activate();
        h.settle();
        // Calls: the test, then its three re-rings; the second re-ring fails.
        h.backend.setScheduleFailure([](int call) -> std::optional<BackendError> {
            // Calls are numbered from 0: the test is 0, the first re-ring 1 and the second 2.
            if (call == 2) {
                return FakeAlarmBackend::otherError("ocupado");
            }
            return std::nullopt;
        });

        c.requestTest();
        h.settle();

        QVERIFY(c.state().test);
        QCOMPARE(h.retryTimes(c.state().test->occurrence).size(), 1u);
        // The test, one good re-ring and the failed one make three calls; the third re-ring is not
        // attempted.
        QCOMPARE(h.backend.count("schedule"), 3);
        // The usual notice still appears, because the test alarm itself was scheduled.
        QCOMPARE(c.noticeText(), QStringLiteral("La prueba sonará en 1 minuto. Bloquea el teléfono "
                                                "para verla como una alarma de verdad."));
    }

    void anExpiredTestIsCancelledByTheNextReconciliation() {
        ControllerHarness h;
        AlarmController& c = h.create();
        c.activate();
        h.settle();
        c.requestTest();
        h.settle();
        // A copy, since the controller's own record is cleared by the reconciliation.
        const TestRecord test = *c.state().test;

        // Just over ten minutes after the ring time, when the test counts as expired.
        h.advanceTo(test.occurrence + 601);
        h.run(c.reconcile());

        QVERIFY(!c.state().test);
        QVERIFY(!h.backend.find(test.id));
        // Nothing at all may remain, which includes the three re-rings.
        QVERIFY(h.backend.heldAlarms().empty());
    }
};

QTEST_GUILESS_MAIN(OneOffTest)

#include "one_off_test.moc"
