// The service's rules without D-Bus: what a request may hold, when alarms ring, and the store.
#include "alarmd/alarms/alarm_database.h"
#include "alarmd/alarms/alarm_request.h"
#include "alarmd/alarms/alarm_timing.h"
#include "alarmd/service_texts.h"
#include "alarmd/store/authorization_state.h"
#include "support/fixture_path.h"
#include "support/temporary_directory.h"

#include <QStringList>
#include <QtDebug>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

using namespace albrisa;
using namespace albrisa::alarmd;
namespace timing = albrisa::alarmd::alarm_timing;

namespace {

// The zone is fixed so that the daylight saving cases give the same result on every machine.
const Calendar madrid = Calendar::fixed("Europe/Madrid", "es_ES");
const Calendar utc = Calendar::fixed("UTC", "es_ES");

// Dereferenced without a check: only for wall times that exist.
Timestamp local(int year, int month, int day, int hour, int minute) {
    return *madrid.makeInstant(year, month, day, hour, minute);
}
// Used where the Madrid wall time is skipped or comes twice, and the expected instant has to be
// beyond doubt.
Timestamp inUtc(int year, int month, int day, int hour, int minute) {
    return *utc.makeInstant(year, month, day, hour, minute);
}

// Loaded once, at the first call, and shared by the request tests.
const SoundLibrary& sounds() {
    static const SoundLibrary library = SoundLibrary::load(test::sourcePath("resources/sounds"));
    return library;
}

// The same id in both cases: requests may come in lower case, but the alarm made from them carries
// the upper-case form.
constexpr const char* someId = "0f0e0d0c-0b0a-4908-8706-050403020100";
constexpr const char* someIdCanonical = "0F0E0D0C-0B0A-4908-8706-050403020100";

// Waiting for its instant: next equals the scheduled time, and nothing rings yet.
ServiceAlarm fixedAlarm(Timestamp at) {
    return ServiceAlarm{.id = someIdCanonical,
                        .kind = AlarmKind::main,
                        .schedule = FixedSchedule{at},
                        .sound = {},
                        .alertingSince = std::nullopt,
                        .next = at};
}

// Has no next instant; a test that needs one sets it or has it computed by recomputed().
ServiceAlarm weeklyAlarm(Weekday weekday, int hour, int minute) {
    return ServiceAlarm{.id = someIdCanonical,
                        .kind = AlarmKind::main,
                        .schedule = WeeklySchedule{weekday, hour, minute},
                        .sound = {},
                        .alertingSince = std::nullopt,
                        .next = std::nullopt};
}

} // namespace

// A name must match a catalogue entry exactly, letter case included: "SONAR.CAF" is refused.
// Paths, leading dots, slashes at either end and blank names are refused too, and so is a name
// that only differs in its extension. The empty name is the exception: it is accepted and returned
// as it is.
TEST(ServiceRequest, AcceptsOnlyCatalogueSoundsByPlainName) {
    // Without a catalogue the accepted rows would fail for a reason that has nothing to do with
    // the check.
    ASSERT_FALSE(sounds().sounds().empty());
    struct Case {
        const char* name;
        bool accepted;
    };
    for (const Case& c :
         {Case{"", true}, Case{"sonar.caf", true}, Case{"kalimba.caf", true}, Case{"   ", false},
          Case{"\t", false}, Case{"../sonar.caf", false}, Case{"sounds/sonar.caf", false},
          Case{"sonar.caf/", false}, Case{"\\sonar.caf", false}, Case{".sonar.caf", false},
          Case{"..", false}, Case{"Sounds.json", false}, Case{"sonar.wav", false},
          Case{"SONAR.CAF", false}}) {
        SCOPED_TRACE(c.name);
        const auto checked = checkedSoundName(c.name, sounds());
        EXPECT_EQ(checked.has_value(), c.accepted);
        if (checked) {
            EXPECT_EQ(*checked, c.name);
        } else {
            EXPECT_FALSE(checked.error().empty());
        }
    }
    // An overlong name has to be refused like any other unknown one.
    EXPECT_FALSE(checkedSoundName(std::string(300, 'a'), sounds()));
}

// The limit for a late instant is exclusive: 3599 seconds ago is still accepted, 3600 is refused.
// An instant that isn't a usable number gets its own error and not the one for a past instant.
TEST(ServiceRequest, FixedAlarmsNeedAValidIdKindAndAnInstantOfTheLastHourOrLater) {
    const Timestamp now = local(2026, 3, 2, 7, 0);
    struct Case {
        const char* label;
        const char* id;
        const char* kind;
        double at;
        std::string_view error; // empty: accepted
    };
    // NaN compares false with every number, so a plain range check could let it through; it has to
    // be refused on purpose.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The row with the misplaced hyphen has the length of a valid id, 36 characters, so counting
    // them isn't enough. 1e300 is finite and in the future, but still refused as an instant.
    for (const Case& c : {
             Case{"lower-case id", someId, "main", now.seconds + 60, {}},
             Case{"retry", someIdCanonical, "retry", now.seconds + 60, {}},
             Case{"test", someIdCanonical, "test", now.seconds, {}},
             Case{"59 minutes ago", someIdCanonical, "main", now.seconds - 3599, {}},
             Case{"an hour ago", someIdCanonical, "main", now.seconds - 3600,
                  service_texts::instantPassed},
             Case{"short id", "0F0E0D0C-0B0A-4908-8706-0504030201", "main", now.seconds,
                  service_texts::invalidId},
             Case{"misplaced hyphen", "0F0E0D0C0-B0A-4908-8706-050403020100", "main", now.seconds,
                  service_texts::invalidId},
             Case{"not hexadecimal", "0F0E0D0C-0B0A-4908-8706-05040302010G", "main", now.seconds,
                  service_texts::invalidId},
             Case{"unknown kind", someIdCanonical, "alarm", now.seconds,
                  service_texts::invalidKind},
             Case{"NaN", someIdCanonical, "main", nan, service_texts::invalidInstant},
             Case{"infinite", someIdCanonical, "main", inf, service_texts::invalidInstant},
             Case{"beyond any timer", someIdCanonical, "main", 1e300,
                  service_texts::invalidInstant},
         }) {
        SCOPED_TRACE(c.label);
        const auto request = fixedAlarmRequest(c.id, c.kind, c.at, "", now, sounds());
        if (c.error.empty()) {
            ASSERT_TRUE(request.has_value());
            EXPECT_EQ(request->id, someIdCanonical);
            EXPECT_EQ(request->schedule, ServiceSchedule(FixedSchedule{Timestamp{c.at}}));
            // The instant is kept even when it has passed: for the row of 59 minutes ago, next
            // lies before now and the alarm is due at once.
            EXPECT_EQ(request->next, Timestamp{c.at});
        } else {
            ASSERT_FALSE(request.has_value());
            EXPECT_EQ(request.error(), c.error);
        }
    }
}

// Weekdays run from 1 for Sunday to 7 for Saturday, hours from 0 to 23 and minutes from 0 to 59.
// Weekday and time have separate errors, so each refused row breaks just one of them.
TEST(ServiceRequest, WeeklyAlarmsNeedAWeekdayFromSundayToSaturdayAndAWallTime) {
    struct Case {
        int weekday, hour, minute;
        std::string_view error;
    };
    for (const Case& c :
         {Case{1, 0, 0, {}}, Case{7, 23, 59, {}}, Case{0, 7, 0, service_texts::invalidWeekday},
          Case{8, 7, 0, service_texts::invalidWeekday},
          Case{255, 7, 0, service_texts::invalidWeekday},
          Case{2, 24, 0, service_texts::invalidTime}, Case{2, 7, 60, service_texts::invalidTime}}) {
        // The rows have no label, so the trace is built from their numbers.
        SCOPED_TRACE(testing::Message() << c.weekday << " " << c.hour << ":" << c.minute);
        const auto request =
            weeklyAlarmRequest(someId, "main", c.weekday, c.hour, c.minute, "sonar.caf", sounds());
        if (c.error.empty()) {
            ASSERT_TRUE(request.has_value());
            // Wrapped in ServiceSchedule so that the kind of schedule is compared along with its
            // values.
            EXPECT_EQ(request->schedule,
                      ServiceSchedule(WeeklySchedule{c.weekday, c.hour, c.minute}));
            EXPECT_EQ(request->sound, "sonar.caf");
        } else {
            ASSERT_FALSE(request.has_value());
            EXPECT_EQ(request.error(), c.error);
        }
    }
}

// The next instant is searched by wall time and not by adding seven days of 24 hours. 2026-03-02
// is a Monday, weekday 2: from 07:00 itself the result is 07:00 a week later. On 29 March 02:30
// doesn't exist, and the alarm rings at 01:00 UTC, which is 03:00 summer time. A week later it is
// back at 02:30, now 00:30 UTC.
TEST(ServiceTiming, WeeklyInstantsFollowTheZoneThroughDaylightSavingChanges) {
    struct Case {
        const char* label;
        Timestamp after;
        WeeklySchedule schedule;
        Timestamp expected;
    };
    for (const Case& c : {
             Case{
                 "later the same day", local(2026, 3, 2, 6, 0), {2, 7, 0}, local(2026, 3, 2, 7, 0)},
             Case{"strictly after", local(2026, 3, 2, 7, 0), {2, 7, 0}, local(2026, 3, 9, 7, 0)},
             Case{"Saturday", local(2026, 3, 2, 7, 0), {7, 9, 15}, local(2026, 3, 7, 9, 15)},
             Case{"skipped wall time rings after the gap",
                  local(2026, 3, 28, 12, 0),
                  {1, 2, 30},
                  inUtc(2026, 3, 29, 1, 0)},
             Case{"repeated wall time rings at its first instance",
                  local(2026, 10, 24, 12, 0),
                  {1, 2, 30},
                  inUtc(2026, 10, 25, 0, 30)},
             Case{"the week after a change keeps the wall time",
                  local(2026, 3, 29, 12, 0),
                  {1, 2, 30},
                  inUtc(2026, 4, 5, 0, 30)},
         }) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(timing::nextWeeklyInstant(c.schedule, c.after, madrid), c.expected);
    }
}

// What resumed() makes of a stored alarm when the service starts. An instant already passed is
// kept, however old, so that it can be rung or reported. One still ahead is computed again from
// the schedule: a stored 08:30 becomes 07:30 if the schedule says so. A ring younger than ten
// minutes keeps its first start, so a restart doesn't lengthen it; after that a fixed alarm is
// gone and a weekly one waits for its next week.
TEST(ServiceTiming, AtStartMissedInstantsStayDueAndRingsGoOnFromTheirFirstStart) {
    const Timestamp now = local(2026, 3, 2, 7, 0);
    // Clears next as well, so that a weekly alarm's next instant has to come from resumed().
    auto ringingSince = [](ServiceAlarm alarm, Timestamp since) {
        alarm.alertingSince = since;
        alarm.next = std::nullopt;
        return alarm;
    };
    // Takes the stored instant apart from the schedule, so that a row can make the two disagree.
    auto weeklyDue = [](Weekday weekday, int hour, int minute, Timestamp next) {
        ServiceAlarm alarm = weeklyAlarm(weekday, hour, minute);
        alarm.next = next;
        return alarm;
    };
    struct Case {
        const char* label;
        ServiceAlarm stored;
        std::optional<Timestamp> alertingSince; // after the start
        std::optional<Timestamp> next;
        // False when resumed() must give nothing back, which means that the alarm is over; the two
        // expected instants are then not looked at.
        bool kept = true;
    };
    for (const Case& c : {
             Case{"fixed ahead", fixedAlarm(now + 600), std::nullopt, now + 600},
             Case{"fixed missed by 30 minutes is due", fixedAlarm(now - 1800), std::nullopt,
                  now - 1800},
             Case{"fixed missed by 2 hours stays due, to be told", fixedAlarm(now - 7200),
                  std::nullopt, now - 7200},
             Case{"weekly without a stored instant goes to its next one", weeklyAlarm(2, 6, 0),
                  std::nullopt, local(2026, 3, 9, 6, 0)},
             Case{"weekly missed while down is due", weeklyDue(2, 6, 30, local(2026, 3, 2, 6, 30)),
                  std::nullopt, local(2026, 3, 2, 6, 30)},
             Case{"weekly missed by a day is due, to be told",
                  weeklyDue(1, 6, 30, local(2026, 3, 1, 6, 30)), std::nullopt,
                  local(2026, 3, 1, 6, 30)},
             Case{"weekly ahead follows the zone", weeklyDue(2, 7, 30, local(2026, 3, 2, 8, 30)),
                  std::nullopt, local(2026, 3, 2, 7, 30)},
             Case{"fixed ringing goes on from its first start",
                  ringingSince(fixedAlarm(now - 120), now - 120), now - 120, std::nullopt},
             Case{"weekly ringing goes on from its first start",
                  ringingSince(weeklyAlarm(2, 6, 58), now - 120), now - 120,
                  local(2026, 3, 9, 6, 58)},
             Case{"fixed ringing for ten minutes is done",
                  ringingSince(fixedAlarm(now - 600), now - 600),
                  {},
                  {},
                  false},
             Case{"fixed ringing hours ago is done",
                  ringingSince(fixedAlarm(now - 7200), now - 7200),
                  {},
                  {},
                  false},
             Case{"weekly ringing hours ago waits", ringingSince(weeklyAlarm(2, 5, 0), now - 7200),
                  std::nullopt, local(2026, 3, 9, 5, 0)},
         }) {
        SCOPED_TRACE(c.label);
        const auto resumed = timing::resumed(c.stored, now, madrid);
        // An assertion, because a missing or unexpected result makes the comparisons below
        // meaningless.
        ASSERT_EQ(resumed.has_value(), c.kept);
        if (resumed) {
            EXPECT_EQ(resumed->alertingSince, c.alertingSince);
            EXPECT_EQ(resumed->next, c.next);
        }
    }
}

// Takes one fixed and one weekly alarm for the same instant through waiting, ringing and the end
// of the ring. The steps build on each other: both variables are overwritten when the ring starts,
// so the checks after that see the ringing alarms.
TEST(ServiceTiming, RingsStartAtTheInstantAndEndAfterTenMinutesOrAStop) {
    const Timestamp at = local(2026, 3, 2, 7, 0);
    ServiceAlarm fixed = fixedAlarm(at);
    // Computed one minute before, so that its next instant is the same 07:00 as the fixed alarm's.
    ServiceAlarm weekly = timing::recomputed(weeklyAlarm(2, 7, 0), at - 60, madrid);
    // Both helpers give the same id; the two alarms need different ones to stand side by side in a
    // list.
    weekly.id = "1";
    // The instant itself already counts as due; a millisecond before doesn't.
    EXPECT_FALSE(timing::isDue(fixed, at - 0.001));
    EXPECT_TRUE(timing::isDue(fixed, at));
    EXPECT_TRUE(timing::isDue(weekly, at + 1));
    // From 3600 seconds on, an alarm is too late, the same limit that refuses a request for a past
    // instant.
    EXPECT_FALSE(timing::isTooLate(fixed, at + 3599));
    EXPECT_TRUE(timing::isTooLate(fixed, at + 3600));
    EXPECT_TRUE(timing::isTooLate(weekly, at + 7200));
    // Unlike resumed(), recomputed() doesn't keep a missed instant: two hours later the weekly
    // alarm moves on to the following Monday.
    EXPECT_EQ(timing::recomputed(weekly, at + 7200, madrid).next, local(2026, 3, 9, 7, 0));
    const std::vector<ServiceAlarm> waiting{fixed, weekly};
    EXPECT_EQ(timing::nextEvent(waiting), at);

    // The start is the moment the ring really began, 0.2 seconds late here, and not the planned
    // instant. The fixed alarm has no next instant any more, so it can't become due again while it
    // rings; the weekly one already has next week's.
    fixed = timing::ringing(fixed, at + 0.2, madrid);
    weekly = timing::ringing(weekly, at + 0.2, madrid);
    EXPECT_EQ(fixed.alertingSince, at + 0.2);
    EXPECT_EQ(fixed.next, std::nullopt);
    EXPECT_EQ(weekly.next, local(2026, 3, 9, 7, 0));
    EXPECT_FALSE(timing::isDue(fixed, at + 1));
    const std::vector<ServiceAlarm> ringing{fixed, weekly};
    // While alarms ring, the next event is the end of the ring, 600 seconds after its start: 0.2 +
    // 600 = 600.2. That comes before the weekly alarm's next Monday.
    EXPECT_EQ(timing::nextEvent(ringing), at + 600.2);
    // The end is inclusive: the ring is over exactly at 600.2.
    EXPECT_FALSE(timing::hasRungOut(fixed, at + 600.1));
    EXPECT_TRUE(timing::hasRungOut(fixed, at + 600.2));
    // The clock set back an hour: the ring still lasts ten minutes from then.
    EXPECT_EQ(timing::recomputed(fixed, at - 3600, madrid).alertingSince, at - 3600);
    // With a clock that only went forward, the start stays where it was, so computing again
    // doesn't prolong a ring.
    EXPECT_EQ(timing::recomputed(fixed, at + 60, madrid).alertingSince, at + 0.2);

    // Stopped after 30 seconds: a fixed alarm has nothing left to wait for and gives no result,
    // while a weekly one comes back silent with its next instant.
    EXPECT_EQ(timing::afterRing(fixed, at + 30, madrid), std::nullopt);
    const auto waitingAgain = timing::afterRing(weekly, at + 30, madrid);
    ASSERT_TRUE(waitingAgain);
    EXPECT_FALSE(waitingAgain->isAlerting());
    EXPECT_EQ(waitingAgain->next, local(2026, 3, 9, 7, 0));
}

namespace {

// The warnings logged while it lives.
class LoggedWarnings {
public:
    // The handler holds for the whole process, so the previous one is kept to be put back later.
    LoggedWarnings() { previous_ = qInstallMessageHandler(&LoggedWarnings::collect); }
    ~LoggedWarnings() {
        // Put back first, so that nothing is added once the list has been cleared. The list
        // outlives the object; without clearing it the next test would start with old lines.
        qInstallMessageHandler(previous_);
        collected().clear();
    }
    // A copy would restore the handler and clear the shared list a second time, while the other
    // object is still in use.
    LoggedWarnings(const LoggedWarnings&) = delete;
    LoggedWarnings& operator=(const LoggedWarnings&) = delete;

    // Refers to the shared list, which is emptied when this object goes.
    const QStringList& lines() const { return collected(); }

private:
    // Qt takes a plain function as its handler, which can't carry an object; the lines therefore
    // lie in a static that both sides reach. Two objects alive at once would share it.
    static QStringList& collected() {
        static QStringList lines;
        return lines;
    }
    // Messages of other types are dropped, and nothing is passed on to the previous handler while
    // the object lives.
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg) {
            collected().append(message);
        }
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

// Writes through one database, adds broken rows with plain SQLite, and reads everything through a
// second opening.
TEST(ServiceDatabase, KeepsAlarmsAndSettingsAcrossOpensAndSkipsInvalidRows) {
    test::TemporaryDirectory folder;
    // The folder "nested" doesn't exist yet; opening has to create it.
    const auto path = folder.path() / "nested" / "alarms.sqlite";
    // The half second shows that fractions of an instant survive storage.
    ServiceAlarm fixed = fixedAlarm(Timestamp{820000000.5});
    fixed.kind = AlarmKind::retry;
    fixed.sound = "sonar.caf";
    fixed.alertingSince = Timestamp{820000001};
    ServiceAlarm weekly = weeklyAlarm(7, 23, 59);
    weekly.id = "AAAAAAAA-0B0A-4908-8706-050403020100";
    weekly.kind = AlarmKind::test;
    {
        auto database = AlarmDatabase::open(path);
        ASSERT_TRUE(database) << database.error();
        // Saved first but expected last when read back, so the order of the result isn't the order
        // of saving.
        ASSERT_TRUE((*database)->save(weekly));
        ASSERT_TRUE((*database)->save(fixedAlarm(Timestamp{1})));
        ASSERT_TRUE((*database)->save(fixed)); // replaces the one with its id
        ASSERT_TRUE((*database)->setSetting("authorization", "authorized"));
    }
    {
        // Rows no valid alarm could have written.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Each row breaks one rule: a malformed id, an unknown kind, weekday 9, and a fixed alarm
        // without an instant. sqlite3_exec stops at the first statement that fails, so SQLITE_OK
        // means that all four went in and the table itself doesn't keep them out.
        ASSERT_EQ(
            sqlite3_exec(
                db,
                "INSERT INTO alarms VALUES ('not-an-id','main',0,1.0,NULL,NULL,NULL,'',NULL);"
                "INSERT INTO alarms VALUES "
                "('BBBBBBBB-0B0A-4908-8706-050403020100','nap',0,1.0,NULL,NULL,NULL,'',NULL);"
                "INSERT INTO alarms VALUES "
                "('CCCCCCCC-0B0A-4908-8706-050403020100','main',1,NULL,9,7,0,'',NULL);"
                "INSERT INTO alarms VALUES "
                "('DDDDDDDD-0B0A-4908-8706-050403020100','main',0,NULL,NULL,NULL,NULL,'',NULL);",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    auto database = AlarmDatabase::open(path);
    ASSERT_TRUE(database);
    // Starts after the database is open, so only the warnings from reading are counted.
    LoggedWarnings warnings;
    const auto alarms = (*database)->alarms();
    ASSERT_TRUE(alarms);
    fixed.next = std::nullopt; // computed at start, never stored
    ASSERT_EQ(*alarms, (std::vector<ServiceAlarm>{fixed, weekly}));
    // Each row left out is said once.
    ASSERT_EQ(warnings.lines().size(), 4);
    // Each id must turn up in exactly one line; with the total of four, no row is named twice and
    // none is missed.
    for (const char* id : {"not-an-id", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD"}) {
        EXPECT_EQ(warnings.lines().filter(QString::fromLatin1(id)).size(), 1) << id;
    }
    EXPECT_EQ((*database)->setting("authorization").value(), "authorized");
    // A setting never written is a successful read without a value, not an error.
    EXPECT_EQ((*database)->setting("other").value(), std::nullopt);

    ASSERT_TRUE((*database)->remove(fixed.id));
    // Removing an id that isn't there succeeds.
    ASSERT_TRUE((*database)->remove("unknown"));
    EXPECT_EQ((*database)->alarms()->size(), 1u); // the invalid rows stay unread
    ASSERT_TRUE((*database)->removeAll());
    EXPECT_TRUE((*database)->alarms()->empty());
}

TEST(ServiceDatabase, AnEmptyFileStartsEmptyAndSaysSo) {
    test::TemporaryDirectory folder;
    // A file of zero bytes, unlike a path where nothing exists yet.
    folder.write("alarms.sqlite", "");
    // Has to be there before the file is opened, so that a warning given while opening is caught.
    // The single line expected below covers the opening and both reads.
    LoggedWarnings warnings;
    auto database = AlarmDatabase::open(folder.path() / "alarms.sqlite");
    ASSERT_TRUE(database) << database.error();
    EXPECT_TRUE((*database)->alarms()->empty());
    EXPECT_EQ((*database)->setting("authorization").value(), std::nullopt);
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines().front().contains("is empty"))
        << warnings.lines().front().toStdString();
}

TEST(ServiceDatabase, AnUnknownStoredPermissionReadsAsNotDeterminedAndSaysSo) {
    test::TemporaryDirectory folder;
    auto database = AlarmDatabase::open(folder.path() / "alarms.sqlite");
    ASSERT_TRUE(database) << database.error();
    // The database stores any text as a setting; whether it is a known permission is checked by
    // AuthorizationState.
    ASSERT_TRUE((*database)->setSetting("authorization", "granted"));
    // Starts after the opening and the write, so the one warning expected comes from reading the
    // permission.
    LoggedWarnings warnings;
    const AuthorizationState authorization(**database, alarmAuthorizationValues());
    // An unknown value counts as never having been asked, and so can't pass for a permission that
    // was given.
    EXPECT_EQ(authorization.value(), "notDetermined");
    ASSERT_EQ(warnings.lines().size(), 1);
    EXPECT_TRUE(warnings.lines().front().contains("unknown value"));
}
