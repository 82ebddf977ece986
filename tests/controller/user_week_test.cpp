#include "support/controller_harness.h"

#include <QTest>

using namespace albrisa;

namespace {

Timestamp at(int day, int hour, int minute, double second = 0) {
    return ControllerHarness::at(2026, 3, day, hour, minute, second);
}

} // namespace

// A person's week: Monday to Friday at 07:00 with the lock on. Monday is woken normally,
// Tuesday is dismissed in advance, Wednesday's alarm is stopped from outside and comes back,
// Thursday is moved to 06:30 and a test alarm runs in the evening, Friday is woken normally.
class UserWeekTest : public QObject {
    Q_OBJECT

    ControllerHarness* h = nullptr;
    AlarmController* c = nullptr;

    // The alarm rings, the user opens the app after `openAfter` seconds and completes the
    // challenge `solveAfter` seconds later.
    void wake(const Uuid& alarm, Timestamp ringAt, double openAfter, double solveAfter) {
        h->advanceTo(ringAt);
        h->backend.ring(alarm, ringAt);
        h->settle();
        QVERIFY(c->challenge());
        QVERIFY(std::holds_alternative<ChallengeRequest::Wake>(c->challenge()->purpose));
        h->advance(openAfter);
        c->activate();
        h->settle();
        c->challengeStarted(*c->challenge());
        h->settle();
        for (double t = 10; t < solveAfter; t += 10) {
            h->advance(10);
            c->tick();
            c->answeredCorrectly(*c->challenge());
            h->settle();
        }
        h->advanceTo(ringAt + openAfter + solveAfter);
        c->complete(*c->challenge(), int(solveAfter / 6), 1);
        h->settle();
        c->closeChallenge();
        QVERIFY(!c->hasAlertingAlarm());
    }

    const RetryRecord* firstRetryOf(Timestamp occurrence) const {
        for (const RetryRecord& retry : c->state().retries) {
            if (isSameOccurrence(retry.occurrence, occurrence)) {
                return &retry;
            }
        }
        return nullptr;
    }

private slots:
    void aWeekOfARealUser() {
        ControllerHarness harness;
        h = &harness;
        c = &harness.create();
        h->enableWeekdays(7, 0);
        QVERIFY(c->state().settings.locksSettings);

        // Monday: rings, opened after 30 s, solved in 90 s.
        wake(h->mainFor(2)->id, at(2, 7, 0, 1), 30, 90);

        // Tuesday 05:00: dismissed in advance.
        h->advanceTo(at(3, 5, 0));
        c->activate();
        h->settle();
        c->requestDismissInAdvance();
        QVERIFY(c->challenge());
        h->advance(70);
        c->complete(*c->challenge(), 10, 0);
        h->settle();
        c->closeChallenge();
        h->advanceTo(at(3, 7, 30));
        c->tick();
        QVERIFY(!c->challenge());

        // Wednesday: stopped from outside; the first re-ring brings it back a minute later.
        const Uuid wednesday = h->mainFor(4)->id;
        h->advanceTo(at(4, 7, 0, 1));
        h->backend.ring(wednesday, at(4, 7, 0, 1));
        h->settle();
        h->advance(5);
        h->backend.stop(wednesday);
        h->run(c->stopAction());
        const RetryRecord* reRing = firstRetryOf(at(4, 7, 0));
        QVERIFY(reRing);
        QCOMPARE(reRing->fireDate, at(4, 7, 1));
        const Uuid reRingId = reRing->id;
        wake(reRingId, at(4, 7, 1), 15, 180);

        // Wednesday evening: the lock is on, so the user unlocks and moves Thursday to 06:30.
        h->advanceTo(at(4, 21, 0));
        c->activate();
        h->settle();
        c->tick();
        QVERIFY(c->isLocked());
        c->setOverrideEnabled(true);
        QVERIFY(!c->state().settings.dayOverride);
        c->requestUnlock();
        h->advance(65);
        c->complete(*c->challenge(), 9, 0);
        c->closeChallenge();
        c->setOverrideEnabled(true);
        c->setOverrideTime(6, 30);
        QCOMPARE(c->state().settings.dayOverride, std::optional<Timestamp>(at(5, 6, 30)));
        h->advance(1);
        QVERIFY(c->state().dayOverrideAlarm);

        // Thursday: the override rings at 06:30, solved in 60 s.
        wake(c->state().dayOverrideAlarm->id, at(5, 6, 30), 20, 60);

        // Thursday evening: a test alarm.
        h->advanceTo(at(5, 20, 0, 0.5));
        c->activate();
        h->settle();
        c->requestTest();
        h->settle();
        QVERIFY(c->state().test);
        const TestRecord test = *c->state().test;
        QCOMPARE(test.occurrence, at(5, 20, 1, 1));
        wake(test.id, test.occurrence, 10, 30);
        QVERIFY(!c->state().test);

        // Friday: rings, solved in 120 s.
        wake(h->mainFor(6)->id, at(6, 7, 0), 45, 120);

        // Saturday noon: the app is opened once more.
        h->advanceTo(at(7, 12, 0));
        c->activate();
        h->settle();

        const AlbrisaState& s = c->state();
        QCOMPARE(s.history.size(), 5u);
        const std::vector<Timestamp> woken{at(6, 7, 0), at(5, 20, 1, 1), at(5, 6, 30), at(4, 7, 0),
                                           at(2, 7, 0)};
        for (std::size_t i = 0; i < woken.size(); ++i) {
            QCOMPARE(s.history[i].occurrence, woken[i]);
        }
        QVERIFY(s.history[1].isTest);
        QCOMPARE(s.history[0].ringAt, std::optional<Timestamp>(at(6, 7, 0)));
        QCOMPARE(s.history[0].completedAt, at(6, 7, 2, 45));
        QCOMPARE(s.history[3].ringAt, std::optional<Timestamp>(at(4, 7, 0, 1)));
        QCOMPARE(s.history[4].completedAt, at(2, 7, 2, 1));

        const std::vector<Timestamp> completed{at(2, 7, 0),  at(3, 7, 0),     at(4, 7, 0),
                                               at(5, 6, 30), at(5, 20, 1, 1), at(6, 7, 0)};
        QCOMPARE(s.completedOccurrences, completed);
        QVERIFY(s.firstRings.empty());

        // Next week: five weekly alarms, the next Monday's fifteen re-rings, nothing else.
        QCOMPARE(s.mains.size(), 5u);
        for (const MainAlarmRecord& record : s.mains) {
            QCOMPARE(record.isOneShot, std::optional<bool>(false));
            QCOMPARE(record.hour, 7);
            QCOMPARE(record.minute, 0);
            QCOMPARE(h->calendar().components(record.nextFire).day, 7 + record.weekday);
            const auto* alarm = h->backend.find(record.id);
            QVERIFY(alarm);
            QVERIFY((alarm->schedule ==
                     AlarmSchedule{WeeklySchedule{record.weekday, AlarmTime{7, 0}}}));
        }
        QVERIFY(!s.dayOverrideAlarm);
        QVERIFY(!s.test);
        QCOMPARE(s.retries.size(), 15u);
        QCOMPARE(h->retryTimes(at(9, 7, 0)).size(), 15u);
        QCOMPARE(h->backend.heldAlarms().size(), 20u);
        QVERIFY(h->backend.held(AlarmKind::test).empty());
    }
};

QTEST_GUILESS_MAIN(UserWeekTest)

#include "user_week_test.moc"
