/*
 * Schedules wake-ups with the desktop's power manager and holds at most one cookie at a time. A
 * request first gives back the held cookie, then asks for a new one without blocking. The reply
 * stores that cookie, or returns it if a later request has come in meanwhile. publish() has to
 * succeed before the manager's callback can reach this object.
 */
#include "alarmd/wakeups/power_manager_wake_up.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

#include <cmath>

namespace albrisa::alarmd {

namespace {

const QString managerPath = QStringLiteral("/org/kde/Solid/PowerManagement");
const QString managerInterface = QStringLiteral("org.kde.Solid.PowerManagement");

} // namespace

const QString PowerManagerWakeUp::serviceName = QStringLiteral("org.kde.Solid.PowerManagement");
const QString PowerManagerWakeUp::callbackPath = QStringLiteral("/app/albrisa/WakeUp");

PowerManagerWakeUp::PowerManagerWakeUp(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), service_(std::move(service)) {}

PowerManagerWakeUp::~PowerManagerWakeUp() {
    if (cookie_) {
        clear(*cookie_);
    }
    if (published_) {
        bus_.unregisterObject(callbackPath);
    }
}

bool PowerManagerWakeUp::publish() {
    // Exports only slots marked scriptable, here wakeupCallback().
    published_ = bus_.registerObject(callbackPath, this, QDBusConnection::ExportScriptableSlots);
    return published_;
}

void PowerManagerWakeUp::request(std::optional<Timestamp> instant, std::function<void()> done) {
    // Counted for disarming too, so a reply still on its way is then out of date. With requests 1
    // and 2 sent in a row, reply 1 finds requests_ at 2 and its cookie is cleared; reply 2 is
    // kept.
    const std::uint64_t id = ++requests_;
    if (cookie_) {
        clear(*cookie_);
        cookie_.reset();
    }
    if (!instant) {
        done();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, managerPath, managerInterface,
                                                       QStringLiteral("scheduleWakeup"));
    // Whole seconds, rounded down: waking a little early is harmless.
    call << service_ << QDBusObjectPath(callbackPath)
         << static_cast<qint64>(std::floor(instant->toUnix()));
    // Owned by this object, so if it is destroyed before the reply, `done` is not called.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, id, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    // A run of refusals is logged once; an accepted current request lets the next
                    // refusal be logged again.
                    if (!warned_) {
                        warned_ = true;
                        qWarning("albrisa-alarmd: the power manager refused a wake-up: %s",
                                 qPrintable(reply.error().message()));
                    }
                } else if (id == requests_) {
                    warned_ = false;
                    cookie_ = static_cast<int>(reply.value());
                } else {
                    clear(static_cast<int>(reply.value()));
                }
                done();
            });
}

void PowerManagerWakeUp::wakeupCallback(int cookie) {
    if (cookie_ && cookie == *cookie_) {
        // Forgotten before the signal, so a request() made in response does not try to clear a
        // used cookie.
        cookie_.reset();
        emit woken();
    }
}

void PowerManagerWakeUp::clear(int cookie) {
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, managerPath, managerInterface,
                                                       QStringLiteral("clearWakeup"));
    call << cookie;
    // Sent without waiting for a reply, so a failure to clear goes unnoticed here.
    bus_.send(call);
}

} // namespace albrisa::alarmd
