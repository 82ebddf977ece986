/*
 * Runs the real alarm service as a child process on a private bus and gives a test the means to
 * drive it. ServiceProcess prepares the environment once, and start() then builds the arguments,
 * launches the program and polls the bus until the service's name appears. ServiceHarness pairs
 * that process with two proxies whose calls block until the answer is in. The free functions
 * compute instants, zones and ids for tests, or open the service's SQLite store directly while the
 * service is stopped.
 */
#include "support/service_harness.h"

#include "support/ends_with_test.h"

#include "bus/alarm_service_types.h"
#include "model/timestamp.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

#include <sqlite3.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>

namespace albrisa::test {

namespace {

// How long a process may take to come up or go (generous: sanitizer builds are slow).
constexpr int startTimeout = 20000; // milliseconds

// Polls every 20 ms, and checks the condition before the deadline, so it is tried at least once
// even with a timeout of 0. QTest::qWait keeps the event loop running meanwhile, which lets
// QProcess notice that the child has ended.
bool waitFor(const std::function<bool()>& condition, int timeout = startTimeout) {
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}

} // namespace

ServiceProcess::ServiceProcess(const PrivateBus& bus, std::filesystem::path dataDirectory,
                               QStringList extraArguments, const QString& zone)
    : bus_(bus), dataDirectory_(std::move(dataDirectory)),
      extraArguments_(std::move(extraArguments)) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    // logind is looked for on the system bus: the private bus stands in for it too.
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus_.address());
    environment.insert(QStringLiteral("TZ"), zone);
    process_.setProcessEnvironment(environment);
    process_.setProgram(alarmdProgram());
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // The lambda captures `this` and not the flags' values, so fillDisk() and dropWakeAlarm()
    // called after construction still count at the next start.
    endWithTest(process_, [this] {
        // A write past the limit fails with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        if (withoutWakeAlarm_) {
            prctl(PR_CAPBSET_DROP, CAP_WAKE_ALARM, 0, 0, 0);
        }
        if (diskFull_) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            // Lowers the soft limit alone: an unprivileged process may raise it again up to the
            // hard limit, but could not raise a lowered hard limit.
            limit.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
}

bool ServiceProcess::fillDisk(bool full) {
    diskFull_ = full;
    // With no process the flag is enough, as the next start applies it. Going on would pass pid 0
    // to prlimit, which means the calling process, and so limit the test itself.
    if (!isRunning()) {
        return true;
    }
    rlimit limit{};
    const auto pid = static_cast<pid_t>(process_.processId());
    if (prlimit(pid, RLIMIT_FSIZE, nullptr, &limit) != 0) {
        return false;
    }
    // Lifting the limit sets the soft limit to the hard one, read just above, and not to the value
    // it had before.
    limit.rlim_cur = full ? 0 : limit.rlim_max;
    return prlimit(pid, RLIMIT_FSIZE, &limit, nullptr) == 0;
}

// The isRunning() check matters: processId() is 0 without a process, and kill(0, SIGSTOP) would
// stop the test's own process group. A stopped process acts on SIGTERM only after SIGCONT, so lift
// the pause before terminate(); kill() works on a paused one too.
bool ServiceProcess::pause(bool paused) {
    return isRunning() &&
           ::kill(static_cast<pid_t>(process_.processId()), paused ? SIGSTOP : SIGCONT) == 0;
}

ServiceProcess::~ServiceProcess() {
    if (isRunning()) {
        kill();
    }
}

QStringList ServiceProcess::arguments() const {
    QStringList arguments{QStringLiteral("--data-dir"), QString::fromStdString(dataDirectory_),
                          QStringLiteral("--sounds"), testSounds()};
    if (!sound_) {
        arguments.append(QStringLiteral("--no-sound"));
    }
    return arguments + extraArguments_;
}

bool ServiceProcess::start() {
    // Built anew at each start, so that enableSound() takes effect on a restart.
    process_.setArguments(arguments());
    process_.start();
    if (!process_.waitForStarted(startTimeout)) {
        return false;
    }
    QDBusConnectionInterface* bus = bus_.connection().interface();
    // Also stops waiting when the process exits early, instead of using up the whole timeout; the
    // isRunning() after it tells the two outcomes apart.
    return waitFor([&] {
               return bus->isServiceRegistered(alarm_service::busName).value() || !isRunning();
           }) &&
           isRunning();
}

void ServiceProcess::kill() {
    process_.kill();
    process_.waitForFinished(startTimeout);
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    QDBusConnectionInterface* bus = bus_.connection().interface();
    // Without this wait a start() right after could see the old owner's name and report success
    // too soon.
    waitFor([&] { return !bus->isServiceRegistered(alarm_service::busName).value(); });
}

// Gives no exit code after a timeout, after an end by a signal, or when the process had already
// finished, since waitForFinished() returns false then.
std::optional<int> ServiceProcess::terminate() {
    process_.terminate();
    const bool ended = process_.waitForFinished(startTimeout);
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    QDBusConnectionInterface* bus = bus_.connection().interface();
    waitFor([&] { return !bus->isServiceRegistered(alarm_service::busName).value(); });
    if (!ended || process_.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return process_.exitCode();
}

// The second process gets the same bus addresses, zone and data folder, but not the limits of
// fillDisk() or dropWakeAlarm(), which are applied through process_ alone.
std::pair<int, QString> ServiceProcess::runAnother() const {
    QProcess another;
    another.setProcessEnvironment(process_.processEnvironment());
    another.start(process_.program(), arguments());
    another.waitForFinished(startTimeout);
    return {another.exitCode(), QString::fromUtf8(another.readAllStandardError())};
}

// Takes what has arrived so far without waiting. errors_ keeps the output of earlier runs as well,
// so a text found here may come from before a restart.
QString ServiceProcess::errorOutput() {
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    return errors_;
}

// The order of the members counts: `data` exists before the service is given its path, and is
// removed only after the service's destructor has killed the process.
ServiceHarness::ServiceHarness(const PrivateBus& bus, QStringList extraArguments,
                               const QString& zone)
    : service(bus, data.path(), std::move(extraArguments), zone),
      manager(alarm_service::busName, alarm_service::objectPath, bus.connection()),
      settings(alarm_service::busName, alarm_service::settingsPath, bus.connection()) {}

void ServiceHarness::sync() {
    sync(manager.connection());
}

// D-Bus keeps the order of messages from one connection to one receiver, so the answer to this
// read comes after the earlier messages were received. The answer itself is dropped; a call on
// another connection would prove nothing about this one.
void ServiceHarness::sync(QDBusConnection connection) {
    QDBusMessage get = servicePropertyCall(QStringLiteral("app.albrisa.NotificationCenter1"),
                                           QStringLiteral("PlatformVersion"));
    connection.call(get, QDBus::Block, startTimeout);
}

void ServiceHarness::authorize() {
    auto reply = settings.SetAuthorization(QStringLiteral("authorized"));
    reply.waitForFinished();
    if (reply.isError()) {
        qFatal("SetAuthorization failed: %s", qPrintable(reply.error().message()));
    }
}

// A failed call gives an empty list, just like a service without alarms.
QList<QVariantMap> ServiceHarness::alarms() {
    auto reply = manager.Alarms();
    reply.waitForFinished();
    return reply.isError() ? QList<QVariantMap>{} : reply.value();
}

std::optional<QVariantMap> ServiceHarness::alarm(const QString& id) {
    for (const QVariantMap& alarm : alarms()) {
        if (alarm.value(QStringLiteral("id")).toString() == id) {
            return alarm;
        }
    }
    return std::nullopt;
}

QDBusError ServiceHarness::scheduleFixed(const QString& id, const QString& kind, double at,
                                         const QString& sound) {
    auto reply = manager.ScheduleFixed(id, kind, at, sound);
    reply.waitForFinished();
    return reply.error();
}

QDBusError ServiceHarness::scheduleWeekly(const QString& id, const QString& kind, int weekday,
                                          int hour, int minute, const QString& sound) {
    auto reply =
        manager.ScheduleWeekly(id, kind, uchar(weekday), uchar(hour), uchar(minute), sound);
    reply.waitForFinished();
    return reply.error();
}

QString alarmdProgram() {
    return QStringLiteral(ALBRISA_ALARMD);
}

QString testSounds() {
    return QStringLiteral(ALBRISA_TEST_SOUNDS);
}

double now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count() - 978307200.0;
}

int serviceWeekday(double at) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(
        qint64(std::floor(Timestamp{at}.toUnix())), QTimeZone(serviceZone.toUtf8()));
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1, Monday 2 and Saturday 7.
    return local.date().dayOfWeek() % 7 + 1;
}

QString zoneWithNextMinuteIn(int seconds) {
    // The local clock reads UTC + offset; the offset's seconds make the local second count reach
    // a whole minute `seconds` from now. Whole-minute offsets from 2001 UTC are whole minutes.
    const int second = static_cast<int>(std::floor(now())) % 60;
    // At second 10 with `seconds` 5 the offset is 44, so the local second is 54 and the minute is
    // at most 6 s away. The extra 1 keeps the wait from falling below `seconds` within the current
    // second. Adding 60 after the first % handles negatives: second 50 with `seconds` 30 gives
    // -21, hence 39.
    const int offset = ((60 - seconds - second - 1) % 60 + 60) % 60;
    return QStringLiteral("GMT+00:00:%1").arg(offset, 2, 10, QLatin1Char('0'));
}

std::pair<QVariantMap, double> triggerAhead(int seconds) {
    constexpr double referenceUnix = 978307200; // 2001-01-01 UTC in Unix seconds
    // Rounding down first makes the instant match the map, which has no fractions: from 100.7 with
    // `seconds` 5 it is 105, really 4.3 s ahead.
    const double at = std::floor(now()) + seconds;
    const QDateTime local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(at + referenceUnix),
                                                          QTimeZone("Europe/Madrid"));
    return {QVariantMap{{"year", local.date().year()},
                        {"month", local.date().month()},
                        {"day", local.date().day()},
                        {"hour", local.time().hour()},
                        {"minute", local.time().minute()},
                        {"second", local.time().second()}},
            at};
}

QString alarmId(int n) {
    // Pads `n` with zeros to the 12 digits of the last group: 7 gives 000000000007.
    return QStringLiteral("6F1C2B3A-4D5E-4F60-8172-%1").arg(n, 12, 10, QLatin1Char('0'));
}

void deliverPending() {
    QCoreApplication::processEvents();
}

bool changeStoredRow(const std::filesystem::path& database, const char* update, const QString& id,
                     double value) {
    sqlite3* db = nullptr;
    bool changed =
        sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
    changed = changed && sqlite3_prepare_v2(db, update, -1, &statement, nullptr) == SQLITE_OK;
    const QByteArray idText = id.toUtf8();
    changed = changed && sqlite3_bind_double(statement, 1, value) == SQLITE_OK &&
              sqlite3_bind_text(statement, 2, idText.constData(), int(idText.size()),
                                SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) == 1;
    // Reached after failures too: finalizing a null statement does nothing, and a handle whose
    // opening failed must still be closed.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return changed;
}

std::optional<double> storedNumber(const std::filesystem::path& database, const char* select,
                                   const QString& id) {
    sqlite3* db = nullptr;
    std::optional<double> number;
    sqlite3_stmt* statement = nullptr;
    const QByteArray idText = id.toUtf8();
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, select, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, idText.constData(), int(idText.size()), SQLITE_TRANSIENT) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        number = sqlite3_column_double(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return number;
}

} // namespace albrisa::test
