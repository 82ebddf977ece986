/*
 * Keeps the alarms in a list sorted by id, decides when they ring and mirrors the list to the
 * database. start() loads the stored alarms and has to run before the list means anything; from
 * then on the timer, a clock change and a new schedule lead to pass(), which ends, skips or starts
 * rings and arms the timer again. Changes other than a new schedule are made in memory first, and
 * an id whose write failed waits in unsaved_ until persist() succeeds for it. Listeners learn of
 * rings, missed wakes and list changes through signals.
 */
#include "alarmd/alarms/alarm_scheduler.h"

#include "alarmd/alarms/alarm_database.h"
#include "alarmd/alarms/alarm_timing.h"
#include "alarmd/store/authorization_state.h"
#include "alarmd/wakeups/instant_timer.h"
#include "alarmd/wakeups/service_clock.h"

#include <QtDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <iterator>
#include <string_view>
#include <utility>

namespace albrisa::alarmd {

namespace {

constexpr std::chrono::seconds retryInterval{30}; // between tries of a write the disk refused
// A ring's list update and write wait this long after RingStarted. The main thread then sleeps
// while the bus thread and the bus daemon carry the signal out; they would otherwise queue behind
// it on the same core.
constexpr std::chrono::milliseconds ringFollowUpDelay{10};

// The settings key of the last wake told as missed: seconds since 2001-01-01 UTC, as text.
constexpr std::string_view lastMissedKey = "alarms.lastMissed";

// The whole text has to be one finite number. stod stops at the first character it can't use, so
// "12x" gives used 2 against a size of 3 and is refused; "inf" and "nan" parse and need the
// isfinite check. Text without a number makes stod throw, which ends in nullopt too.
std::optional<Timestamp> instantFromText(const std::string& text) {
    try {
        std::size_t used = 0;
        const double seconds = std::stod(text, &used);
        if (used == text.size() && std::isfinite(seconds)) {
            return Timestamp{seconds};
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// The alarm that names a wake: its first main or test alarm, else its first.
const ServiceAlarm& wakeLeader(const std::vector<ServiceAlarm>& alarms) {
    const auto leader = std::ranges::find_if(
        alarms, [](const ServiceAlarm& alarm) { return alarm.kind != AlarmKind::retry; });
    // The list must not be empty, as front() needs an element; tellMissed() returns before this
    // call when it has nothing to tell.
    return leader != alarms.end() ? *leader : alarms.front();
}

bool byInstant(const ServiceAlarm& a, const ServiceAlarm& b) {
    const auto instant = [](const ServiceAlarm& alarm) {
        return alarm.alertingSince.value_or(alarm.next.value_or(Timestamp{}));
    };
    return instant(a) < instant(b);
}

} // namespace

AlarmScheduler::AlarmScheduler(AlarmDatabase& database, const ServiceClock& clock,
                               InstantTimer& timer, CalendarSource calendar, QObject* parent)
    : QObject(parent), database_(database), clock_(clock), timer_(timer),
      calendar_(std::move(calendar)) {
    connect(&timer_, &InstantTimer::expired, this, &AlarmScheduler::update);
    connect(&timer_, &InstantTimer::clockChanged, this, &AlarmScheduler::recompute);
    retry_.setSingleShot(true);
    retry_.setInterval(retryInterval);
    connect(&retry_, &QTimer::timeout, this, &AlarmScheduler::retryWrites);
    ringFollowUp_.setSingleShot(true);
    ringFollowUp_.setInterval(ringFollowUpDelay);
    connect(&ringFollowUp_, &QTimer::timeout, this, &AlarmScheduler::followUpRings);
}

AlarmScheduler::~AlarmScheduler() {
    // A ring that began less than 10 ms ago may still wait for ringFollowUp_, which will not fire
    // any more. A write that fails here joins unsaved_ and gets the last try below.
    writeStartedRings();
    // A last try, so that the next start reads what this one decided.
    if (!unsaved_.empty()) {
        retryWrites();
    }
    if (!unsaved_.empty()) {
        qWarning("albrisa-alarmd: %zu alarm changes were never written", unsaved_.size());
    }
}

std::expected<void, std::string> AlarmScheduler::start() {
    auto stored = database_.alarms();
    if (!stored) {
        return std::unexpected(stored.error());
    }
    if (const auto told = database_.setting(lastMissedKey); told && *told) {
        lastMissed_ = instantFromText(**told);
        // The wake told before the restart counts as the latest one, so that its re-rings, missed
        // while the service was down, are not told as a new wake.
        lastWake_ = lastMissed_;
    }
    const Timestamp now = clock_.now();
    const Calendar calendar = calendar_();
    std::vector<ServiceAlarm> ringingAgain;
    for (ServiceAlarm& alarm : *stored) {
        auto resumed = alarm_timing::resumed(alarm, now, calendar);
        if (!resumed) {
            (void)persist(alarm.id); // not in memory: removes it
            continue;
        }
        (void)store(*resumed);
        if (resumed->isAlerting()) {
            ringingAgain.push_back(*resumed);
        }
    }
    // Sent only after the loop, so that a listener that reads alarms() finds the whole list
    // loaded. pass() then joins these rings with the ones due now.
    for (const ServiceAlarm& alarm : ringingAgain) {
        emit ringStarted(alarm);
    }
    pass(std::move(ringingAgain));
    return {};
}

Timestamp AlarmScheduler::now() const {
    return clock_.now();
}

bool AlarmScheduler::holds(const std::string& id) const {
    return std::any_of(alarms_.begin(), alarms_.end(),
                       [&](const ServiceAlarm& alarm) { return alarm.id == id; });
}

std::vector<ServiceAlarm>::iterator AlarmScheduler::find(const std::string& id) {
    return std::find_if(alarms_.begin(), alarms_.end(),
                        [&](const ServiceAlarm& alarm) { return alarm.id == id; });
}

// Keeps the list sorted, which the binary search itself relies on. With A and C held, B finds C
// and goes in before it; a second B replaces the first.
void AlarmScheduler::put(const ServiceAlarm& alarm) {
    const auto at = std::lower_bound(
        alarms_.begin(), alarms_.end(), alarm.id,
        [](const ServiceAlarm& held, const std::string& id) { return held.id < id; });
    if (at != alarms_.end() && at->id == alarm.id) {
        *at = alarm;
    } else {
        alarms_.insert(at, alarm);
    }
}

std::expected<void, std::string> AlarmScheduler::store(const ServiceAlarm& alarm) {
    put(alarm);
    return persist(alarm.id);
}

// The id must not refer to the string inside alarms_: erase() destroys or moves that one, and the
// id is still needed for the signal and the write. The ring ends before the disk is touched.
std::expected<void, std::string> AlarmScheduler::drop(const std::string& id) {
    const auto at = find(id);
    if (at == alarms_.end()) {
        return {};
    }
    const bool wasRinging = at->isAlerting();
    alarms_.erase(at);
    if (wasRinging) {
        emit ringEnded(QString::fromStdString(id));
    }
    return persist(id);
}

// Looks the alarm up again instead of taking a copy, so a late retry writes the present state. If
// a stop could not be written and the alarm was then cancelled, the retry removes the row.
std::expected<void, std::string> AlarmScheduler::persist(const std::string& id) {
    const auto at = find(id);
    auto written = at != alarms_.end() ? database_.save(*at) : database_.remove(id);
    if (written) {
        wrote(id);
    } else {
        writeFailed(id, written.error());
    }
    return written;
}

std::expected<void, std::string> AlarmScheduler::persistIfUnsaved(const std::string& id) {
    if (!unsaved_.contains(id)) {
        return {};
    }
    return persist(id);
}

// With A and B waiting, a write of A that lands erases A and calls retryWrites(), which writes B.
// The nested wrote(B) finds the set empty and ends the failure state. While a retry loop runs,
// retrying_ keeps each landed write from starting another loop inside it.
void AlarmScheduler::wrote(const std::string& id) {
    unsaved_.erase(id);
    if (unsaved_.empty()) {
        if (writesFailed_) {
            writesFailed_ = false;
            qInfo("albrisa-alarmd: the alarms are written again");
        }
        return;
    }
    // A write that lands takes the ones that waited with it.
    if (!retrying_) {
        retryWrites();
    }
}

void AlarmScheduler::writeFailed(const std::string& id, const std::string& error) {
    if (!writesFailed_) {
        writesFailed_ = true;
        qWarning("albrisa-alarmd: could not write the alarms: %s; they take effect all the same "
                 "and are written again every %lld s",
                 error.c_str(),
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::seconds>(retry_.intervalAsDuration())
                         .count()));
    }
    unsaved_.insert(id);
    // A running timer is left alone; restarting it on each failure would put the retry off for as
    // long as new failures came in.
    if (!retry_.isActive()) {
        retry_.start();
    }
}

void AlarmScheduler::retryWrites() {
    retrying_ = true;
    // Goes over a copy, because a write that lands erases its id from unsaved_. The first failure
    // ends the round: the ids after it stay in the set, and writeFailed() has made sure the timer
    // runs.
    for (const std::string& id : std::set(unsaved_)) {
        if (!persist(id)) {
            break;
        }
    }
    retrying_ = false;
}

std::expected<void, std::string> AlarmScheduler::schedule(ServiceAlarm alarm) {
    const auto previous = find(alarm.id);
    const bool wasRinging = previous != alarms_.end() && previous->isAlerting();
    if (alarm.isWeekly()) {
        alarm = alarm_timing::recomputed(std::move(alarm), clock_.now(), calendar_());
    }
    // The replacement starts out silent, even when the alarm it replaces is ringing; that ring is
    // ended below, once the write has landed.
    alarm.alertingSince = std::nullopt;
    // Written first: a schedule the disk refused is no schedule.
    if (auto saved = database_.save(alarm); !saved) {
        return saved;
    }
    put(alarm);
    wrote(alarm.id);
    if (wasRinging) {
        emit ringEnded(QString::fromStdString(alarm.id));
    }
    // Arms the timer, and rings the alarm at once if its instant has already come.
    update();
    emit alarmsChanged();
    return {};
}

std::expected<void, std::string> AlarmScheduler::cancel(const std::string& id) {
    if (!holds(id)) {
        // Gone already; its removal may still wait for the disk.
        return persistIfUnsaved(id);
    }
    auto removed = drop(id);
    noteRinging();
    arm();
    emit alarmsChanged();
    return removed;
}

void AlarmScheduler::followAuthorization(const AuthorizationState& authorization) {
    connect(&authorization, &AuthorizationState::changed, this, [this, &authorization] {
        if (!authorization.isGranted()) {
            cancelAll();
        }
    });
}

void AlarmScheduler::cancelAll() {
    if (alarms_.empty()) {
        return;
    }
    // The list is emptied before the signals go out, so a listener that looks at it finds no alarm
    // left.
    std::vector<ServiceAlarm> gone;
    gone.swap(alarms_);
    for (const ServiceAlarm& alarm : gone) {
        if (alarm.isAlerting()) {
            emit ringEnded(QString::fromStdString(alarm.id));
        }
    }
    if (auto removed = database_.removeAll(); removed) {
        // With the table empty, no waiting write matters any more. The set is emptied first, so
        // wrote() only ends the failure state and starts no retries.
        const std::set<std::string> waiting = std::exchange(unsaved_, {});
        for (const std::string& id : waiting) {
            wrote(id);
        }
    } else {
        // The alarms are gone from memory, so the later retry of each id removes its row.
        for (const ServiceAlarm& alarm : gone) {
            writeFailed(alarm.id, removed.error());
        }
    }
    noteRinging();
    arm();
    emit alarmsChanged();
}

std::expected<void, std::string> AlarmScheduler::stop(const std::string& id) {
    const auto at = find(id);
    if (at == alarms_.end() || !at->isAlerting()) {
        // Not ringing; a stop that has not reached the disk yet is tried again.
        return persistIfUnsaved(id);
    }
    const auto after = alarm_timing::afterRing(*at, clock_.now(), calendar_());
    std::expected<void, std::string> written;
    if (after) {
        // store() does not announce the end of a ring, while drop() does, hence the signal in this
        // branch only.
        written = store(*after);
        emit ringEnded(QString::fromStdString(id));
    } else {
        written = drop(id);
    }
    noteRinging();
    arm();
    emit alarmsChanged();
    return written;
}

void AlarmScheduler::recompute() {
    const Timestamp now = clock_.now();
    const Calendar calendar = calendar_();
    bool changed = false;
    for (const ServiceAlarm& alarm : std::vector(alarms_)) {
        // Moving a due weekly alarm on from now would lose the ring it is due for.
        if (alarm_timing::isDue(alarm, now)) {
            continue; // rings in update()
        }
        const ServiceAlarm moved = alarm_timing::recomputed(alarm, now, calendar);
        if (moved != alarm) {
            (void)store(moved);
            changed = true;
        }
    }
    if (changed) {
        emit alarmsChanged();
    }
    update();
}

void AlarmScheduler::update() {
    pass({});
}

void AlarmScheduler::pass(std::vector<ServiceAlarm> alert) {
    const Timestamp now = clock_.now();
    const Calendar calendar = calendar_();
    bool changed = false;
    std::vector<ServiceAlarm> started;
    std::vector<ServiceAlarm> tooLate;
    // A copy of the alarms with something to do now: the loop changes the list.
    std::vector<ServiceAlarm> acting;
    // The order of the tests below matters, as an alarm takes the first branch that fits: a ring
    // that has lasted its time is ended, then an instant missed by too much is set aside, and only
    // what remains may ring.
    std::ranges::copy_if(alarms_, std::back_inserter(acting), [&](const ServiceAlarm& alarm) {
        return alarm_timing::hasRungOut(alarm, now) || alarm_timing::isTooLate(alarm, now) ||
               alarm_timing::isDue(alarm, now);
    });
    for (const ServiceAlarm& alarm : acting) {
        if (alarm_timing::hasRungOut(alarm, now)) {
            if (const auto after = alarm_timing::afterRing(alarm, now, calendar)) {
                (void)store(*after);
                emit ringEnded(QString::fromStdString(alarm.id));
            } else {
                (void)drop(alarm.id);
            }
            changed = true;
        } else if (alarm_timing::isTooLate(alarm, now)) {
            // Copied before the alarm moves on, because tellMissed() needs the instant that was
            // missed.
            tooLate.push_back(alarm);
            if (alarm.isWeekly()) {
                (void)store(alarm_timing::recomputed(alarm, now, calendar));
            } else {
                (void)drop(alarm.id);
            }
            changed = true;
        } else if (alarm_timing::isDue(alarm, now)) {
            // Written shortly after its sound starts: should the process die first, the stored
            // alarm is still due and rings again at the next start.
            const ServiceAlarm ringing = alarm_timing::ringing(alarm, now, calendar);
            put(ringing);
            started.push_back(ringing);
            // A re-ring does not move lastWake_, so the late window is measured from the wake it
            // belongs to and not from the re-ring before it.
            if (alarm.kind != AlarmKind::retry) {
                lastWake_ = std::max(lastWake_.value_or(*alarm.next), *alarm.next);
            }
        }
    }
    for (const ServiceAlarm& alarm : started) {
        emit ringStarted(alarm);
        startedRings_.push_back(alarm.id);
    }
    alert.insert(alert.end(), started.begin(), started.end());
    if (!alert.empty()) {
        std::ranges::stable_sort(alert, byInstant);
        emit alertStarted(alert);
    }
    if (!tooLate.empty()) {
        tellMissed(std::move(tooLate));
    }
    noteRinging();
    arm();
    if (!started.empty()) {
        // A second pass within the 10 ms shares the running timer, as startedRings_ holds the ids
        // of both. The follow-up's alarmsChanged also covers the other changes of this pass.
        if (!ringFollowUp_.isActive()) {
            ringFollowUp_.start();
        }
    } else if (changed) {
        emit alarmsChanged();
    }
}

void AlarmScheduler::tellMissed(std::vector<ServiceAlarm> late) {
    // Oldest first, so a main alarm sets lastWake_ before its re-rings are looked at. Main at
    // 25200, re-ring at 25500: the difference of 300 is below 3600, so only the main alarm is
    // told. A re-ring at 28800 is exactly 3600 later and counts as a wake of its own.
    std::ranges::stable_sort(late, byInstant);
    std::vector<ServiceAlarm> told;
    for (const ServiceAlarm& alarm : late) {
        const Timestamp instant = *alarm.next;
        // A re-ring belongs to the wake before it: told (or rung) once, not again.
        const bool ofAToldWake = alarm.kind == AlarmKind::retry && lastWake_ &&
                                 instant - *lastWake_ < alarm_rules::lateWindow &&
                                 instant >= *lastWake_;
        qWarning("albrisa-alarmd: the alarm %s did not ring at %.0f: it was %.0f s late%s",
                 alarm.id.c_str(), instant.toUnix(), (clock_.now() - instant),
                 ofAToldWake ? "; its wake was told already" : "");
        if (!ofAToldWake) {
            told.push_back(alarm);
        }
        if (alarm.kind != AlarmKind::retry || !ofAToldWake) {
            lastWake_ = std::max(lastWake_.value_or(instant), instant);
        }
    }
    if (told.empty()) {
        return;
    }
    // One signal stands for everything in told. A failed write of the setting is only logged;
    // lastMissed_ keeps the instant for this run.
    const ServiceAlarm& leader = wakeLeader(told);
    lastMissed_ = leader.next;
    if (auto saved = database_.setSetting(lastMissedKey, std::to_string(leader.next->seconds));
        !saved) {
        qWarning("albrisa-alarmd: could not keep the missed wake: %s", saved.error().c_str());
    }
    emit missed(leader);
}

bool AlarmScheduler::isRinging() const {
    return std::ranges::any_of(alarms_, &ServiceAlarm::isAlerting);
}

void AlarmScheduler::noteRinging() {
    const bool ringing = isRinging();
    // Tells changes only: a second alarm that joins a ring sends nothing. ringing_ is set before
    // the signal, so a listener that leads back here does not cause a repeat.
    if (ringing != ringing_) {
        ringing_ = ringing;
        emit ringingChanged(ringing);
    }
}

void AlarmScheduler::followUpRings() {
    emit alarmsChanged();
    writeStartedRings();
}

void AlarmScheduler::writeStartedRings() {
    // The list is emptied before the writes, so no ring is written twice from it. An alarm stopped
    // or cancelled in the meantime is written as it is now, not as ringing.
    for (const std::string& id : std::exchange(startedRings_, {})) {
        (void)persist(id);
    }
}

void AlarmScheduler::arm() {
    // Worked out from the whole list, so it has to follow the last change to an alarm's instants
    // or ring.
    timer_.arm(alarm_timing::nextEvent(alarms_));
}

} // namespace albrisa::alarmd
