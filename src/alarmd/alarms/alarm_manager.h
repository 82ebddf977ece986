#pragma once

#include "bus/caller_check.h"

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <expected>
#include <optional>
#include <string>

namespace albrisa {
class SoundLibrary;
}

namespace albrisa::alarmd {

class AlarmScheduler;
class AuthorizationState;
class PermissionPrompt;
struct ServiceAlarm;

// The object behind app.albrisa.AlarmManager1: checks the caller and every argument, then hands
// the request to the scheduler. A refused call changes nothing; a change is stored and its
// signal sent before the call's reply. Every call is answered by hand once the bus has told the
// caller's user (CallerGate): the slots' return values are not sent.
class AlarmManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_PROPERTY(QString Authorization READ authorization)
    Q_PROPERTY(uint PlatformVersion READ platformVersion)
public:
    struct Limits {
        uint platformVersion = 26;
        int maximumAlarms = 64;
    };

    AlarmManager(AlarmScheduler& scheduler, AuthorizationState& authorization,
                 PermissionPrompt& prompt, const SoundLibrary& sounds, Limits limits,
                 QObject* parent = nullptr);

    QString authorization() const;
    uint platformVersion() const { return limits_.platformVersion; }

    // One alarm as the interface describes it.
    static QVariantMap describe(const ServiceAlarm& alarm);
    QList<QVariantMap> describeAll() const;

public slots:
    void ScheduleFixed(const QString& id, const QString& kind, double at, const QString& sound);
    void ScheduleWeekly(const QString& id, const QString& kind, uchar weekday, uchar hour,
                        uchar minute, const QString& sound);
    void Cancel(const QString& id);
    void Stop(const QString& id);
    QList<QVariantMap> Alarms();
    QString RequestAuthorization();
    void OpenSettings();

signals:
    void AlarmsChanged(const QList<QVariantMap>& alarms);
    void RingStarted(const QString& id);
    void AuthorizationChanged(const QString& authorization);

private:
    void schedule(HeldCall& call, const std::expected<ServiceAlarm, std::string>& request);
    // Shows the question; with a call, answers it with the authorization once the user has.
    void ask(std::optional<HeldCall> call);
    static void replyToWrite(HeldCall& call, const std::expected<void, std::string>& written);

    AlarmScheduler& scheduler_;
    AuthorizationState& authorization_;
    PermissionPrompt& prompt_;
    const SoundLibrary& sounds_;
    Limits limits_;
    CallerGate callers_;
};

} // namespace albrisa::alarmd
