#include "simulation/night_simulation.h"

#include "model/calendar.h"
#include "simulation/simulated_service.h"
#include "support/fixture_path.h"
#include "support/private_bus.h"
#include "support/temporary_directory.h"
#include "support/test_notification_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDateTime>
#include <QEventLoop>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <set>

namespace albrisa::test {

namespace {

using alarmd::AlarmKind;
using alarmd::ServiceAlarm;

constexpr double minute = 60;
constexpr double hour = 3600;
// What the user is promised: an alarm missed by less than this rings when the service is back.
constexpr double lateWindow = hour;
constexpr int settleTimeout = 2000; // milliseconds for the notification server's round trips

const QByteArray homeZone = "Europe/Madrid";
const QByteArray travelZone = "Europe/London"; // an hour behind, the same summer time

enum class Fault {
    none,
    killShort,           // down across the instant, back within the hour
    killLong,            // down across the instant, back after the hour
    killWhileRinging,    // killed during the ring, back a little later
    killBeforeRingWrite, // killed as the ring starts, before it is written
    killIdle,            // killed and restarted in the quiet of the night
    sleepShort,          // asleep across the instant without a wake-up, within the hour
    sleepLong,           // the same, past the hour
    sleepWithWakeUp,     // asleep, woken for the instant
    serverRestart,       // the notification server restarts while the alarm rings
    fullDisk,            // the disk is full from the evening to mid-morning
    clockForwardShort,   // the clock is set forward across the instant, by less than the hour
    clockForwardLong,    // the same, past the hour
    clockBack,           // the clock is set back half an hour in the night
    serverFreeze,        // the notification server answers the alert's Notify late
    zoneChange,          // the user travels to another zone for the night
};

const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::none:
        return "none";
    case Fault::killShort:
        return "kill, back within the hour";
    case Fault::killLong:
        return "kill, back after the hour";
    case Fault::killWhileRinging:
        return "kill while ringing";
    case Fault::killBeforeRingWrite:
        return "kill between a ring and its write";
    case Fault::killIdle:
        return "kill at night";
    case Fault::sleepShort:
        return "suspend without wake-up, within the hour";
    case Fault::sleepLong:
        return "suspend without wake-up, past the hour";
    case Fault::sleepWithWakeUp:
        return "suspend with wake-up";
    case Fault::serverRestart:
        return "notification server restart";
    case Fault::fullDisk:
        return "full disk";
    case Fault::clockForwardShort:
        return "clock set forward across the instant, within the hour";
    case Fault::clockForwardLong:
        return "clock set forward across the instant, past the hour";
    case Fault::clockBack:
        return "clock set back";
    case Fault::serverFreeze:
        return "notification server answering late";
    case Fault::zoneChange:
        return "zone changed for the night";
    }
    return "?";
}

std::string textOf(double seconds) {
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(Timestamp{seconds}.toUnix())),
                                         QTimeZone(homeZone))
        .toString(Qt::ISODate)
        .toStdString();
}

// The instant a clock in the zone shows `time` on `date`: the first of a repeated wall time, the
// end of the gap for a skipped one. From Qt's zone data, apart from the service's calendar.
double wallInstant(QDate date, QTime time, const QByteArray& zoneId = homeZone) {
    const QTimeZone zone(zoneId);
    std::optional<qint64> best;
    const auto offsetOn = [&](QDate day) {
        return zone.offsetFromUtc(QDateTime(day, QTime(12, 0), QTimeZone::utc()));
    };
    for (const int offset : {offsetOn(date.addDays(-1)), offsetOn(date.addDays(1))}) {
        const qint64 utc = QDateTime(date, time, QTimeZone::utc()).toSecsSinceEpoch() - offset;
        const QDateTime back = QDateTime::fromSecsSinceEpoch(utc, zone);
        if (back.date() == date && back.time() == time && (!best || utc < *best)) {
            best = utc;
        }
    }
    if (!best) {
        best = zone.nextTransition(QDateTime(date, QTime(0, 0), zone)).atUtc.toSecsSinceEpoch();
    }
    return Timestamp::fromUnix(double(*best)).seconds;
}

QString uuid(int n) {
    return QStringLiteral("6F1C2B3A-4D5E-4F60-8172-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// The user's week: a wake time per weekday (1 = Sunday); Sunday's falls in the hours that the
// changes to and from summer time skip and repeat.
struct WeeklyWake {
    int weekday;
    QTime time;
};
const std::vector<WeeklyWake> week{{1, QTime(2, 30)}, {2, QTime(6, 30)}, {3, QTime(6, 45)},
                                   {4, QTime(7, 0)},  {5, QTime(7, 15)}, {6, QTime(7, 30)},
                                   {7, QTime(9, 0)}};

QString weeklyId(int weekday) {
    return uuid(weekday);
}

int weekdayOf(QDate date) {
    return date.dayOfWeek() % 7 + 1;
}

// An alarm's instant the user expects to hear, and what became of it.
struct Occurrence {
    QString id;
    AlarmKind kind = AlarmKind::main;
    double at = 0;
    bool cutShort = false; // its ring was cut by a kill before the ring was written
};

struct Ring {
    QString id;
    double since = 0;
    bool cut = false;
};

void fillDisk(bool full) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = full ? 0 : limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

class Simulation {
public:
    Simulation(std::uint64_t seed, const PrivateBus& bus, TestNotificationServer& server,
               FakeApp& app, ServiceFlavour flavour)
        : random_(seed), bus_(bus), server_(server), app_(app),
          flavour_(flavour == ServiceFlavour::alarms ? SimulatedService::Flavour::alarms
                                                     : SimulatedService::Flavour::notifications),
          sounds_(SoundLibrary::load(sourcePath("resources/sounds"))),
          calendar_(Calendar::fixed(homeZone.toStdString(), "es_ES")),
          clientBus_(QDBusConnection::connectToBus(bus.address(),
                                                   QStringLiteral("simulation-%1").arg(seed))) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
    }
    ~Simulation() {
        service_.reset();
        fillDisk(false);
        QDBusConnection::disconnectFromBus(clientBus_.name());
    }

    SimulationReport run(int nights) {
        const QDate first(2027, 1, 1);
        clock_.set(Timestamp{wallInstant(first, QTime(12, 0))});
        restart();
        for (const WeeklyWake& wake : week) {
            scheduleWeekly(wake.weekday);
        }
        for (int n = 0; n < nights && report_.violations.size() < 20; ++n) {
            night(first.addDays(n));
            ++report_.nights;
        }
        return report_;
    }

private:
    std::uint64_t draw(std::uint64_t below) { return random_() % below; }

    // --- the service's life ---

    void restart() {
        service_ = std::make_unique<SimulatedService>(
            flavour_, store_.path() / "alarms.sqlite", clientBus_, clock_,
            [this] { return calendar_; }, sounds_,
            SimulatedService::Events{
                .ringStarted =
                    [this](const ServiceAlarm& alarm) {
                        onRing(QString::fromStdString(alarm.id), alarm.alertingSince->seconds);
                    },
                .missed = [this](const ServiceAlarm&) { ++missedThisNight_; },
                .challengePressed = [this](const QString& id) { challenged_.insert(id); },
                .delivered = [this](const QString& id, double at) { onRing(id, at); },
            });
        if (!service_->start()) {
            violation("the service did not start");
        }
        serverShownAtStart_ = int(server_.shown().size());
        if (downSince_) {
            down_.emplace_back(*downSince_, now());
            downSince_.reset();
        }
        settle();
        checkStoredWeeklies();
    }

    // As a kill -9: nothing the process still owed the disk is written.
    // `after` seconds after the clock's instant, for a kill that follows what happened at it.
    void kill(double after = 0) {
        const bool wasFull = diskFull_;
        fillDisk(true);
        service_.reset();
        fillDisk(wasFull);
        downSince_ = now() + after;
    }

    // The system's clock is set: the timer says so, as a timerfd cancelled on a set does.
    void setClock(double to) {
        clock_.set(Timestamp{to});
        service_->timer().clockSet();
        QTest::qWait(12); // a ring's write follows its start by 10 ms
        settle();
        checkAlertsOnScreen();
    }

    // The system's zone changes: the service's calendar follows and the instants move.
    void moveTo(const QByteArray& zone) {
        zone_ = zone;
        calendar_ = Calendar::fixed(zone.toStdString(), "es_ES");
        if (service_) {
            service_->recompute();
            settle();
        }
    }

    void sleep() {
        asleep_ = true;
        downSince_ = now();
    }

    void resume() {
        asleep_ = false;
        down_.emplace_back(*downSince_, now());
        downSince_.reset();
        service_->recompute();
        settle();
    }

    // Lets the notification server and the service answer each other: a call from the service's
    // connection to the server, answered once the server has handled everything sent before it,
    // and its answer read once the service has read every answer before it.
    void settle() {
        QCoreApplication::processEvents();
        const QDBusMessage ping = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("GetCapabilities"));
        QDBusPendingCallWatcher answered(clientBus_.asyncCall(ping));
        if (!answered.isFinished()) {
            QEventLoop loop;
            QObject::connect(&answered, &QDBusPendingCallWatcher::finished, &loop,
                             &QEventLoop::quit);
            QTimer::singleShot(settleTimeout, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!answered.isFinished()) {
            violation("the notification server did not answer");
        }
        QCoreApplication::processEvents();
    }

    double now() const { return clock_.now().seconds; }

    // Moves the clock to `target`, letting the service's timer expire on the way.
    void advanceTo(double target) {
        while (service_ && !asleep_) {
            const auto at = service_->timer().instant();
            if (!at || at->seconds > target) {
                break;
            }
            clock_.set(Timestamp{std::max(now(), at->seconds)});
            ringsThisStep_ = 0;
            service_->timer().expireIfDue(clock_.now());
            if (ringsThisStep_ > 0 && killAtRing_) {
                killAtRing_ = false;
                // An alarm's ring is written 10 ms after it starts; a delivery before it is told.
                for (Ring& ring : rings_) {
                    if (ring.since == now() && isAlarms()) {
                        ring.cut = true;
                    }
                }
                // The alert's Notify left with the process; the server shows it after the kill,
                // and no process ever learns its id.
                orphan_ = int(server_.shown().size());
                kill(isAlarms() ? 0 : 0.001); // a delivery is written before it is told
                return;
            }
            if (ringsThisStep_ > 0) {
                waitForAlert();
            }
            settle();
        }
        clock_.set(Timestamp{std::max(now(), target)});
    }

    void waitForAlert() {
        QTest::qWait(12); // the ring's write follows its start by 10 ms
        settle();
        checkAlertsOnScreen();
    }

    bool isAlarms() const { return flavour_ == SimulatedService::Flavour::alarms; }

    // An alarm started ringing `since`, or a notification request was delivered then.
    void onRing(const QString& id, double since) {
        const auto known = std::ranges::find_if(
            rings_, [&](const Ring& ring) { return ring.id == id && ring.since == since; });
        if (known != rings_.end()) {
            known->cut = false; // a ring cut by a kill, rung again by the next run at once
        } else {
            rings_.push_back(Ring{id, since, false});
            ++ringsThisStep_;
            ++report_.rings;
        }
    }

    // --- the app, as the user's Albrisa drives the service ---

    void scheduleWeekly(int weekday) {
        const auto wake = std::ranges::find(week, weekday, &WeeklyWake::weekday);
        if (!isAlarms()) {
            CalendarTrigger trigger;
            trigger.weekday = weekday;
            trigger.hour = wake->time.hour();
            trigger.minute = wake->time.minute();
            trigger.repeats = true;
            addRequest(weeklyId(weekday), trigger);
            withdrawnWeekly_.erase(weekday);
            return;
        }
        ServiceAlarm alarm{
            .id = weeklyId(weekday).toStdString(),
            .kind = AlarmKind::main,
            .schedule = alarmd::WeeklySchedule{weekday, wake->time.hour(), wake->time.minute()},
            .sound = {},
            .alertingSince = std::nullopt,
            .next = std::nullopt};
        if (auto scheduled = service_->scheduler().schedule(alarm); !scheduled) {
            violation("could not schedule the weekly alarm: " + scheduled.error());
        }
        withdrawnWeekly_.erase(weekday);
    }

    // False when the service kept the alarm (the notification centre on a full disk).
    bool cancel(const QString& id) {
        if (isAlarms()) {
            (void)service_->scheduler().cancel(id.toStdString()); // in memory whatever the disk
            return true;
        }
        return service_->notificationScheduler().removePending({id}).has_value();
    }

    // A notification request as the app's notification backend makes one for an alarm.
    bool addRequest(const QString& id, const CalendarTrigger& trigger) {
        alarmd::NotificationRequest request{
            .id = id,
            .content = {.title = QStringLiteral("¡Despierta! Haz el reto"),
                        .body = QStringLiteral("Abre Albrisa"),
                        .sound = {},
                        .category = {},
                        .thread = {},
                        .interruptionLevel = QStringLiteral("timeSensitive"),
                        .relevanceScore = 1},
            .trigger = trigger,
            .next = std::nullopt};
        const auto added = service_->notificationScheduler().add(request);
        if (!added && !diskFull_) {
            violation("could not add a notification request: " + added.error());
        }
        return added.has_value();
    }

    // False when the service refused it (a full disk): the app says so, and nothing rings.
    bool scheduleFixed(const QString& id, AlarmKind kind, double at) {
        if (!isAlarms()) {
            const QDateTime local = QDateTime::fromSecsSinceEpoch(
                qint64(std::llround(Timestamp{at}.toUnix())), QTimeZone(zone_));
            CalendarTrigger trigger;
            trigger.year = local.date().year();
            trigger.month = local.date().month();
            trigger.day = local.date().day();
            trigger.hour = local.time().hour();
            trigger.minute = local.time().minute();
            return addRequest(id, trigger);
        }
        ServiceAlarm alarm{.id = id.toStdString(),
                           .kind = kind,
                           .schedule = alarmd::FixedSchedule{Timestamp{at}},
                           .sound = {},
                           .alertingSince = std::nullopt,
                           .next = Timestamp{at}};
        const auto scheduled = service_->scheduler().schedule(alarm);
        if (!scheduled && !diskFull_) {
            violation("could not schedule an alarm: " + scheduled.error());
        }
        return scheduled.has_value();
    }

    // The challenge solved: the app stops every alarm that rings.
    void solve() {
        if (!isAlarms()) {
            return; // a delivered notification's ring is the app's own
        }
        std::vector<std::string> ringing;
        for (const ServiceAlarm& alarm : service_->scheduler().alarms()) {
            if (alarm.isAlerting()) {
                ringing.push_back(alarm.id);
            }
        }
        for (const std::string& id : ringing) {
            (void)service_->scheduler().stop(id);
        }
        settle();
    }

    // --- one night: the evening before, the wake, noon ---

    void night(QDate day) {
        rings_.clear();
        down_.clear();
        missedThisNight_ = 0;
        challenged_.clear();
        const QDate tomorrow = day.addDays(1);
        const int weekday = weekdayOf(tomorrow);
        const auto wake = std::ranges::find(week, weekday, &WeeklyWake::weekday);
        std::vector<Occurrence> expected;

        advanceTo(wallInstant(day, QTime(20, 0)));
        Fault fault = drawFault();
        if (fault == Fault::zoneChange) {
            moveTo(travelZone);
        }
        const std::uint64_t plan = draw(100);
        QString wakeId = weeklyId(weekday);
        double wakeAt = wallInstant(tomorrow, wake->time, zone_);
        if (fault == Fault::fullDisk) {
            diskFull_ = true;
            fillDisk(true);
        }
        // The notification centre refuses a removal the disk refuses: the app keeps the request.
        const bool withdrawn = plan < 13 && cancel(wakeId);
        if (withdrawn && plan < 8) { // the next alarm changed once
            withdrawnWeekly_.insert(weekday);
            wakeId = uuid(100);
            wakeAt = wallInstant(tomorrow, QTime(5 + int(draw(5)), int(draw(60))), zone_);
            if (!scheduleFixed(wakeId, AlarmKind::main, wakeAt)) {
                wakeId.clear();
            }
        } else if (withdrawn) { // dismissed in advance
            withdrawnWeekly_.insert(weekday);
            wakeId.clear();
        }
        if (draw(15) == 0) { // a test alarm
            const double at = now() + minute;
            if (scheduleFixed(uuid(200), AlarmKind::test, at)) {
                expected.push_back({uuid(200), AlarmKind::test, at, false});
            }
            advanceTo(at + 2 * minute);
            solve();
        }
        if (!wakeId.isEmpty()) {
            expected.push_back({wakeId, AlarmKind::main, wakeAt, false});
        }
        const bool detener =
            isAlarms() && !wakeId.isEmpty() && draw(8) == 0 &&
            (fault == Fault::none || fault == Fault::serverRestart || fault == Fault::fullDisk);
        if (wakeId.isEmpty()) {
            fault = fault == Fault::fullDisk ? fault : Fault::none;
        }
        ++report_.faults[faultName(fault)];
        faultsThisNight_ = faultName(fault);
        if (std::getenv("ALBRISA_SIMULATION_TRACE")) {
            std::fprintf(stderr, "night to %s: %s, wake %s, plan %d%s\n",
                         qPrintable(tomorrow.toString(Qt::ISODate)), faultsThisNight_.c_str(),
                         textOf(wakeAt).c_str(), int(plan), detener ? ", Detener" : "");
        }

        const double solveAfter = minute * double(1 + draw(12));
        switch (fault) {
        case Fault::killShort:
        case Fault::killLong: {
            advanceTo(wakeAt - minute * double(draw(30) + 1));
            kill();
            const double back = fault == Fault::killShort ? minute * double(1 + draw(50))
                                                          : minute * double(61 + draw(120));
            advanceTo(wakeAt + back);
            restart();
            break;
        }
        case Fault::killWhileRinging:
            advanceTo(wakeAt + minute * double(1 + draw(4)));
            kill();
            advanceTo(now() + minute * double(1 + draw(20)));
            restart();
            break;
        case Fault::killBeforeRingWrite:
            killAtRing_ = true;
            advanceTo(wakeAt);
            killAtRing_ = false;
            advanceTo(now() + minute * double(draw(6)));
            if (!service_) {
                restart();
            }
            break;
        case Fault::killIdle:
            advanceTo(std::min(wakeAt, wallInstant(tomorrow, QTime(1, 0))) - 10 * minute);
            kill();
            advanceTo(now() + 5 * minute);
            restart();
            break;
        case Fault::sleepShort:
        case Fault::sleepLong:
            advanceTo(wakeAt - 10 * minute);
            sleep();
            advanceTo(wakeAt + (fault == Fault::sleepShort ? minute * double(1 + draw(50))
                                                           : minute * double(61 + draw(120))));
            resume();
            break;
        case Fault::sleepWithWakeUp:
            advanceTo(wakeAt - 10 * minute);
            sleep();
            advanceTo(wakeAt);
            resume();
            break;
        case Fault::serverRestart:
            advanceTo(wakeAt + 30);
            server_.unregisterFrom(bus_.connection());
            settle();
            if (!server_.registerOn(bus_.connection())) {
                violation("the notification server could not come back");
            }
            serverShownAtStart_ = int(server_.shown().size());
            settle();
            break;
        case Fault::clockForwardShort:
        case Fault::clockForwardLong: {
            advanceTo(wakeAt - minute * double(1 + draw(30)));
            const double to =
                wakeAt + (fault == Fault::clockForwardShort ? minute * double(1 + draw(50))
                                                            : minute * double(61 + draw(120)));
            down_.emplace_back(now(), to);
            setClock(to);
            break;
        }
        case Fault::clockBack:
            advanceTo(wallInstant(tomorrow, QTime(4, 0)));
            setClock(now() - 30 * minute);
            break;
        case Fault::serverFreeze:
            advanceTo(wakeAt - minute);
            server_.answerLate(150);
            advanceTo(wakeAt);
            QTest::qWait(200); // the answer comes, late
            server_.answerLate(0);
            settle();
            pressOnAlert("default");
            break;
        case Fault::none:
        case Fault::fullDisk:
        case Fault::zoneChange:
            break;
        }

        if (!wakeId.isEmpty()) {
            advanceTo(std::max(now(), wakeAt));
            if (detener) {
                pressOnAlert("stop");
                // Stopped from outside the app: it rings again in four minutes.
                const double again = now() + 4 * minute;
                const bool ringsAgain = scheduleFixed(uuid(300), AlarmKind::retry, again);
                if (ringsAgain) {
                    expected.push_back({uuid(300), AlarmKind::retry, again, false});
                }
                (void)scheduleFixed(uuid(301), AlarmKind::retry, again + 4 * minute);
                advanceTo(again + minute);
                if (ringsAgain) {
                    pressOnAlert("default");
                }
                cancel(uuid(301));
                solve();
            } else {
                advanceTo(std::max(now(), wakeAt + solveAfter));
                solve();
            }
        }
        advanceTo(wallInstant(tomorrow, QTime(10, 0)));
        if (diskFull_) {
            diskFull_ = false;
            fillDisk(false);
        }
        advanceTo(wallInstant(tomorrow, QTime(14, 0)));
        if (zone_ != homeZone) {
            moveTo(homeZone);
        }
        // The app puts back what it withdrew; after a full disk it writes its alarms again.
        for (const WeeklyWake& held : week) {
            if (withdrawnWeekly_.contains(held.weekday) || fault == Fault::fullDisk) {
                scheduleWeekly(held.weekday);
            }
        }
        settle();
        check(expected);
        if (fault == Fault::fullDisk) {
            // What the full disk held back was written: nothing is lost through a kill.
            kill();
            advanceTo(now() + minute);
            restart();
        }
    }

    Fault drawFault() {
        const std::uint64_t roll = draw(100);
        if (roll < 40) {
            return Fault::none;
        }
        static constexpr Fault kinds[] = {Fault::killShort,         Fault::killLong,
                                          Fault::killWhileRinging,  Fault::killBeforeRingWrite,
                                          Fault::killIdle,          Fault::sleepShort,
                                          Fault::sleepLong,         Fault::sleepWithWakeUp,
                                          Fault::serverRestart,     Fault::fullDisk,
                                          Fault::clockForwardShort, Fault::clockForwardLong,
                                          Fault::clockBack,         Fault::serverFreeze,
                                          Fault::zoneChange};
        return kinds[draw(std::size(kinds))];
    }

    // Presses the one alert on screen as the user would.
    void pressOnAlert(const QString& action) {
        if (!isAlarms()) {
            pressOnDelivered();
            return;
        }
        const auto alert = latestOpenAlert();
        if (!alert) {
            violation("no alert on the screen to press \"" + action.toStdString() + "\"");
            return;
        }
        const QStringList ids = alert->hints.value("x-albrisa-alarm-ids").toString().split(',');
        server_.press(alert->id, action);
        (void)QTest::qWaitFor(
            [&] {
                return action == "stop"
                           ? std::ranges::none_of(ids,
                                                  [&](const QString& id) { return isAlerting(id); })
                           : challenged_.contains(ids.front());
            },
            settleTimeout);
        if (action == "stop" &&
            std::ranges::any_of(ids, [&](const QString& id) { return isAlerting(id); })) {
            violation("\"Detener\" did not reach every alarm of its alert");
        }
        if (action == "default" && !challenged_.contains(ids.front())) {
            violation("a click on the alert did not reach its alarm");
        }
    }

    // A click on the latest delivered notification reaches the app with its request's id.
    void pressOnDelivered() {
        const auto& shown = server_.shown();
        const auto latest = std::find_if(shown.rbegin(), shown.rend(), [](const auto& one) {
            return one.hints.contains("x-albrisa-notification-id");
        });
        if (latest == shown.rend()) {
            violation("no delivered notification on the screen to press");
            return;
        }
        const QString id = latest->hints.value("x-albrisa-notification-id").toString();
        const auto answered = [&] {
            return std::ranges::any_of(app_.actions(), [&](const FakeApp::Action& done) {
                // One parameter: the request's id and the response.
                return done.name == "notification-response" && !done.parameters.isEmpty() &&
                       done.parameters.front().toStringList().value(0) == id;
            });
        };
        app_.clear();
        server_.press(latest->id, "default");
        if (!QTest::qWaitFor(answered, settleTimeout)) {
            violation("a click on a delivered notification did not reach the app (" +
                      id.toStdString() + ")");
        }
    }

    bool isAlerting(const QString& id) {
        return std::ranges::any_of(service_->scheduler().alarms(), [&](const ServiceAlarm& alarm) {
            return alarm.id == id.toStdString() && alarm.isAlerting();
        });
    }

    // --- the checker: the rules as the user is promised them ---

    std::vector<TestNotificationServer::Shown> openAlertList() const {
        std::vector<TestNotificationServer::Shown> open;
        const auto& shown = server_.shown();
        for (qsizetype n = serverShownAtStart_; n < shown.size(); ++n) {
            if (n != orphan_ && shown[n].hints.contains("x-albrisa-alarm-id") &&
                !server_.closedByClient().contains(shown[n].id)) {
                open.push_back(shown[n]);
            }
        }
        return open;
    }
    int openAlerts() const { return int(openAlertList().size()); }
    std::optional<TestNotificationServer::Shown> latestOpenAlert() const {
        const auto open = openAlertList();
        return open.empty() ? std::nullopt : std::optional(open.back());
    }

    void checkAlertsOnScreen() {
        if (!isAlarms()) {
            return; // a delivered notification is the app's to ring
        }
        if (const auto open = openAlertList(); open.size() > 1) {
            std::string which;
            for (const auto& alert : open) {
                which += " " + std::to_string(alert.id) + ":" +
                         alert.hints.value("x-albrisa-alarm-ids").toString().toStdString();
            }
            violation("more than one alert on the screen:" + which + " (from " +
                      std::to_string(serverShownAtStart_) + ", orphan " + std::to_string(orphan_) +
                      ")");
        }
    }

    // When the service could first ring for an instant: the instant itself, or the end of the
    // time the service was down or asleep across it.
    double comeback(double at) const {
        for (const auto& [from, to] : down_) {
            if (from <= at && at < to) {
                return to;
            }
        }
        return at;
    }

    void check(const std::vector<Occurrence>& expected) {
        int toldExpected = 0;
        std::vector<bool> matched(rings_.size(), false);
        for (const Occurrence& occurrence : expected) {
            std::vector<std::size_t> its;
            for (std::size_t n = 0; n < rings_.size(); ++n) {
                if (rings_[n].id == occurrence.id && !rings_[n].cut) {
                    its.push_back(n);
                    matched[n] = true;
                }
            }
            const bool cut = std::ranges::any_of(
                rings_, [&](const Ring& ring) { return ring.id == occurrence.id && ring.cut; });
            for (std::size_t n = 0; n < rings_.size(); ++n) {
                if (rings_[n].id == occurrence.id && rings_[n].cut) {
                    matched[n] = true;
                }
            }
            const double back = cut ? comeback(occurrence.at + 0.001) : comeback(occurrence.at);
            const std::string what =
                textOf(occurrence.at) + " (" + occurrence.id.right(3).toStdString() + ")";
            if (back - occurrence.at < lateWindow) {
                if (its.size() != 1) {
                    violation(what + " rang " + std::to_string(its.size()) + " times");
                } else if (std::abs(rings_[its.front()].since - back) > 1) {
                    violation(what + " rang at " + textOf(rings_[its.front()].since) + ", not at " +
                              textOf(back));
                }
            } else {
                if (!its.empty()) {
                    violation(what + " rang although it was missed by more than the late window");
                }
                if (occurrence.kind != AlarmKind::retry && isAlarms()) {
                    ++toldExpected;
                }
            }
        }
        for (std::size_t n = 0; n < rings_.size(); ++n) {
            if (!matched[n]) {
                violation("an alarm rang that was cancelled or not due: " +
                          rings_[n].id.right(3).toStdString() + " at " + textOf(rings_[n].since));
            }
        }
        if (missedThisNight_ != toldExpected) {
            violation(std::to_string(missedThisNight_) + " missed wakes told, " +
                      std::to_string(toldExpected) + " expected");
        }
    }

    // Every weekly alarm the app holds is stored, and no other.
    void checkStoredWeeklies() {
        std::set<QString> held;
        if (isAlarms()) {
            for (const ServiceAlarm& alarm : service_->scheduler().alarms()) {
                if (alarm.isWeekly()) {
                    held.insert(QString::fromStdString(alarm.id));
                }
            }
        } else {
            for (const auto& request : service_->notificationScheduler().pending()) {
                if (request.trigger.repeats) {
                    held.insert(request.id);
                }
            }
        }
        std::set<QString> expected;
        if (report_.nights > 0 || !held.empty()) {
            for (const WeeklyWake& wake : week) {
                if (!withdrawnWeekly_.contains(wake.weekday)) {
                    expected.insert(weeklyId(wake.weekday));
                }
            }
        }
        if (held != expected) {
            violation("the stored weekly alarms are not the ones the app holds (" +
                      std::to_string(held.size()) + " of " + std::to_string(expected.size()) + ")");
        }
    }

    void violation(const std::string& rule) {
        report_.violations.push_back(textOf(now()) + " [" + faultsThisNight_ + "]: " + rule);
    }

    std::mt19937_64 random_;
    const PrivateBus& bus_;
    TestNotificationServer& server_;
    FakeApp& app_;
    SimulatedService::Flavour flavour_;
    const SoundLibrary sounds_;
    Calendar calendar_; // the system's zone, as the service reads it
    QByteArray zone_ = homeZone;
    QDBusConnection clientBus_;
    TemporaryDirectory store_;
    VirtualServiceClock clock_;
    std::unique_ptr<SimulatedService> service_;
    SimulationReport report_;

    bool asleep_ = false;
    bool diskFull_ = false;
    bool killAtRing_ = false;
    int ringsThisStep_ = 0;
    std::optional<double> downSince_;
    std::vector<std::pair<double, double>> down_; // [from, to): the service could not ring
    std::vector<Ring> rings_;
    std::set<int> withdrawnWeekly_;
    std::set<QString> challenged_;
    int missedThisNight_ = 0;
    int serverShownAtStart_ = 0;
    qsizetype orphan_ = -1; // the index of the alert a killed run showed but never learnt of
    std::string faultsThisNight_ = "none";
};

} // namespace

SimulationReport simulateNights(std::uint64_t seed, int nights, const PrivateBus& bus,
                                TestNotificationServer& server, FakeApp& app,
                                ServiceFlavour flavour) {
    Simulation simulation(seed, bus, server, app, flavour);
    return simulation.run(nights);
}

} // namespace albrisa::test
