/*
 * Collects the instants of the followed timers and passes the earliest future one to a single
 * active provider. Each armed() signal updates the map and leads through update() to a request
 * when the result has changed. choose() picks the provider whenever the power manager's bus name
 * changes owner, and use() moves the request from the old provider to the new one. When a provider
 * reports a wake-up, the next instant is requested before woken() goes out, so listeners that arm
 * their timers again start from a current request.
 */
#include "alarmd/wakeups/wake_ups.h"

#include "alarmd/wakeups/alarm_timer_wake_up.h"
#include "alarmd/wakeups/instant_timer.h"
#include "alarmd/wakeups/power_manager_wake_up.h"
#include "alarmd/wakeups/service_clock.h"
#include "bus/bus_daemon.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

#include <cmath>
#include <utility>

namespace albrisa::alarmd {

WakeUps::WakeUps(QDBusConnection bus, QString service, const ServiceClock& clock, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), service_(std::move(service)), clock_(clock),
      watcher_(PowerManagerWakeUp::serviceName, bus_, QDBusServiceWatcher::WatchForOwnerChange),
      alarmTimer_(AlarmTimerWakeUp::create()) {
    if (alarmTimer_) {
        connect(alarmTimer_.get(), &AlarmTimerWakeUp::fired, this, &WakeUps::onWoken);
    }
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                choose(!newOwner.isEmpty());
            });
    // Until the bus says whether the power manager runs, the process's own means serve.
    choose(false);
    QDBusMessage ask = busDaemonCall(QStringLiteral("NameHasOwner"));
    ask << PowerManagerWakeUp::serviceName;
    auto* reply = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(reply, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<bool> runs = *w;
        // The name watcher may have reported the power manager before this answer came; choosing
        // again would only tear down and rebuild the same provider.
        if (runs.isValid() && runs.value() && !powerManager_) {
            choose(true);
        }
    });
}

WakeUps::~WakeUps() = default;

void WakeUps::follow(const InstantTimer& timer) {
    // The entry stays empty, and so is passed over by earliest(), until the timer is next armed.
    // The address serves only as a key.
    instants_[&timer] = std::nullopt;
    connect(&timer, &InstantTimer::armed, this,
            [this, key = &timer](std::optional<Timestamp> instant) {
                instants_[key] = instant;
                update();
            });
}

QString WakeUps::providerName() const {
    return provider_->name();
}

void WakeUps::renew(std::function<void()> done) {
    // Unlike update(), this asks even when the instant is unchanged, because the caller waits for
    // `done` and must get it from the provider.
    requested_ = earliest();
    provider_->request(requested_, std::move(done));
}

void WakeUps::choose(bool powerManagerRuns) {
    // An old manager takes its wake-up back as it goes, and frees the callback's path.
    if (provider_ != nullptr && provider_ == powerManager_.get()) {
        // Cleared before the reset below destroys the object, so that use() neither sends a
        // request to a dead provider nor mistakes a new one at the same address for it.
        provider_ = nullptr;
    }
    powerManager_.reset();
    if (powerManagerRuns) {
        auto manager = std::make_unique<PowerManagerWakeUp>(bus_, service_);
        if (manager->publish()) {
            connect(manager.get(), &PowerManagerWakeUp::woken, this, &WakeUps::onWoken);
            powerManager_ = std::move(manager);
        } else {
            qWarning("albrisa-alarmd: cannot take the power manager's call back; not using it");
        }
    }
    if (powerManager_) {
        use(*powerManager_);
    } else if (alarmTimer_) {
        use(*alarmTimer_);
    } else {
        use(none_);
    }
}

void WakeUps::use(WakeUpProvider& provider) {
    // Without a change of provider the request in place stands; this happens when the power
    // manager goes away and the fallback already serves.
    if (provider_ == &provider) {
        return;
    }
    if (provider_ != nullptr) {
        // The provider being left must not wake the machine for an instant the new one now looks
        // after.
        provider_->request(std::nullopt, [] {});
    }
    provider_ = &provider;
    if (provider_ == &none_) {
        if (!toldNone_) {
            toldNone_ = true;
            qWarning("albrisa-alarmd: alarms will not wake the phone from suspend: no power "
                     "manager on the bus and no CAP_WAKE_ALARM");
        }
    } else {
        qInfo("albrisa-alarmd: wake-ups from suspend through %s", qPrintable(provider_->name()));
    }
    emit providerChanged(provider_->name());
    requested_ = earliest();
    provider_->request(requested_, [] {});
}

// The provider holds nothing now: what is next is asked for again, then the schedulers look.
void WakeUps::onWoken() {
    // The request is used up: emptying requested_ makes update() ask even if the earliest instant
    // is the same as before, while woken_ remembers which instant it was for.
    woken_ = std::exchange(requested_, std::nullopt);
    update();
    emit woken();
}

void WakeUps::update() {
    const auto next = earliest();
    if (next == requested_) {
        return;
    }
    requested_ = next;
    provider_->request(requested_, [] {});
}

std::optional<Timestamp> WakeUps::earliest() const {
    // An instant already past fires its timer at once: nothing to wake for.
    const Timestamp now = clock_.now();
    std::optional<Timestamp> next;
    const auto alreadyWoken = [&](Timestamp instant) {
        // Take an instant of 100.6 whose wake-up came at 100.0. At 100.2 both floors are 100, so
        // it is skipped and its own timer covers the rest. If the clock is set back to 95, 100 is
        // greater than 95 and the instant is requested again.
        return woken_ == instant && std::floor(instant.toUnix()) <= std::floor(now.toUnix());
    };
    for (const auto& [timer, instant] : instants_) {
        if (instant && *instant > now && !alreadyWoken(*instant) && (!next || *instant < *next)) {
            next = instant;
        }
    }
    return next;
}

} // namespace albrisa::alarmd
