// The notification backend over an in-memory notification centre and a virtual clock in Madrid:
// the alerting windows it derives, what it reads back from the centre, the permission and its
// stored flag, the requests it builds and the user's responses.
#include "fake_notification_center.h"

#include "backends/notification_alarm_backend.h"
#include "controller/alarm_controller.h" // the metatypes of Timestamp and AlarmAuthorization
#include "platform/cancellation.h"
#include "platform/memory_key_value_store.h"
#include "platform/virtual_clock.h"

#include <QTest>

#include <memory>

using namespace albrisa;
using namespace albrisa::notifications;

namespace {

// The calendar is a local static, built once on the first call. That call comes before main(),
// while mondaySeven below is being initialised, and the same object then serves the clocks of all
// fixtures.
const Calendar& madrid() {
    static const Calendar calendar = Calendar::fixed("Europe/Madrid", "es_ES");
    return calendar;
}

// Local wall time in Madrid.
Timestamp at(int year, int month, int day, int hour, int minute, double second = 0) {
    // The result of makeInstant is dereferenced without a check, so pass a wall time that the
    // calendar can turn into an instant.
    return *madrid().makeInstant(year, month, day, hour, minute, second);
}

// Puts n, in decimal and padded with zeros to 12 digits, into the last group of a fixed UUID:
// alarmId(1) ends in 000000000001. Equal numbers give equal ids, so a test can name an alarm again
// without keeping the id. n must not be negative, or the text would no longer parse.
Uuid alarmId(int n) {
    return *Uuid::parse(QStringLiteral("00000000-0000-4000-8000-%1")
                            .arg(n, 12, 10, QLatin1Char('0'))
                            .toStdString());
}

// The centre knows an alarm by this text and the backend by its Uuid; tests use it to reach the
// same alarm on both sides.
QString idText(const Uuid& id) {
    return QString::fromStdString(id.toString());
}

// Monday 2 March 2026 at 07:00 in Madrid, and the weekly alarm for it.
const Timestamp mondaySeven = at(2026, 3, 2, 7, 0);
// Weekdays count from Sunday as 1, so Monday is 2 and the Tuesday used further down is 3.
const WeeklySchedule mondayAtSeven{.weekday = 2, .time = AlarmTime{.hour = 7, .minute = 0}};

// Leaves the year, month, day and second at their defaults. Tests compare whole triggers, so a
// field that the backend fills in beyond these four makes the comparison fail.
CalendarTrigger weeklyTrigger(int weekday, int hour, int minute) {
    CalendarTrigger trigger;
    trigger.weekday = weekday;
    trigger.hour = hour;
    trigger.minute = minute;
    trigger.repeats = true;
    return trigger;
}

// How alarms() lists an alarm.
enum Listing { notListed = -1, waiting = 0, alerting = 1 };

// A backend over the fake centre; time starts on Monday at 06:00.
struct Fixture {
    // The order of the members matters: the centre keeps a reference to the clock, and the backend
    // is built from the centre, the store and the clock. Members are destroyed in reverse, so the
    // backend goes before all three.
    VirtualClock clock{at(2026, 3, 2, 6, 0), madrid()};
    MemoryKeyValueStore store;
    FakeNotificationCenter center{clock};
    std::unique_ptr<NotificationAlarmBackend> backend;
    std::vector<std::vector<SystemAlarm>> reportedAlarms;
    std::vector<AlarmAuthorization> reportedAuthorizations;
    int watchdogRuns = 0;
    int watchdogsDone = 0;
    int challengesOpened = 0;

    explicit Fixture(
        NotificationAuthorizationStatus status = NotificationAuthorizationStatus::authorized) {
        // Set before the backend exists, so its first read already finds this status.
        center.status = status;
    }

    // Builds the backend, observed and with its hooks, without running its first read.
    NotificationAlarmBackend& build() {
        // The alerting window is left at the constructor's default, which the tests below pin down
        // as 30 seconds.
        backend = std::make_unique<NotificationAlarmBackend>(center, store, clock);
        // The observers are attached before the event loop gets a turn, so whatever the first read
        // reports lands in the vectors too.
        backend->observe(
            [this](const std::vector<SystemAlarm>& alarms) { reportedAlarms.push_back(alarms); });
        backend->observeAuthorization(
            [this](AlarmAuthorization a) { reportedAuthorizations.push_back(a); });
        // The first hook returns a task that respond() awaits after a dismissal; the second is a
        // plain call made for a tap or the challenge button.
        backend->setResponder([this] { return watchdog(); }, [this] { ++challengesOpened; });
        return *backend;
    }
    // Builds the backend and lets its first read run.
    NotificationAlarmBackend& make() {
        build();
        VirtualClock::settle();
        return *backend;
    }

    // The controller's watchdog stand-in: done one second later.
    QCoro::Task<> watchdog() {
        // Counted before the sleep, while watchdogsDone is counted after it. The pair lets a test
        // tell a watchdog that was merely started from one that was awaited to its end. Nobody
        // else holds the Cancellation, so the sleep lasts its full virtual second.
        ++watchdogRuns;
        co_await clock.sleep(1, std::make_shared<Cancellation>());
        ++watchdogsDone;
    }

    // Spins the event loop until the task finishes, but does not move the virtual clock. A task
    // that sleeps on that clock needs f.clock.advance() first, or the wait would not end.
    template <typename T> T run(QCoro::Task<T> task) { return QCoro::waitFor(std::move(task)); }
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    // Schedules a main alarm with no sound of its own and reduces the outcome to success or
    // failure. Tests that need another kind, a sound or the error itself call the backend
    // directly.
    bool schedule(const Uuid& id, AlarmSchedule schedule) {
        return run(backend->schedule(id, AlarmKind::main, schedule, std::nullopt)).has_value();
    }
    // The clock moves by a duration, so the distance from the present is worked out first: from
    // the start at 06:00 to mondaySeven it is 3600 seconds.
    void advanceTo(Timestamp instant) { clock.advance(instant - clock.now()); }

    // Asks the backend afresh, so the answer holds for the clock's present instant; move the clock
    // first, then call. An alarm missing from the list gives notListed, which is how a fixed alarm
    // looks once its window is over.
    int listing(const Uuid& id) const {
        const auto alarms = backend->alarms();
        for (const SystemAlarm& alarm : *alarms) {
            if (alarm.id == id) {
                return alarm.isAlerting ? alerting : waiting;
            }
        }
        return notListed;
    }
    // A failed read and a key that was never written both give nullopt, so a comparison with
    // "false" also proves that the backend wrote the flag.
    std::optional<std::string> flag() {
        const auto stored = store.read(notificationAuthorizationKey);
        return stored ? *stored : std::nullopt;
    }
};

} // namespace

// Qt Test runs a slot ending in _data first and then calls its partner once per row. Each test
// call builds its own Fixture, so no alarm, stored flag or clock position carries over between
// rows or tests.
class NotificationAlarmBackendTest : public QObject {
    Q_OBJECT
private slots:
    void aFixedAlarmAlertsForThirtySecondsAfterItsInstant_data();
    void aFixedAlarmAlertsForThirtySecondsAfterItsInstant();
    void aWeeklyAlarmAlertsForThirtySecondsAfterEachOccurrence_data();
    void aWeeklyAlarmAlertsForThirtySecondsAfterEachOccurrence();
    void aDismissalEndsTheAlertingAndAwaitsTheWatchdog_data();
    void aDismissalEndsTheAlertingAndAwaitsTheWatchdog();
    void otherResponses_data();
    void otherResponses();
    void stopEndsTheAlertingAtOnceUntilTheNextOccurrence();
    void cancelRemovesTheRequestAndItsNotification();
    void refreshKeepsRecentDeliveriesAndClearsOldOnes();
    void refreshReadsPendingRequestsBack_data();
    void refreshReadsPendingRequestsBack();
    void theStoredFlagAuthorizesBeforeTheFirstRead();
    void mapsTheCentresPermission_data();
    void mapsTheCentresPermission();
    void requestingPermissionRereadsTheCentre_data();
    void requestingPermissionRereadsTheCentre();
    void registersTheAlarmCategory();
    void schedulingBuildsTheRequest_data();
    void schedulingBuildsTheRequest();
    void aFailedAddIsPassedThroughAndChangesNothing();
};

// The window includes its start and excludes its end: 0 and 29.5 seconds are inside, 30 is
// outside. A fixed alarm has no further occurrence, so it then leaves the list instead of going
// back to waiting.
void NotificationAlarmBackendTest::aFixedAlarmAlertsForThirtySecondsAfterItsInstant_data() {
    QTest::addColumn<double>("offset"); // seconds after the instant
    // Held as int, the type listing() returns, so that QCOMPARE gets two values of one type.
    QTest::addColumn<int>("expected");
    QTest::newRow("a minute before") << -60.0 << int(waiting);
    QTest::newRow("at the instant") << 0.0 << int(alerting);
    QTest::newRow("10 s past") << 10.0 << int(alerting);
    QTest::newRow("29.5 s past") << 29.5 << int(alerting);
    QTest::newRow("30 s past") << 30.0 << int(notListed);
    QTest::newRow("an hour past") << 3600.0 << int(notListed);
}

// Nothing is delivered or dismissed: the window follows from the instant alone.
void NotificationAlarmBackendTest::aFixedAlarmAlertsForThirtySecondsAfterItsInstant() {
    QFETCH(double, offset);
    QFETCH(int, expected);
    Fixture f;
    f.make();
    QVERIFY(f.schedule(alarmId(1), FixedSchedule{mondaySeven}));
    f.advanceTo(mondaySeven + offset);
    QCOMPARE(f.listing(alarmId(1)), expected);
}

// Unlike a fixed alarm, a weekly one goes back to waiting when its window closes. The Tuesday row
// has the right time on the wrong day; the row for 9 March, seven days on, shows that the window
// is reckoned from the latest occurrence and not just from the first.
void NotificationAlarmBackendTest::aWeeklyAlarmAlertsForThirtySecondsAfterEachOccurrence_data() {
    QTest::addColumn<Timestamp>("now");
    QTest::addColumn<int>("expected");
    QTest::newRow("06:59:59") << at(2026, 3, 2, 6, 59, 59) << int(waiting);
    QTest::newRow("07:00:00") << mondaySeven << int(alerting);
    QTest::newRow("07:00:29") << at(2026, 3, 2, 7, 0, 29) << int(alerting);
    QTest::newRow("07:00:30") << at(2026, 3, 2, 7, 0, 30) << int(waiting);
    QTest::newRow("Tuesday 07:00:10") << at(2026, 3, 3, 7, 0, 10) << int(waiting);
    QTest::newRow("next Monday 07:00:10") << at(2026, 3, 9, 7, 0, 10) << int(alerting);
}

void NotificationAlarmBackendTest::aWeeklyAlarmAlertsForThirtySecondsAfterEachOccurrence() {
    QFETCH(Timestamp, now);
    QFETCH(int, expected);
    Fixture f;
    f.make();
    QVERIFY(f.schedule(alarmId(1), mondayAtSeven));
    // One jump, with no stop at the occurrences passed on the way: the row for 9 March skips the
    // whole ring of 2 March and must still come out right.
    f.advanceTo(now);
    QCOMPARE(f.listing(alarmId(1)), expected);
}

void NotificationAlarmBackendTest::aDismissalEndsTheAlertingAndAwaitsTheWatchdog_data() {
    QTest::addColumn<bool>("weekly");
    QTest::addColumn<int>("expected");
    QTest::newRow("weekly stays listed") << true << int(waiting);
    QTest::newRow("fixed is gone") << false << int(notListed);
}

// Delivered at its instant, swiped away 5 seconds later.
void NotificationAlarmBackendTest::aDismissalEndsTheAlertingAndAwaitsTheWatchdog() {
    QFETCH(bool, weekly);
    QFETCH(int, expected);
    Fixture f;
    f.make();
    const Uuid id = alarmId(1);
    // Both branches are wrapped in AlarmSchedule because the conditional operator needs a common
    // type for the two schedules.
    QVERIFY(f.schedule(id, weekly ? AlarmSchedule{mondayAtSeven}
                                  : AlarmSchedule{FixedSchedule{mondaySeven}}));
    f.advanceTo(mondaySeven);
    f.center.deliver(idText(id));
    // Exactly one report: the delivery makes it, while the first read, the scheduling and the
    // passing of time have made none.
    QCOMPARE(f.reportedAlarms.size(), std::size_t(1));
    QCOMPARE(f.reportedAlarms.front(), (std::vector<SystemAlarm>{{id, true}}));
    QCOMPARE(f.backend->lastRings(), (std::map<Uuid, Timestamp>{{id, mondaySeven}}));

    // Five seconds is well inside the 30-second window, so the alarm would still be alerting here
    // if the dismissal did not end it.
    f.clock.advance(5);
    // The task is kept, not awaited. It runs at once as far as the watchdog's sleep, so the next
    // lines can check that the alarm is already silent and the watchdog started while the response
    // itself is still open.
    QCoro::Task<> response = f.backend->respond(idText(id), systemDismissAction);
    QCOMPARE(f.listing(id), expected);
    QCOMPARE(f.watchdogRuns, 1);
    QVERIFY(!response.isReady());
    // Ends the watchdog's one-second sleep. It has to come before run(), which would otherwise
    // wait on a clock that stands still.
    f.clock.advance(1);
    f.run(std::move(response));
    QCOMPARE(f.watchdogsDone, 1);
    QCOMPARE(f.challengesOpened, 0);
}

// A dismissal runs the watchdog even when its id belongs to no alarm. A tap and the challenge
// button open the challenge instead and leave the watchdog alone.
void NotificationAlarmBackendTest::otherResponses_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("watchdogs");
    QTest::addColumn<int>("challenges");
    const QString alarm = idText(alarmId(1));
    QTest::newRow("swipe of an id that is no alarm")
        << QStringLiteral("tomorrow") << systemDismissAction << 1 << 0;
    QTest::newRow("tap") << alarm << QStringLiteral("default") << 0 << 1;
    QTest::newRow("challenge button") << alarm << QStringLiteral("albrisa.challenge") << 0 << 1;
}

// None of them silences the ringing alarm.
void NotificationAlarmBackendTest::otherResponses() {
    QFETCH(QString, id);
    QFETCH(QString, action);
    QFETCH(int, watchdogs);
    QFETCH(int, challenges);
    Fixture f;
    f.make();
    QVERIFY(f.schedule(alarmId(1), FixedSchedule{mondaySeven}));
    f.advanceTo(mondaySeven);
    f.center.deliver(idText(alarmId(1)));
    f.clock.advance(5);

    QCoro::Task<> response = f.backend->respond(id, action);
    // Needed for the dismissal row, whose response waits for the watchdog's second; the other two
    // rows run no watchdog.
    f.clock.advance(1);
    f.run(std::move(response));
    QCOMPARE(f.watchdogsDone, watchdogs);
    QCOMPARE(f.challengesOpened, challenges);
    // The clock stands at 07:00:06, 5 + 1 seconds into the window, so the alarm still counts as
    // ringing unless a response has silenced it.
    QCOMPARE(f.listing(alarmId(1)), int(alerting));
}

void NotificationAlarmBackendTest::stopEndsTheAlertingAtOnceUntilTheNextOccurrence() {
    Fixture f;
    f.make();
    const Uuid id = alarmId(1);
    QVERIFY(f.schedule(id, mondayAtSeven));
    f.advanceTo(mondaySeven);
    f.center.deliver(idText(id));
    f.clock.advance(3);

    f.backend->stop(id);
    // Three seconds into the window the alarm is already back to waiting, with no event loop turn
    // between the call and the check.
    QCOMPARE(f.listing(id), int(waiting));
    QCOMPARE(f.center.removedDelivered, QStringList{idText(id)});

    // The same three seconds past the hour, one week later and without a new delivery: stop()
    // silences one occurrence and leaves the weekly schedule in force.
    f.advanceTo(at(2026, 3, 9, 7, 0, 3));
    QCOMPARE(f.listing(id), int(alerting));
}

void NotificationAlarmBackendTest::cancelRemovesTheRequestAndItsNotification() {
    Fixture f;
    f.make();
    const Uuid id = alarmId(1);
    QVERIFY(f.schedule(id, mondayAtSeven));
    // A second alarm at the same instant, never delivered, serves as the control: it must go on
    // alerting after the first one is cancelled.
    QVERIFY(f.schedule(alarmId(2), FixedSchedule{mondaySeven}));
    f.advanceTo(mondaySeven);
    f.center.deliver(idText(id));

    f.backend->cancel(id);
    f.backend->cancel(alarmId(3)); // never seen
    QCOMPARE(f.listing(id), int(notListed));
    QCOMPARE(f.listing(alarmId(2)), int(alerting));
    QVERIFY(!f.backend->pending().contains(id));
    QVERIFY(!f.backend->delivered().contains(id));
    QVERIFY(!f.center.request(idText(id)));
    // These two checks use contains() because the lists may also hold the id of alarm 3, whose
    // cancellation is not pinned down here.
    QVERIFY(f.center.removedDelivered.contains(idText(id)));
    QVERIFY(f.center.removedPending.contains(idText(id)));
}

// 31 s old: a ring to remember but no longer alerting, so its notification goes; a day old:
// forgotten; ids that are no alarm: removed.
void NotificationAlarmBackendTest::refreshKeepsRecentDeliveriesAndClearsOldOnes() {
    Fixture f;
    f.make();
    f.advanceTo(mondaySeven);
    const Timestamp now = f.clock.now();
    // Plants a ring one day old (86400 seconds) in the backend alone; the centre does not list it.
    // The exact comparison of lastRings() below fails if refresh() keeps it.
    f.backend->willPresent(idText(alarmId(3)), now - 86400);
    // With a window of 30 seconds, alarm 1 at 31 is just outside and alarm 2 is inside. Alarm 2
    // appears twice, and its later delivery, 10 seconds ago, must win over the one 20 seconds ago.
    // The last entry is recent, but its id is no UUID.
    f.center.delivered = {
        {idText(alarmId(1)), now - 31},
        {idText(alarmId(2)), now - 10},
        {idText(alarmId(2)), now - 20},
        {QStringLiteral("tomorrow"), now - 5},
    };

    f.run(f.backend->refresh());
    QCOMPARE(f.backend->lastRings(),
             (std::map<Uuid, Timestamp>{{alarmId(1), now - 31}, {alarmId(2), now - 10}}));
    QCOMPARE(f.backend->delivered(), (std::map<Uuid, Timestamp>{{alarmId(2), now - 10}}));
    // Compared as a list, so the ids must be removed in the order in which the centre lists them.
    QCOMPARE(f.center.removedDelivered,
             (QStringList{idText(alarmId(1)), QStringLiteral("tomorrow")}));
    QCOMPARE(f.listing(alarmId(1)), int(notListed));
    // Nothing was scheduled in this test: alarm 2 is listed as alerting on the strength of its
    // delivered notification alone.
    QCOMPARE(f.listing(alarmId(2)), int(alerting));
}

// A request reads back as weekly when it repeats and has a weekday, hour and minute. Otherwise it
// becomes a fixed alarm at its next instant. Without a calendar trigger, a next instant or a UUID
// for an id, it is dropped.
void NotificationAlarmBackendTest::refreshReadsPendingRequestsBack_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("hasTrigger");
    QTest::addColumn<bool>("repeats");
    QTest::addColumn<bool>("hasMinute");
    QTest::addColumn<bool>("hasNext");
    QTest::addColumn<QString>("expected"); // "weekly", "fixed" or "absent"
    const QString alarm = idText(alarmId(1));
    // This trigger still carries a weekday and a time; it is the missing repetition that makes it
    // a fixed alarm.
    QTest::newRow("one-shot") << alarm << true << false << true << true << "fixed";
    QTest::newRow("repeating weekday and time")
        << alarm << true << true << true << true << "weekly";
    QTest::newRow("repeating without a minute")
        << alarm << true << true << false << true << "fixed";
    QTest::newRow("no next instant") << alarm << true << false << true << false << "absent";
    QTest::newRow("no calendar trigger") << alarm << false << false << false << true << "absent";
    QTest::newRow("id that is no UUID")
        << QStringLiteral("tomorrow") << true << true << true << true << "absent";
}

// What was scheduled before is replaced by what the centre lists.
void NotificationAlarmBackendTest::refreshReadsPendingRequestsBack() {
    QFETCH(QString, id);
    QFETCH(bool, hasTrigger);
    QFETCH(bool, repeats);
    QFETCH(bool, hasMinute);
    QFETCH(bool, hasNext);
    QFETCH(QString, expected);
    Fixture f;
    f.make();
    // The backend knows alarm 2 from this call, but the centre's answer below leaves it out, so it
    // must be gone after the refresh in every row.
    QVERIFY(f.schedule(alarmId(2), mondayAtSeven));
    const Timestamp next = at(2026, 3, 3, 7, 0);
    CalendarTrigger trigger = weeklyTrigger(3, 7, 0);
    trigger.repeats = repeats;
    if (!hasMinute) {
        trigger.minute.reset();
    }
    // A non-empty list replaces the fake's own answer, so the request just added for alarm 2 is
    // not reported.
    f.center.listed = {PendingNotification{
        .id = id,
        .trigger = hasTrigger ? std::optional(trigger) : std::nullopt,
        .nextFire = hasNext ? std::optional(next) : std::nullopt,
    }};

    f.run(f.backend->refresh());
    // Stays empty for the "absent" rows, where the refresh must leave no pending alarm at all.
    std::map<Uuid, AlarmSchedule> expectedPending;
    if (expected == QStringLiteral("weekly")) {
        expectedPending[alarmId(1)] =
            WeeklySchedule{.weekday = 3, .time = {.hour = 7, .minute = 0}};
    } else if (expected == QStringLiteral("fixed")) {
        expectedPending[alarmId(1)] = FixedSchedule{next};
    }
    QVERIFY(f.backend->pending() == expectedPending);
}

void NotificationAlarmBackendTest::theStoredFlagAuthorizesBeforeTheFirstRead() {
    Fixture f(NotificationAuthorizationStatus::notDetermined);
    (void)f.store.write(notificationAuthorizationKey, "true");
    // build() rather than make(): the check on the next line has to see the state before the first
    // read, when the stored flag is all the backend has to go by.
    f.build();
    QCOMPARE(f.backend->authorization(), AlarmAuthorization::authorized);

    VirtualClock::settle();
    QCOMPARE(f.backend->authorization(), AlarmAuthorization::notDetermined);
    // The first read overwrites the flag as well as the state in memory, so the next start does
    // not begin from the outdated "true".
    QCOMPARE(f.flag(), std::optional<std::string>("false"));
    QCOMPARE(f.reportedAuthorizations, std::vector{AlarmAuthorization::notDetermined});
}

// Two rows are not one to one: provisional counts as not determined, and ephemeral counts as
// authorized.
void NotificationAlarmBackendTest::mapsTheCentresPermission_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<AlarmAuthorization>("expected");
    using S = NotificationAuthorizationStatus;
    QTest::newRow("not determined") << int(S::notDetermined) << AlarmAuthorization::notDetermined;
    QTest::newRow("denied") << int(S::denied) << AlarmAuthorization::denied;
    QTest::newRow("authorized") << int(S::authorized) << AlarmAuthorization::authorized;
    QTest::newRow("provisional") << int(S::provisional) << AlarmAuthorization::notDetermined;
    QTest::newRow("ephemeral") << int(S::ephemeral) << AlarmAuthorization::authorized;
}

// From a stored "authorized", the centre's answer is taken, stored and reported when it differs.
void NotificationAlarmBackendTest::mapsTheCentresPermission() {
    QFETCH(int, status);
    QFETCH(AlarmAuthorization, expected);
    Fixture f{NotificationAuthorizationStatus(status)};
    (void)f.store.write(notificationAuthorizationKey, "true");
    f.build();
    QCOMPARE(f.run(f.backend->currentAuthorization()), expected);
    QCOMPARE(f.backend->authorization(), expected);
    // The flag records just whether the permission is there, so denied and not determined are both
    // stored as "false". The authorized rows expect no report, since the answer equals the state
    // taken from the flag.
    const bool authorized = expected == AlarmAuthorization::authorized;
    QCOMPARE(f.flag(), std::optional<std::string>(authorized ? "true" : "false"));
    QCOMPARE(f.reportedAuthorizations,
             authorized ? std::vector<AlarmAuthorization>{} : std::vector{expected});
}

void NotificationAlarmBackendTest::requestingPermissionRereadsTheCentre_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<AlarmAuthorization>("expected");
    QTest::newRow("granted") << int(NotificationAuthorizationStatus::authorized)
                             << AlarmAuthorization::authorized;
    QTest::newRow("refused") << int(NotificationAuthorizationStatus::denied)
                             << AlarmAuthorization::denied;
}

void NotificationAlarmBackendTest::requestingPermissionRereadsTheCentre() {
    QFETCH(int, answer);
    QFETCH(AlarmAuthorization, expected);
    Fixture f(NotificationAuthorizationStatus::notDetermined);
    // The status that the centre moves to when asked; until then it stays notDetermined, which is
    // what the first read in make() finds.
    f.center.answer = NotificationAuthorizationStatus(answer);
    f.make();

    QCOMPARE(f.run(f.backend->requestAuthorization()), expected);
    using P = NotificationPermission;
    QCOMPARE(f.center.permissionRequests,
             (std::vector<std::vector<P>>{{P::alert, P::sound, P::badge}}));
    QCOMPARE(f.flag(), std::optional<std::string>(
                           expected == AlarmAuthorization::authorized ? "true" : "false"));
    // One report for the whole test: the first read found notDetermined, which was no change, and
    // the answer to the request was.
    QCOMPARE(f.reportedAuthorizations, std::vector{expected});
}

void NotificationAlarmBackendTest::registersTheAlarmCategory() {
    Fixture f;
    f.make();
    QVERIFY(!f.backend->isAlarmService());
    // The ids tie three places together: the category id is the one the requests carry in
    // schedulingBuildsTheRequest, and the action id is the one respond() gets in otherResponses.
    // Change them together.
    const NotificationCategory expected{
        .id = QStringLiteral("albrisa.alarm"),
        .actions = {{.id = QStringLiteral("albrisa.challenge"),
                     .title = QStringLiteral("Resolver reto"),
                     .icon = QStringLiteral("brain.head.profile"),
                     .foreground = true}},
        .customDismissAction = true,
    };
    QVERIFY(f.center.categories == std::vector{expected});
}

// An empty sound in a row stands for no sound name: it goes in as nullopt and is expected back as
// nullopt in the request.
void NotificationAlarmBackendTest::schedulingBuildsTheRequest_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("weekly");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("title");
    QTest::newRow("main, weekly, with a sound") << int(AlarmKind::main) << true << "alba.caf"
                                                << "¡Despierta! Haz el reto";
    QTest::newRow("re-ring, fixed, default sound") << int(AlarmKind::retry) << false << ""
                                                   << "Sigue sonando: haz el reto";
    QTest::newRow("test, fixed, with a sound") << int(AlarmKind::test) << false << "brisa.caf"
                                               << "Prueba de Albrisa";
}

// A fixed instant is matched in Madrid's wall time (UTC+1 in March), to the second.
void NotificationAlarmBackendTest::schedulingBuildsTheRequest() {
    QFETCH(int, kind);
    QFETCH(bool, weekly);
    QFETCH(QString, sound);
    QFETCH(QString, title);
    Fixture f;
    f.make();
    const AlarmSchedule schedule = weekly
                                       ? AlarmSchedule{mondayAtSeven}
                                       : AlarmSchedule{FixedSchedule{at(2026, 3, 3, 7, 1, 30.5)}};
    const auto result = f.run(
        f.backend->schedule(alarmId(1), AlarmKind(kind), schedule,
                            sound.isEmpty() ? std::nullopt : std::optional(sound.toStdString())));
    QVERIFY(result);

    const NotificationRequest* request = f.center.request(idText(alarmId(1)));
    // A null pointer means that no request is pending under the id; the check ends the test before
    // the pointer is used.
    QVERIFY(request);
    const NotificationContent expectedContent{
        .title = title,
        .body = QStringLiteral("Vuelve a sonar hasta que completes el reto en Albrisa."),
        .sound = sound.isEmpty() ? std::nullopt : std::optional(sound),
        .categoryId = QStringLiteral("albrisa.alarm"),
        .threadId = QStringLiteral("albrisa.alarm"),
        .interruptionLevel = InterruptionLevel::timeSensitive,
        .relevanceScore = 1.0,
    };
    QVERIFY(request->content == expectedContent);
    // Starts from the weekly trigger and, for a fixed alarm, turns it into a dated one: the hour
    // stays 7, the date, minute and second are filled in, and the weekday and repetition go.
    CalendarTrigger expectedTrigger = weeklyTrigger(2, 7, 0);
    if (!weekly) {
        expectedTrigger.year = 2026;
        expectedTrigger.month = 3;
        expectedTrigger.day = 3;
        expectedTrigger.weekday.reset();
        expectedTrigger.minute = 1;
        // The alarm is set for 07:01:30.5, and the trigger holds whole seconds, so the half second
        // is dropped.
        expectedTrigger.second = 30;
        expectedTrigger.repeats = false;
    }
    QVERIFY(request->trigger == expectedTrigger);
    // The backend's own record keeps the schedule as it was given, half second included, and not
    // as the trigger rounds it.
    QVERIFY(f.backend->pending() == (std::map<Uuid, AlarmSchedule>{{alarmId(1), schedule}}));
}

void NotificationAlarmBackendTest::aFailedAddIsPassedThroughAndChangesNothing() {
    Fixture f;
    f.make();
    QVERIFY(f.schedule(alarmId(1), mondayAtSeven));
    const BackendError failure{.localizedDescription = QStringLiteral("No se pudo guardar."),
                               .name = QStringLiteral("org.freedesktop.DBus.Error.Failed")};
    // Set after alarm 1 has been added, because the failure hits the next add, whichever alarm
    // that is for.
    f.center.addFailure = failure;

    const auto result = f.run(f.backend->schedule(alarmId(2), AlarmKind::retry,
                                                  FixedSchedule{mondaySeven}, std::nullopt));
    QVERIFY(!result);
    // The error must arrive with its text and name unchanged, and it must not be taken for the
    // error of reaching a limit.
    QCOMPARE(result.error(), failure);
    QVERIFY(!f.backend->isLimitError(result.error()));
    QVERIFY(f.backend->pending() ==
            (std::map<Uuid, AlarmSchedule>{{alarmId(1), AlarmSchedule{mondayAtSeven}}}));
    // The centre still holds the request of alarm 1 and nothing for alarm 2, in step with the
    // backend's pending().
    QCOMPARE(f.center.added.size(), std::size_t(1));
}

// Gives the tests a QCoreApplication without a GUI, whose event loop settle() and QCoro::waitFor
// rely on.
QTEST_GUILESS_MAIN(NotificationAlarmBackendTest)
#include "notification_alarm_backend_test.moc"
