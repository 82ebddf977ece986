/*
 * Checks the reconciliation, which brings the alarms held by the backend into line with the
 * settings and the controller's records. Each test first reaches a settled state, then disturbs
 * one side: an edit, a lost or extra alarm, a failing or slow service. It then reconciles, either
 * directly or by advancing the clock past the delay that follows an edit, and compares records and
 * alarms again. Clearing the recorded calls just before that step makes the counts describe it
 * alone. An alarm that is ringing is left in place throughout.
 */
#include "support/controller_harness.h"

#include "platform/secure_random.h"

#include <QTest>

using namespace albrisa;

namespace {

constexpr Weekday monday = 2;
const Timestamp mondaySeven = ControllerHarness::at(2026, 3, 2, 7, 0);

std::vector<Timestamp> expectedRetries(Timestamp occurrence) {
    std::vector<Timestamp> times;
    // Fifteen offsets in minutes, one apart up to 8 and then wider up to an hour. The order
    // counts, because the result is compared as a whole vector.
    for (int minutes : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 20, 30, 45, 60}) {
        times.push_back(occurrence + minutes * 60.0);
    }
    return times;
}

} // namespace

class ReconciliationTest : public QObject {
    Q_OBJECT
private slots:
    void switchingOnSchedulesWeeklyMainsAndFifteenRetriesOnce() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);

        QCOMPARE(c.state().mains.size(), 5u);
        for (Weekday day = 2; day <= 6; ++day) {
            const MainAlarmRecord* record = h.mainFor(day);
            QVERIFY(record);
            const auto* alarm = h.backend.find(record->id);
            QVERIFY(alarm);
            QCOMPARE(alarm->kind, AlarmKind::main);
            QVERIFY((alarm->schedule == AlarmSchedule{WeeklySchedule{day, AlarmTime{7, 0}}}));
            QCOMPARE(record->isOneShot, std::optional<bool>(false));
            // The sound is chosen by the date of the occurrence, so the record and the scheduled
            // alarm must both carry the one for nextFire.
            QCOMPARE(record->sound, h.soundFile(record->nextFire));
            QCOMPARE(alarm->sound, record->sound);
        }
        QCOMPARE(h.mainFor(monday)->nextFire, mondaySeven);
        QVERIFY(h.retryTimes(mondaySeven) == expectedRetries(mondaySeven));
        QCOMPARE(h.backend.held(AlarmKind::retry).size(), 15u);
        for (const auto& retry : h.backend.held(AlarmKind::retry)) {
            // A re-ring uses the sound of the occurrence it repeats.
            QCOMPARE(retry.sound, h.soundFile(mondaySeven));
        }

        h.backend.clearCalls();
        // With nothing changed, a second pass must find everything in place; otherwise each pass
        // would cancel and recreate alarms.
        h.run(c.reconcile());
        QCOMPARE(h.backend.count("schedule"), 0);
        QCOMPARE(h.backend.count("cancel"), 0);
        QCOMPARE(c.state().mains.size(), 5u);
        QCOMPARE(c.state().retries.size(), 15u);
    }

    void withoutPermissionNothingIsScheduledOrSaved() {
        ControllerHarness h;
        h.backend.setAuthorization(AlarmAuthorization::denied);
        AlbrisaState stored;
        stored.settings.isEnabled = true;
        h.seed(stored);
        AlarmController& c = h.create();
        // Counted after the seed and the start, so that any further write comes from the
        // reconciliation.
        const int writes = h.store.writeCount();

        h.run(c.reconcile());

        QCOMPARE(h.backend.count("schedule"), 0);
        QCOMPARE(h.backend.count("cancel"), 0);
        QCOMPARE(h.store.writeCount(), writes);
        QCOMPARE(c.authorization(), AlarmAuthorization::denied);
    }

    void unreadableAlarmListEndsWithNoticeAndChangesNoRecord() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        // A copy, so that the later comparison is against the state as it was before the failure.
        const AlbrisaState before = c.state();
        // A failed listing must not be taken for an empty one, or every record would look lost and
        // be dropped.
        h.backend.setAlarmsFailure(FakeAlarmBackend::otherError("servicio caído"));
        h.backend.clearCalls();

        h.run(c.reconcile());

        QCOMPARE(c.noticeText(), QStringLiteral("No se pudieron leer las alarmas: servicio caído"));
        QVERIFY(c.state() == before);
        QCOMPARE(h.backend.count("schedule"), 0);
    }

    void vanishedMainIsDroppedAndScheduledAgain() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        const Uuid lost = h.mainFor(4)->id;
        // Goes straight to the backend, so the controller still has a record for an alarm that no
        // longer exists.
        h.backend.cancel(lost);
        h.backend.clearCalls();

        h.run(c.reconcile());

        // One call replaces Wednesday's alarm; the other four mains and the re-rings are left
        // alone.
        QCOMPARE(h.backend.count("schedule"), 1);
        QCOMPARE(h.backend.count("cancel"), 0);
        QVERIFY(h.mainFor(4)->id != lost);
        QVERIFY(h.backend.find(h.mainFor(4)->id));
        QCOMPARE(c.state().mains.size(), 5u);
    }

    void changedTimeReplacesTheAlarmButARingingOneStays() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        const Uuid mondayAlarm = h.mainFor(monday)->id;
        const Uuid tuesdayAlarm = h.mainFor(3)->id;

        QVERIFY(c.setTime(0, true, 7, 1));
        // The old Monday alarm starts ringing before the delayed reconciliation runs.
        h.backend.ring(mondayAlarm, h.clock.now());
        h.backend.clearCalls();
        h.advance(1);

        QVERIFY(!h.backend.find(tuesdayAlarm));
        QVERIFY(h.backend.find(mondayAlarm));
        int mondayRecords = 0;
        for (const MainAlarmRecord& record : c.state().mains) {
            if (record.weekday == monday) {
                ++mondayRecords;
            }
        }
        // The ringing alarm keeps its old record for 07:00 while a new one for 07:01 is added
        // beside it.
        QCOMPARE(mondayRecords, 2);
        QCOMPARE(h.mainFor(3)->minute, 1);
        // Twenty calls in all: fifteen re-rings for the new time and five mains.
        QCOMPARE(h.backend.count("schedule") - 15, 5);
    }

    void differentDaySoundWaitsOnlyInTheLastTwoMinutes_data() {
        QTest::addColumn<double>("secondsBefore");
        QTest::addColumn<bool>("replaced");
        // Ninety seconds lie inside the two minutes in which an existing alarm is kept despite its
        // sound; 180 lie outside.
        QTest::newRow("90 s before") << 90.0 << false;
        QTest::newRow("3 min before") << 180.0 << true;
    }

    void differentDaySoundWaitsOnlyInTheLastTwoMinutes() {
        QFETCH(double, secondsBefore);
        QFETCH(bool, replaced);
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        // Find a later Monday whose sound differs from this Monday's.
        Timestamp later = mondaySeven;
        // Moves on at least one week. The loop relies on the sound varying between Mondays, since
        // it would not end otherwise.
        do {
            later = h.calendar().addingDays(later, 7);
        } while (h.soundFile(later) == h.mainFor(monday)->sound);
        const Uuid weekly = h.mainFor(monday)->id;

        h.advanceTo(later - secondsBefore);
        h.run(c.reconcile());

        QCOMPARE(!h.backend.find(weekly), replaced);
        // The record moves on to the new occurrence in both rows, even where the alarm keeps its
        // old sound.
        QCOMPARE(h.mainFor(monday)->nextFire, later);
        QCOMPARE(h.mainFor(monday)->sound == h.soundFile(later), replaced);
    }

    void secondRecordForOneWeekdayIsCancelled() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        // A second weekly Monday alarm, as a torn earlier run could leave.
        AlbrisaState state = c.state();
        const Uuid extra = randomUuid();
        // The duplicate must exist in the backend as well, or it would be dropped as a vanished
        // alarm and the cancelling would go untested.
        h.run(h.backend.schedule(extra, AlarmKind::main, WeeklySchedule{monday, {7, 0}},
                                 h.mainFor(monday)->sound));
        MainAlarmRecord duplicate = *h.mainFor(monday);
        duplicate.id = extra;
        state.mains.push_back(duplicate);
        h.advance(1);
        // Puts the doubled record into the store, where the second controller picks it up when it
        // is created.
        h.seed(state);
        AlarmController& reloaded = h.create();

        h.run(reloaded.reconcile());

        QVERIFY(!h.backend.find(extra));
        QCOMPARE(reloaded.state().mains.size(), 5u);
    }

    void unknownAlarmsAreCancelledUnlessRinging() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        const Uuid quiet = randomUuid();
        const Uuid ringing = randomUuid();
        // Neither of these two alarms has a record in the controller, so ringing is the one thing
        // that tells them apart.
        h.run(h.backend.schedule(quiet, AlarmKind::main, FixedSchedule{mondaySeven}, {}));
        h.run(h.backend.schedule(ringing, AlarmKind::main, FixedSchedule{mondaySeven}, {}));
        h.backend.ring(ringing, h.clock.now());

        h.run(c.reconcile());

        QVERIFY(!h.backend.find(quiet));
        QVERIFY(h.backend.find(ringing));
    }

    void switchingOffRemovesEveryAlarmThatIsNotRinging() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        // Adds a day override, so that switching off has to remove the mains, the re-rings and
        // this alarm too.
        c.setOverrideEnabled(true);
        h.advance(1);
        QVERIFY(c.state().dayOverrideAlarm);

        QVERIFY(c.setEnabled(false));
        h.advance(1);

        QVERIFY(h.backend.heldAlarms().empty());
        QVERIFY(c.state().mains.empty());
        QVERIFY(c.state().retries.empty());
        QVERIFY(!c.state().dayOverrideAlarm);
    }

    void aBurstOfEditsGivesOneReconciliation() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        h.backend.clearCalls();

        QVERIFY(c.setTime(0, true, 7, 1));
        h.advance(0.2);
        QVERIFY(c.setTime(0, true, 7, 2));
        h.advance(0.2);
        QVERIFY(c.setTime(0, true, 7, 3));
        // The last edit is 0.7 s old here and the first 1.1 s. Still nothing has run, so each edit
        // starts the delay again; another 0.2 s is enough to end it.
        h.advance(0.7);
        QCOMPARE(h.backend.count("refresh"), 0);
        h.advance(0.2);

        QCOMPARE(h.backend.count("refresh"), 1);
        QCOMPARE(h.mainFor(monday)->minute, 3);
    }

    void failedSchedulesReportLimitAndOtherErrorsAndGoOnWithTheNextDay() {
        ControllerHarness h;
        AlarmController& c = h.create();
        c.activate();
        h.settle();
        h.backend.setScheduleFailure([](int call) -> std::optional<BackendError> {
            // Calls are numbered from 0 in weekday order, so 0 is Sunday and 1 is Monday.
            if (call == 0) {
                return FakeAlarmBackend::otherError("sin espacio");
            }
            if (call == 1) {
                return FakeAlarmBackend::limitError();
            }
            return std::nullopt;
        });
        h.run(c.enable());
        h.advance(1);

        // Sunday and Monday failed; the five other days are scheduled.
        QCOMPARE(c.state().mains.size(), 5u);
        QVERIFY(!h.mainFor(1) && !h.mainFor(2));
        // The limit error came second, and its notice is the one left showing.
        QCOMPARE(c.noticeText(),
                 QStringLiteral("El sistema no permite programar más alarmas por ahora."));

        // From here each attempt fails. The pass tries the missing days again and reports that,
        // but the five alarms already held keep their records.
        h.backend.setScheduleFailure([](int) -> std::optional<BackendError> {
            return FakeAlarmBackend::otherError("sin espacio");
        });
        h.run(c.reconcile());
        QCOMPARE(c.noticeText(), QStringLiteral("No se pudo programar la alarma: sin espacio"));
        QCOMPARE(c.state().mains.size(), 5u);
    }

    void editWhileReconciliationWaitsOnTheServiceIsNotLost() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        // Schedule calls now stay unanswered, which holds the reconciliation open in the middle of
        // its work.
        h.backend.setSuspendSchedules(true);
        QVERIFY(c.setTime(0, true, 7, 30));
        h.advance(1);
        // Confirms that a call really is waiting, so the next edit falls inside a running
        // reconciliation.
        QVERIFY(h.backend.suspendedSchedules() > 0);

        // The user edits again while the service has not answered.
        QVERIFY(c.setTime(0, true, 8, 0));
        h.backend.resumeSchedules();
        // Leaves time for the interrupted pass to finish and for the one that the second edit
        // asked for.
        h.advance(2);

        QCOMPARE(c.state().settings.hour, 8);
        QCOMPARE(c.state().settings.minute, 0);
        QCOMPARE(c.state().mains.size(), 5u);
        for (const MainAlarmRecord& record : c.state().mains) {
            // A record still at 07:30 would mean that the first pass had overwritten the later
            // edit.
            QCOMPARE(record.hour, 8);
            QVERIFY(h.backend.find(record.id));
        }
        // Nothing left behind: five mains and the next occurrence's fifteen re-rings.
        QCOMPARE(h.backend.heldAlarms().size(), 20u);
        QCOMPARE(h.retryTimes(ControllerHarness::at(2026, 3, 2, 8, 0)).size(), 15u);
    }
};

QTEST_GUILESS_MAIN(ReconciliationTest)

#include "reconciliation_test.moc"
