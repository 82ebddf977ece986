#include "alarmd/alarms/alarm_scheduler.h"

#include "alarmd/alarms/alarm_database.h"
#include "alarmd/alarms/alarm_timing.h"
#include "alarmd/wall_clock_timer.h"

#include <QtDebug>

#include <algorithm>

namespace albrisa::alarmd {

AlarmScheduler::AlarmScheduler(AlarmDatabase& database, WallClockTimer& timer,
                               CalendarSource calendar, QObject* parent)
    : QObject(parent), database_(database), timer_(timer), calendar_(std::move(calendar)) {
    connect(&timer_, &WallClockTimer::expired, this, &AlarmScheduler::update);
    connect(&timer_, &WallClockTimer::clockChanged, this, &AlarmScheduler::recompute);
}

std::expected<void, std::string> AlarmScheduler::start() {
    auto stored = database_.alarms();
    if (!stored) {
        return std::unexpected(stored.error());
    }
    const Timestamp now = WallClockTimer::now();
    const Calendar calendar = calendar_();
    std::vector<ServiceAlarm> ringingAgain;
    for (ServiceAlarm& alarm : *stored) {
        auto resumed = alarm_timing::resumed(alarm, now, calendar);
        if (!resumed) {
            if (!database_.remove(alarm.id)) {
                qWarning("albrisa-alarmd: could not remove the missed alarm %s", alarm.id.c_str());
            }
            continue;
        }
        if (!store(*resumed)) {
            // Kept in memory all the same: it must still ring.
            alarms_.push_back(*resumed);
        }
        if (resumed->isAlerting()) {
            ringingAgain.push_back(*resumed);
        }
    }
    std::sort(alarms_.begin(), alarms_.end(),
              [](const ServiceAlarm& a, const ServiceAlarm& b) { return a.id < b.id; });
    for (const ServiceAlarm& alarm : ringingAgain) {
        emit ringStarted(alarm);
    }
    update();
    return {};
}

bool AlarmScheduler::holds(const std::string& id) const {
    return std::any_of(alarms_.begin(), alarms_.end(),
                       [&](const ServiceAlarm& alarm) { return alarm.id == id; });
}

std::vector<ServiceAlarm>::iterator AlarmScheduler::find(const std::string& id) {
    return std::find_if(alarms_.begin(), alarms_.end(),
                        [&](const ServiceAlarm& alarm) { return alarm.id == id; });
}

std::expected<void, std::string> AlarmScheduler::store(const ServiceAlarm& alarm) {
    if (auto saved = database_.save(alarm); !saved) {
        qWarning("albrisa-alarmd: could not write the alarm %s: %s", alarm.id.c_str(),
                 saved.error().c_str());
        return saved;
    }
    const auto at = std::lower_bound(
        alarms_.begin(), alarms_.end(), alarm.id,
        [](const ServiceAlarm& held, const std::string& id) { return held.id < id; });
    if (at != alarms_.end() && at->id == alarm.id) {
        *at = alarm;
    } else {
        alarms_.insert(at, alarm);
    }
    return {};
}

bool AlarmScheduler::drop(const std::string& id) {
    const auto at = find(id);
    if (at == alarms_.end()) {
        return false;
    }
    if (auto removed = database_.remove(id); !removed) {
        qWarning("albrisa-alarmd: could not remove the alarm %s: %s", id.c_str(),
                 removed.error().c_str());
        return false;
    }
    const bool wasRinging = at->isAlerting();
    alarms_.erase(at);
    if (wasRinging) {
        emit ringEnded(QString::fromStdString(id));
    }
    return true;
}

std::expected<void, std::string> AlarmScheduler::schedule(ServiceAlarm alarm) {
    const auto previous = find(alarm.id);
    const bool wasRinging = previous != alarms_.end() && previous->isAlerting();
    if (alarm.isWeekly()) {
        alarm = alarm_timing::recomputed(std::move(alarm), WallClockTimer::now(), calendar_());
    }
    alarm.alertingSince = std::nullopt;
    if (auto stored = store(alarm); !stored) {
        return stored;
    }
    if (wasRinging) {
        emit ringEnded(QString::fromStdString(alarm.id));
    }
    update();
    emit alarmsChanged();
    return {};
}

void AlarmScheduler::cancel(const std::string& id) {
    if (drop(id)) {
        arm();
        emit alarmsChanged();
    }
}

void AlarmScheduler::cancelAll() {
    if (alarms_.empty()) {
        return;
    }
    if (auto removed = database_.removeAll(); !removed) {
        qWarning("albrisa-alarmd: could not remove the alarms: %s", removed.error().c_str());
        return;
    }
    std::vector<ServiceAlarm> gone;
    gone.swap(alarms_);
    for (const ServiceAlarm& alarm : gone) {
        if (alarm.isAlerting()) {
            emit ringEnded(QString::fromStdString(alarm.id));
        }
    }
    arm();
    emit alarmsChanged();
}

void AlarmScheduler::stop(const std::string& id) {
    const auto at = find(id);
    if (at == alarms_.end() || !at->isAlerting()) {
        return;
    }
    const auto after = alarm_timing::afterRing(*at, WallClockTimer::now(), calendar_());
    const bool changed = after ? store(*after).has_value() : drop(id);
    if (!changed) {
        return;
    }
    if (after) {
        emit ringEnded(QString::fromStdString(id));
    }
    arm();
    emit alarmsChanged();
}

void AlarmScheduler::recompute() {
    const Timestamp now = WallClockTimer::now();
    const Calendar calendar = calendar_();
    bool changed = false;
    for (const ServiceAlarm& alarm : std::vector(alarms_)) {
        if (alarm_timing::isDue(alarm, now)) {
            continue; // rings in update()
        }
        const ServiceAlarm moved = alarm_timing::recomputed(alarm, now, calendar);
        if (moved != alarm) {
            changed = store(moved).has_value() || changed;
        }
    }
    if (changed) {
        emit alarmsChanged();
    }
    update();
}

// Starts the due rings and ends the rings that rang out, then arms the timer for what is next.
void AlarmScheduler::update() {
    const Timestamp now = WallClockTimer::now();
    const Calendar calendar = calendar_();
    bool changed = false;
    std::vector<ServiceAlarm> started;
    for (const ServiceAlarm& alarm : std::vector(alarms_)) {
        if (alarm_timing::hasRungOut(alarm, now)) {
            const auto after = alarm_timing::afterRing(alarm, now, calendar);
            if (after ? store(*after).has_value() : drop(alarm.id)) {
                if (after) {
                    emit ringEnded(QString::fromStdString(alarm.id));
                }
                changed = true;
            }
        } else if (alarm_timing::isTooLate(alarm, now)) {
            changed = (alarm.isWeekly()
                           ? store(alarm_timing::recomputed(alarm, now, calendar)).has_value()
                           : drop(alarm.id)) ||
                      changed;
        } else if (alarm_timing::isDue(alarm, now)) {
            const ServiceAlarm ringing = alarm_timing::ringing(alarm, now, calendar);
            if (!store(ringing)) {
                // Ring all the same: a late write must not silence the alarm.
                *find(alarm.id) = ringing;
            }
            started.push_back(ringing);
            changed = true;
        }
    }
    arm();
    if (changed) {
        emit alarmsChanged();
    }
    for (const ServiceAlarm& alarm : started) {
        emit ringStarted(alarm);
    }
}

void AlarmScheduler::arm() {
    timer_.arm(alarm_timing::nextEvent(alarms_));
}

} // namespace albrisa::alarmd
