#pragma once

#include "bus/alarm_manager_proxy.h"
#include "bus/system_settings_proxy.h"
#include "support/private_bus.h"
#include "support/temporary_directory.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

namespace albrisa::test {

// The zone the service runs in unless a test gives another.
inline const QString serviceZone = QStringLiteral("Europe/Madrid");

// The real albrisa-alarmd as a child process on the private bus, without sound, with its data
// in a folder of the caller's and the source tree's sounds, in the zone `zone` (TZ).
class ServiceProcess {
public:
    ServiceProcess(const PrivateBus& bus, std::filesystem::path dataDirectory,
                   QStringList extraArguments = {}, const QString& zone = serviceZone);
    ~ServiceProcess();

    // Starts it and waits until it owns its bus name.
    bool start();
    // kill -9, and waits until the bus has dropped the name.
    void kill();
    // SIGTERM, as the session's end sends; its exit code, absent when it did not end by itself.
    std::optional<int> terminate();
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    qint64 processId() const { return process_.processId(); }
    // Lets the next start() play sounds on the sound server of PULSE_SERVER.
    void enableSound() { sound_ = true; }
    // From now on, and at every start, each write of the service to a file fails as on a full
    // disk (a file size limit of 0 bytes); false lifts it.
    bool fillDisk(bool full);
    // From the next start on, runs without CAP_WAKE_ALARM (dropped from the bounding set, as
    // setpriv --bounding-set=-wake_alarm does).
    void dropWakeAlarm() { withoutWakeAlarm_ = true; }
    // Stops the process where it stands (SIGSTOP), as a suspend does, or lets it go on.
    bool pause(bool paused);
    // Runs a second process with the same arguments and gives its exit code and error output.
    std::pair<int, QString> runAnother() const;
    QString errorOutput();

private:
    QStringList arguments() const;

    const PrivateBus& bus_;
    std::filesystem::path dataDirectory_;
    QStringList extraArguments_;
    bool sound_ = false;
    bool diskFull_ = false;
    bool withoutWakeAlarm_ = false;
    QProcess process_;
    QString errors_;
};

// One service on the private bus with its two clients, for one test.
class ServiceHarness {
public:
    explicit ServiceHarness(const PrivateBus& bus, QStringList extraArguments = {},
                            const QString& zone = serviceZone);

    TemporaryDirectory data;
    ServiceProcess service;
    AlarmManagerProxy manager;
    SystemSettingsProxy settings;

    // Starts (or restarts) the service; false when it did not come up.
    bool start() { return service.start(); }
    // Returns once the service has handled what this process sent it before through the
    // harness's connection, or through `connection`, such as a notification server's reply to
    // its Notify: a press that follows cannot overtake it.
    void sync();
    void sync(QDBusConnection connection);
    void authorize();

    QList<QVariantMap> alarms();
    std::optional<QVariantMap> alarm(const QString& id);
    // The error of the call, empty (NoError) on success.
    QDBusError scheduleFixed(const QString& id, const QString& kind, double at,
                             const QString& sound = {});
    QDBusError scheduleWeekly(const QString& id, const QString& kind, int weekday, int hour,
                              int minute, const QString& sound = {});

    std::filesystem::path databasePath() const { return data.path() / "alarms.sqlite"; }
};

// The albrisa-alarmd under test and the sound folder it is given.
QString alarmdProgram();
QString testSounds();
// Seconds since 2001-01-01 UTC now.
double now();
// A zone (a fixed offset with seconds, as ICU writes it: "GMT+00:00:37") in which the next whole
// minute of the local clock is between `seconds` and `seconds` + 1 ahead, so that a test waiting
// for the next minute waits that long and no longer.
QString zoneWithNextMinuteIn(int seconds);
// The weekday (1 = Sunday), as the alarm framework numbers it, of an instant (seconds since
// 2001-01-01 UTC) in the service's zone.
int serviceWeekday(double at);
// A one-shot notification trigger at the whole second `seconds` ahead as Madrid's clocks read
// it (the service runs in Madrid), and that instant in seconds since 2001-01-01 UTC.
std::pair<QVariantMap, double> triggerAhead(int seconds);
// A canonical upper-case UUID that differs by `n`.
QString alarmId(int n);
// Lets the event loop deliver what has already arrived.
void deliverPending();
// Runs `update` ("UPDATE table SET column = ?1 WHERE id = ?2") on the stopped service's store,
// as if time had passed while it was down; true when exactly one row changed.
bool changeStoredRow(const std::filesystem::path& database, const char* update, const QString& id,
                     double value);
// A number the stopped service stored (`select`: "SELECT column FROM table WHERE id = ?1");
// absent for NULL or no row.
std::optional<double> storedNumber(const std::filesystem::path& database, const char* select,
                                   const QString& id);

} // namespace albrisa::test
