#pragma once

#include "bus/name_owner.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <cstdint>

namespace albrisa::alarmd {

class WakeUps;

// Holds logind's delay lock on sleep (org.freedesktop.login1.Manager.Inhibit, what "sleep", mode
// "delay"), so that a suspend waits until the next alarm's wake-up is requested: on
// PrepareForSleep(true) the wake-up is asked for again and the lock released once it is in
// place; on PrepareForSleep(false) a new lock is taken and resumed() tells the schedulers to look
// at their instants at once. While an alarm rings it also holds a block lock on sleep and idle,
// so that a device woken for the alarm is not put back to sleep by its power manager before the
// user hears it. Without logind the service says so once and goes on.
class SleepInhibitor : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // `bus` is the system bus (logind's).
    SleepInhibitor(QDBusConnection bus, WakeUps& wakeUps, QObject* parent = nullptr);

    // Takes the lock and listens for sleeps.
    void start();
    bool holdsLock() const { return lock_.isValid(); }
    bool keepsAwake() const { return awake_.isValid(); }

public slots:
    // Takes the block lock (true) or lets it go (false).
    void keepAwake(bool awake);

signals:
    void resumed();

private slots:
    void onPrepareForSleep(bool sleeping);

private:
    void take();

    QDBusConnection bus_;
    WakeUps& wakeUps_;
    QDBusUnixFileDescriptor lock_;
    NameOwner* logind_ = nullptr; // signals from anyone but logind's name's owner are ignored
    bool answered_ = false;       // logind has answered an Inhibit
    std::uint64_t sleeps_ = 0;    // a renewal finished after the resume releases nothing
    bool warned_ = false;
    QDBusUnixFileDescriptor awake_; // the block lock, while an alarm rings
    bool wantsAwake_ = false;
    std::uint64_t awakeRequests_ = 0; // an answer to an older request is let go
    bool warnedAwake_ = false;
};

} // namespace albrisa::alarmd
