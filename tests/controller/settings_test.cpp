/*
 * Covers who may change the alarm settings and when. Switching on or solving an unlock challenge
 * opens a window of 300 seconds; after it the lock refuses edits, and a wake in progress refuses
 * them even with the lock off. Accepted edits reach the backend a moment later, so tests move the
 * clock before looking at the alarms. Setters without a result are checked through the state they
 * leave.
 */
#include "support/controller_harness.h"

#include <QTest>

using namespace albrisa;

namespace {

const Timestamp mondaySeven = ControllerHarness::at(2026, 3, 2, 7, 0);

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void switchingOnOpensTheUnlockWindowAndReconcilesOnce() {
        ControllerHarness h;
        AlarmController& c = h.create();
        c.activate();
        h.settle();
        // Activation has backend work of its own, which must not count towards the refresh
        // expected from switching on.
        h.backend.clearCalls();
        const Timestamp edit = h.clock.now();

        h.run(c.enable());

        QVERIFY(c.state().settings.isEnabled);
        QCOMPARE(c.state().armedSince, edit);
        QCOMPARE(c.state().settingsUnlockedUntil, std::optional<Timestamp>(edit + 300));
        // The refresh is delayed after the edit: none at 0.7 s, one by 0.9 s.
        h.advance(0.7);
        QCOMPARE(h.backend.count("refresh"), 0);
        h.advance(0.2);
        QCOMPARE(h.backend.count("refresh"), 1);

        // Switching on again changes nothing and keeps the window.
        h.advance(60);
        h.run(c.enable());
        QCOMPARE(c.state().settingsUnlockedUntil, std::optional<Timestamp>(edit + 300));
        QCOMPARE(c.state().armedSince, edit);
    }

    // The end is exclusive: a millisecond before it editing is still open, at the instant itself
    // it is locked. The refusal does not depend on direction, as even a harder and longer
    // challenge is turned down.
    void theLockBitesAtTheEndOfTheWindow() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        const Timestamp end = *c.state().settingsUnlockedUntil;

        h.advanceTo(end - 0.001);
        c.tick();
        QVERIFY(!c.isLocked());
        h.advanceTo(end);
        c.tick();
        QVERIFY(c.isLocked());

        c.setDifficulty(ChallengeDifficulty::threeDigits);
        c.setChallengeDuration(ChallengeDuration::tenMinutes);
        QCOMPARE(c.state().settings.difficulty, ChallengeDifficulty::twoDigits);
        QCOMPARE(c.state().settings.challengeDuration, ChallengeDuration::oneMinute);
    }

    // The new window counts from completion, not from the request. With the request 400 s after
    // switching on and 70 s of solving, it ends at 770 s.
    void anUnlockChallengeOpensFiveMinutes() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(9, 0);
        h.advance(400);
        c.tick();
        QVERIFY(c.isLocked());

        c.requestUnlock();
        QVERIFY(std::holds_alternative<ChallengeRequest::UnlockSettings>(c.challenge()->purpose));
        QCOMPARE(c.challenge()->duration, ChallengeDuration::oneMinute);
        h.advance(70);
        c.complete(*c.challenge(), 10, 0);

        QVERIFY(!c.isLocked());
        QCOMPARE(c.state().settingsUnlockedUntil, std::optional<Timestamp>(h.clock.now() + 300));
        c.setDifficulty(ChallengeDifficulty::oneDigit);
        QCOMPARE(c.state().settings.difficulty, ChallengeDifficulty::oneDigit);
    }

    // Turning the lock off and on inside the window does not extend it. Once it has run out,
    // turning the lock on starts a new one: 600 s past the old end plus 300 gives firstEnd + 900.
    void switchingTheLockOnKeepsAnOpenWindowOrOpensANewOne() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(9, 0);
        const Timestamp firstEnd = *c.state().settingsUnlockedUntil;

        c.setLocksSettings(false);
        c.setLocksSettings(true);
        QCOMPARE(c.state().settingsUnlockedUntil, std::optional<Timestamp>(firstEnd));

        c.setLocksSettings(false);
        h.advanceTo(firstEnd + 600);
        c.setLocksSettings(true);
        QCOMPARE(c.state().settingsUnlockedUntil, std::optional<Timestamp>(firstEnd + 900));
    }

    // Two kinds of refusal: values equal to the current ones, and values out of range, such as
    // hour 24, weekdays 0 and 8, or no weekday at all. armedSince must stay put although 10 s have
    // passed, since a refused edit does not arm the alarms anew.
    void editsThatChangeNothingAreRefused() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        const Timestamp armed = c.state().armedSince;
        h.advance(10);

        QVERIFY(!c.setTime(0, true, 7, 0));
        QVERIFY(!c.setWeekdays({}));
        QCOMPARE(c.state().settings.weekdays, (std::set<Weekday>{2, 3, 4, 5, 6}));
        QCOMPARE(c.state().armedSince, armed);
        QVERIFY(!c.setTime(0, true, 24, 0));
        QVERIFY(!c.setWeekdays({0, 8}));
    }

    void perDayTimesFallBackToTheCommonTime() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        // Tuesday's own time is accepted while the common time still applies, and takes effect
        // once that is switched off. Wednesday has none and keeps 07:00.
        QVERIFY(c.setTime(3, false, 6, 15));
        QVERIFY(c.setSameTimeEveryDay(false));
        // Gives the delayed update time to rebuild the alarms that are read below.
        h.advance(1);

        QCOMPARE(h.mainFor(3)->hour, 6);
        QCOMPARE(h.mainFor(3)->minute, 15);
        QCOMPARE(h.mainFor(4)->hour, 7);
    }

    void noEditDuringAWakeEvenWithTheLockOff() {
        ControllerHarness h;
        AlarmController& c = h.create();
        h.enableWeekdays(7, 0);
        // Turned off so that the lock cannot be what refuses the edits; the wake is the remaining
        // reason. No ring is reported here, so reaching the alarm time is enough.
        c.setLocksSettings(false);
        h.advanceTo(mondaySeven + 5);
        const AlarmSettings before = c.state().settings;

        QVERIFY(!c.setTime(0, true, 8, 0));
        QVERIFY(!c.setEnabled(false));
        c.setDifficulty(ChallengeDifficulty::oneDigit);
        c.setOverrideEnabled(true);
        QVERIFY(c.state().settings == before);
        QVERIFY(c.isBusy());
    }

    // The notice has to name the settings page that fits the backend: alarms when it has an alarm
    // service, notifications otherwise.
    void withoutPermissionSwitchingOnExplainsWhereToGrantIt_data() {
        QTest::addColumn<bool>("alarmService");
        QTest::addColumn<QString>("notice");
        QTest::newRow("alarm service")
            << true << "Sin permiso para crear alarmas. Actívalo en Ajustes > Albrisa > Alarmas.";
        QTest::newRow("notifications")
            << false
            << "Sin permiso para crear alarmas. Actívalo en Ajustes > Albrisa > Notificaciones.";
    }

    void withoutPermissionSwitchingOnExplainsWhereToGrantIt() {
        QFETCH(bool, alarmService);
        QFETCH(QString, notice);
        ControllerHarness h;
        h.backend.setAlarmService(alarmService);
        h.backend.setAuthorization(AlarmAuthorization::denied);
        AlarmController& c = h.create();

        h.run(c.enable());

        QCOMPARE(c.noticeText(), notice);
        QVERIFY(!c.state().settings.isEnabled);
        // A denied permission is not requested again; the user is sent to the settings instead,
        // and the alarm stays off.
        QCOMPARE(h.backend.count("requestAuthorization"), 0);
    }

    // Here the answer is still open, so the request is made once and its outcome becomes the
    // controller's authorization.
    void anUndeterminedPermissionIsAskedFor() {
        ControllerHarness h;
        h.backend.setAuthorization(AlarmAuthorization::notDetermined);
        AlarmController& c = h.create();
        QVERIFY(h.run(c.ensureAuthorization()));
        QCOMPARE(h.backend.count("requestAuthorization"), 1);
        QCOMPARE(c.authorization(), AlarmAuthorization::authorized);
    }
};

QTEST_GUILESS_MAIN(SettingsTest)

#include "settings_test.moc"
