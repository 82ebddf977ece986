/*
 * Keeps the alarm state in memory, loads and saves it through the key-value store, and turns clock
 * ticks, activation, permission changes and alarm buttons into updates and queued alarm work. The
 * drivers load the state first, then move `now_` forward, then look for ringing, because the
 * queries and the wake challenge work from those values. Reconciliation and the watchdog go
 * through one serial queue, so they do not overlap. The private setters change the observable
 * fields and emit their signals.
 */
#include "controller/alarm_controller.h"

#include "controller/controller_texts.h"

#include "model/alarm_plan.h"
#include "model/state_document.h"
#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"

#include <QPointer>

#include <algorithm>

namespace albrisa {

// The permission is assigned directly, so construction emits no signal for it. The guarded pointer
// matters because the backend keeps the callback for its own life, which may be longer than this
// object's.
AlarmController::AlarmController(AlarmBackend& backend, KeyValueStore& store, const Clock& clock,
                                 const SoundLibrary& sounds, QObject* parent)
    : QObject(parent), backend_(backend), store_(store), clock_(clock), sounds_(sounds),
      now_(clock.now()), usesAlarmKit_(backend.isAlarmService()) {
    authorization_ = backend_.authorization();
    // The permission is followed from the start, not from the first activation: the screens
    // show it as soon as the window is, and a window that never gets the focus (a compositor
    // without a seat) is never active.
    const QPointer<AlarmController> self(this);
    backend_.observeAuthorization([self](AlarmAuthorization authorization) {
        if (self) {
            self->authorizationChanged(authorization);
        }
    });
    loadState();
}

// Queued and delayed work refers to the controller; it lives as long as the process, and tests
// let that work finish before they destroy it.
AlarmController::~AlarmController() = default;

bool AlarmController::isIdle() const {
    // A finished reconciliation stays in the optional until the next one replaces it, so a ready
    // task counts as idle just as an empty optional does.
    return operations_.isIdle() && (!pendingReconcile_ || pendingReconcile_->isReady()) &&
           !backend_.hasCallsInFlight();
}

// Queries

bool AlarmController::isLocked() const {
    const AlarmSettings& settings = state_.settings;
    // With an unlock time of 10:05:00 the settings are open at 10:04:59 and locked at 10:05:00.
    // The test uses `now_`, so the answer moves only when a driver updates it.
    return settings.isEnabled && settings.locksSettings &&
           now_ >= state_.settingsUnlockedUntil.value_or(Timestamp::distantPast());
}

bool AlarmController::isBusy() const {
    return hasAlertingAlarm_ || activeSession(state_, now_, clock_.calendar()).has_value();
}

std::optional<Timestamp> AlarmController::pendingOverride() const {
    const auto& override = state_.settings.dayOverride;
    // An override at exactly `now_` no longer counts as pending.
    return override && *override > now_ ? override : std::nullopt;
}

std::optional<Timestamp> AlarmController::nextAlarmDate() const {
    return nextFireDate(state_, now_, clock_.calendar());
}

std::optional<Timestamp> AlarmController::dismissableOccurrence() const {
    if (hasAlertingAlarm_) {
        return std::nullopt;
    }
    // The qualification is required: inside the class, the member of the same name hides the free
    // function.
    return albrisa::dismissableOccurrence(state_, now_, clock_.calendar());
}

std::optional<Timestamp> AlarmController::nextDismissedOccurrence() const {
    return albrisa::nextDismissedOccurrence(state_, now_, clock_.calendar());
}

std::optional<SoundInfo> AlarmController::sound(Timestamp date) const {
    return sounds_.sound(date, clock_.calendar());
}

std::optional<std::string> AlarmController::soundTitle(Timestamp occurrence, bool isTest) const {
    const auto& test = state_.test;
    // The recorded test sound is used only when the occurrence matches the test; otherwise, or
    // when the test recorded no sound, the title comes from the sound of that date.
    if (isTest && test && isSameOccurrence(test->occurrence, occurrence) && test->sound) {
        return sounds_.title(*test->sound);
    }
    if (const auto info = sound(occurrence)) {
        return info->title;
    }
    return std::nullopt;
}

std::optional<std::string> AlarmController::soundFile(Timestamp date,
                                                      const Calendar& calendar) const {
    if (const auto info = sounds_.sound(date, calendar)) {
        return info->file;
    }
    return std::nullopt;
}

// Lifecycle and permission

void AlarmController::loadState() {
    if (isStateLoaded_) {
        return;
    }
    // Two layers of absence: an empty outer value means the read failed, an empty inner one means
    // that nothing is stored yet.
    const auto stored = store_.read(stateDocumentKey);
    if (!stored) {
        // The store is there but cannot be read yet: stay unloaded and try again later.
        return;
    }
    if (*stored) {
        if (auto decoded = decodeStateDocument(**stored)) {
            state_ = std::move(*decoded);
            isStateLoaded_ = true;
            emit stateChanged();
            return;
        }
        // The bytes are held for `writeState()`, and the controller goes on with the default
        // state, now allowed to save.
        rejectedDocument_ = **stored;
    }
    isStateLoaded_ = true;
}

void AlarmController::save() {
    emit stateChanged();
    // Before loading, `state_` may hold only defaults, and writing them would replace a stored
    // document that has not been read.
    if (isStateLoaded_) {
        writeState();
    }
}

void AlarmController::writeState() {
    // Until a write goes through, the state lives only in memory: the next tick or save retries.
    saveOwed_ = true;
    // If this copy fails, the main document stays untouched and both the bytes and the owed flag
    // remain for the next attempt. Once it succeeds the bytes are dropped, so a later failure of
    // the main write does not repeat it.
    if (rejectedDocument_) {
        // Keep a document we could not read before writing over it.
        if (!store_.write(rejectedStateDocumentKey, *rejectedDocument_)) {
            return;
        }
        rejectedDocument_.reset();
    }
    if (store_.write(stateDocumentKey, encodeStateDocument(state_))) {
        saveOwed_ = false;
    }
}

QCoro::Task<bool> AlarmController::ensureAuthorization() {
    AlarmAuthorization current = co_await backend_.currentAuthorization();
    // Only an undetermined permission leads to a question; a denied one is returned as it is.
    if (current == AlarmAuthorization::notDetermined) {
        current = co_await backend_.requestAuthorization();
    }
    setAuthorization(current);
    co_return current == AlarmAuthorization::authorized;
}

void AlarmController::refreshAlerting() {
    const auto listed = backend_.alarms();
    // A failed listing says nothing about ringing, so the previous flag stands.
    if (!listed) {
        return;
    }
    setHasAlertingAlarm(
        std::ranges::any_of(*listed, [](const SystemAlarm& alarm) { return alarm.isAlerting; }));
}

void AlarmController::clearNotice() {
    if (notice_) {
        notice_.reset();
        emit noticeChanged();
    }
}

QString AlarmController::noPermissionNotice() const {
    return texts::noPermission(usesAlarmKit_);
}

// Serial queue

QCoro::Task<> AlarmController::enqueue(SerialQueue::Work work) {
    return operations_.enqueue(std::move(work));
}

// Each request cancels the one before it, so a burst of edits leads to one run. With a delay of
// 0.8 s, calls at 0.0 s and 0.5 s reconcile once, at 1.3 s.
void AlarmController::scheduleReconcile(double delaySeconds) {
    if (pendingReconcileCancellation_) {
        pendingReconcileCancellation_->cancel();
    }
    auto cancellation = std::make_shared<Cancellation>();
    pendingReconcileCancellation_ = cancellation;
    pendingReconcile_.emplace(delayedReconcile(delaySeconds, std::move(cancellation)));
}

QCoro::Task<> AlarmController::delayedReconcile(double delaySeconds,
                                                std::shared_ptr<Cancellation> cancellation) {
    if (delaySeconds > 0 && !co_await clock_.sleep(delaySeconds, cancellation)) {
        co_return;
    }
    // Checked again because a cancel can arrive after the sleep has run its full length; a zero
    // delay skips the sleep altogether.
    if (cancellation->isCancelled()) {
        co_return;
    }
    co_await enqueue([this] { return reconcile(); });
}

// Drivers

void AlarmController::activate() {
    loadState();
    // Activation happens repeatedly, but the backend keeps an observer for its whole life, so it
    // is registered once.
    if (!observing_) {
        observing_ = true;
        const QPointer<AlarmController> self(this);
        backend_.observe([self](const std::vector<SystemAlarm>& alarms) {
            if (self) {
                self->alarmsChanged(alarms);
            }
        });
    }
    setNow(clock_.now());
    setAuthorization(backend_.authorization());
    refreshAlerting();
    presentWakeChallenge();
    scheduleReconcile(0);
}

// Only a grant queues a reconciliation; any other value just updates the property.
void AlarmController::authorizationChanged(AlarmAuthorization authorization) {
    setAuthorization(authorization);
    // Before the first activation there is nothing to bring in line yet: activate() does it.
    if (authorization == AlarmAuthorization::authorized && observing_) {
        scheduleReconcile(0);
    }
}

// Also the retry path for storage: it repeats a load that could not read the store and a save that
// failed.
void AlarmController::tick() {
    loadState();
    if (saveOwed_) {
        writeState();
    }
    setNow(clock_.now());
    refreshAlerting();
    presentWakeChallenge();
}

QCoro::Task<> AlarmController::stopAction() {
    // Queued rather than run directly, so the watchdog cannot interleave with a reconciliation
    // that is suspended halfway.
    co_await enqueue([this] { return watchdog(); });
}

void AlarmController::openChallengeAction() {
    loadState();
    setNow(clock_.now());
    presentWakeChallenge();
}

// Observable setters

void AlarmController::setNow(Timestamp now) {
    // Emitting only on a real change keeps the regular ticks from waking observers for nothing;
    // the next three setters follow the same rule.
    if (now_ != now) {
        now_ = now;
        emit nowChanged();
    }
}

void AlarmController::setAuthorization(AlarmAuthorization authorization) {
    if (authorization_ != authorization) {
        authorization_ = authorization;
        emit authorizationUpdated();
    }
}

void AlarmController::setHasAlertingAlarm(bool alerting) {
    if (hasAlertingAlarm_ != alerting) {
        hasAlertingAlarm_ = alerting;
        emit hasAlertingAlarmChanged();
    }
}

void AlarmController::setChallenge(std::optional<ChallengeRequest> challenge) {
    if (challenge_ != challenge) {
        challenge_ = std::move(challenge);
        emit challengeChanged();
    }
}

// Emits even when the text is unchanged, so a repeated notice is announced again.
void AlarmController::setNotice(QString notice) {
    notice_ = std::move(notice);
    emit noticeChanged();
}

} // namespace albrisa
