/*
 * Ties logind's sleep signals to the wake-ups by means of two locks, each held as a file
 * descriptor. start() subscribes to the signal and asks for the delay lock; going to sleep renews
 * the wake-up and then drops that lock, and resuming asks for a new one. keepAwake() runs apart
 * from that cycle and holds the block lock while it is wanted. The bus calls are asynchronous, so
 * counters tell a late renewal or a late block lock from a current one.
 */
#include "alarmd/wakeups/sleep_inhibitor.h"

#include "alarmd/wakeups/wake_ups.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

namespace albrisa::alarmd {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString interface = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

SleepInhibitor::SleepInhibitor(QDBusConnection bus, WakeUps& wakeUps, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), wakeUps_(wakeUps) {}

void SleepInhibitor::start() {
    if (!bus_.isConnected()) {
        qWarning("albrisa-alarmd: no system bus: a suspend does not wait for the next wake-up");
        return;
    }
    // Matched by path and interface, not by name, so that no lookup of the name's owner waits;
    // the sender is checked against the name's owner.
    logind_ = new NameOwner(bus_, service, this);
    bus_.connect(QString(), path, interface, QStringLiteral("PrepareForSleep"), this,
                 SLOT(onPrepareForSleep(bool)));
    take();
}

void SleepInhibitor::take() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Albrisa")
         << QStringLiteral("Requesting the next alarm's wake-up") << QStringLiteral("delay");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                if (reply.isError()) {
                    if (!warned_) {
                        warned_ = true;
                        qWarning("albrisa-alarmd: logind does not delay sleep for the alarms: %s",
                                 qPrintable(reply.error().message()));
                    }
                    return;
                }
                // Until this is set, onPrepareForSleep() returns early, so sleep signals count
                // only after logind has granted a lock once.
                answered_ = true;
                lock_ = reply.value();
            });
}

void SleepInhibitor::keepAwake(bool awake) {
    // A repeated value neither asks again nor disturbs a lock held or on its way. After a refusal,
    // a new request therefore needs a false in between.
    if (awake == wantsAwake_) {
        return;
    }
    wantsAwake_ = awake;
    // With true, false, true the requests are 1, 2 and 3: the answer to 1 finds 3 here and is
    // dropped, the answer to 3 is kept.
    const std::uint64_t request = ++awakeRequests_;
    if (!awake) {
        awake_ = QDBusUnixFileDescriptor(); // closing our end releases the lock
        return;
    }
    if (!bus_.isConnected()) {
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Albrisa")
         << QStringLiteral("An alarm is ringing") << QStringLiteral("block");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                if (reply.isError()) {
                    // Without logind at all, the delay lock's warning has said it.
                    if (!warnedAwake_ && !warned_) {
                        warnedAwake_ = true;
                        qWarning("albrisa-alarmd: logind does not keep the device awake while an "
                                 "alarm rings: %s",
                                 qPrintable(reply.error().message()));
                    }
                    return;
                }
                // Rung out before the answer came: the lock goes with the reply.
                if (request == awakeRequests_) {
                    awake_ = reply.value();
                }
            });
}

void SleepInhibitor::onPrepareForSleep(bool sleeping) {
    if (!answered_ || !logind_->sent(message())) {
        return;
    }
    // Both directions count: a sleep numbered 1 is followed by a resume numbered 2, so a renewal
    // for 1 that ends late no longer matches and leaves the lock taken on resume alone.
    const std::uint64_t sleep = ++sleeps_;
    if (sleeping) {
        wakeUps_.renew([this, sleep] {
            if (sleep == sleeps_) {
                // Closing the descriptor is what lets logind go on with the suspend, hence only
                // after the renewal is done.
                lock_ = QDBusUnixFileDescriptor();
            }
        });
        return;
    }
    // The previous lock was given up for the sleep just ended; the next sleep needs its own.
    take();
    emit resumed();
}

} // namespace albrisa::alarmd
