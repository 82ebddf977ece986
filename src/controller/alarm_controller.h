#pragma once

#include "controller/alarm_backend.h"
#include "controller/challenge_request.h"
#include "controller/serial_queue.h"

#include "model/albrisa_state.h"
#include "model/calendar.h"
#include "sound/sound_library.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace albrisa {

class Cancellation;
class Clock;
class KeyValueStore;

// How long locked settings stay open after switching on or an unlock challenge.
inline constexpr double settingsUnlockWindow = 300; // seconds
// Delay of the reconciliation after an edit of the plan.
inline constexpr double planEditReconcileDelay = 0.8; // seconds

// Key under which an unreadable stored document is kept before the first save replaces it.
inline constexpr std::string_view rejectedStateDocumentKey = "albrisa.state.v1.rejected";

// The one object that owns Albrisa's state and keeps the alarm service in step with it.
// Screens observe its properties and change data only through its operations; all of it runs
// on the main thread, and multi-step alarm work runs one item at a time on its serial queue.
class AlarmController : public QObject {
    Q_OBJECT
    Q_PROPERTY(albrisa::AlbrisaState state READ state NOTIFY stateChanged)
    Q_PROPERTY(
        albrisa::AlarmAuthorization authorization READ authorization NOTIFY authorizationUpdated)
    Q_PROPERTY(albrisa::Timestamp now READ now NOTIFY nowChanged)
    Q_PROPERTY(bool hasAlertingAlarm READ hasAlertingAlarm NOTIFY hasAlertingAlarmChanged)
    Q_PROPERTY(
        std::optional<albrisa::ChallengeRequest> challenge READ challenge NOTIFY challengeChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)

public:
    AlarmController(AlarmBackend& backend, KeyValueStore& store, const Clock& clock,
                    const SoundLibrary& sounds, QObject* parent = nullptr);
    ~AlarmController() override;

    // Observable properties.
    const AlbrisaState& state() const { return state_; }
    AlarmAuthorization authorization() const { return authorization_; }
    Timestamp now() const { return now_; }
    bool hasAlertingAlarm() const { return hasAlertingAlarm_; }
    const std::optional<ChallengeRequest>& challenge() const { return challenge_; }
    const std::optional<QString>& notice() const { return notice_; }
    QString noticeText() const { return notice_.value_or(QString()); }

    bool usesAlarmKit() const { return usesAlarmKit_; }
    bool isStateLoaded() const { return isStateLoaded_; }
    // A save failed and has not gone through since.
    bool isSaveOwed() const { return saveOwed_; }
    // Tries the owed save again now.
    void writeOwedState() {
        if (saveOwed_) {
            writeState();
        }
    }
    Timestamp lastWatchdog() const { return lastWatchdog_; }
    const SoundLibrary& sounds() const { return sounds_; }
    // No queued alarm work is waiting or running, no delayed reconciliation is pending, and no
    // call to the service is on its way.
    bool isIdle() const;

    // Queries, from the state and `now`.
    bool isLocked() const;
    bool isBusy() const;
    std::optional<Timestamp> pendingOverride() const;
    std::optional<Timestamp> nextAlarmDate() const;
    std::optional<Timestamp> dismissableOccurrence() const;
    std::optional<Timestamp> nextDismissedOccurrence() const;
    std::optional<SoundInfo> sound(Timestamp date) const;
    std::optional<std::string> soundTitle(Timestamp occurrence, bool isTest) const;

    // Lifecycle and permission.
    void loadState();
    void save();
    QCoro::Task<bool> ensureAuthorization();
    void refreshAlerting();
    void clearNotice();

    // Serial queue and reconciliation.
    QCoro::Task<> enqueue(SerialQueue::Work work);
    void scheduleReconcile(double delaySeconds);
    QCoro::Task<> reconcile();

    // Ringing, re-rings and completion.
    void alarmsChanged(const std::vector<SystemAlarm>& alarms);
    void presentWakeChallenge();
    void challengeStarted(const ChallengeRequest& request);
    void answeredCorrectly(const ChallengeRequest& request);
    void complete(const ChallengeRequest& request, int solved, int mistakes);
    // The challenge screen was closed.
    void closeChallenge();
    QCoro::Task<> watchdog();

    // Settings edits.
    bool updateSettings(const std::function<void(AlarmSettings&)>& edit);
    bool setEnabled(bool enabled);
    bool setSameTimeEveryDay(bool same);
    bool setTime(Weekday weekday, bool appliesToAll, int hour, int minute);
    bool setWeekdays(const std::set<Weekday>& weekdays);
    bool clearDayOverride();
    QCoro::Task<> enable();
    void setDifficulty(ChallengeDifficulty difficulty);
    void setChallengeDuration(ChallengeDuration duration);
    void setLocksSettings(bool locks);
    void requestUnlock();

    // Next-alarm override, dismissal in advance, test alarm.
    void setOverrideEnabled(bool enabled);
    void setOverrideTime(int hour, int minute);
    void requestDismissInAdvance();
    QCoro::Task<> scheduleTest();
    // The test button: queues scheduleTest().
    void requestTest();

    // Drivers: the app became active, the permission changed, the 5-second clock ticked.
    void activate();
    void authorizationChanged(AlarmAuthorization authorization);
    void tick();

    // The two buttons of a ringing alarm.
    QCoro::Task<> stopAction();
    void openChallengeAction();

signals:
    void stateChanged();
    void authorizationUpdated();
    void nowChanged();
    void hasAlertingAlarmChanged();
    void challengeChanged();
    void noticeChanged();

private:
    // Reconciliation steps.
    QCoro::Task<> reconcileMains(const std::map<Uuid, SystemAlarm>& picture, Timestamp t,
                                 const Calendar& calendar);
    QCoro::Task<> reconcileOverride(const std::map<Uuid, SystemAlarm>& picture, Timestamp t,
                                    const Calendar& calendar);
    void cancelOrphans(const std::map<Uuid, SystemAlarm>& picture);
    QCoro::Task<> delayedReconcile(double delaySeconds, std::shared_ptr<Cancellation> cancellation);

    // Shared alarm operations.
    void removeRetries(const std::function<bool(const RetryRecord&)>& predicate);
    void reportScheduleError(const BackendError& error);
    QCoro::Task<> scheduleRetries(Timestamp occurrence, std::vector<Timestamp> instants,
                                  std::optional<std::string> sound);
    void recordFirstRing();
    void recordFirstRing(Timestamp occurrence);
    void cancelTest();
    void silenceAlerting();
    QCoro::Task<> postpone(Timestamp occurrence);
    QCoro::Task<> finishWake(Timestamp occurrence, bool isTest);
    QCoro::Task<> finishDismissal(Timestamp occurrence);

    std::optional<std::string> soundFile(Timestamp date, const Calendar& calendar) const;
    void writeState();
    QString noPermissionNotice() const;

    void setNow(Timestamp now);
    void setAuthorization(AlarmAuthorization authorization);
    void setHasAlertingAlarm(bool alerting);
    void setChallenge(std::optional<ChallengeRequest> challenge);
    void setNotice(QString notice);

    AlarmBackend& backend_;
    KeyValueStore& store_;
    const Clock& clock_;
    const SoundLibrary& sounds_;

    AlbrisaState state_;
    AlarmAuthorization authorization_ = AlarmAuthorization::notDetermined;
    Timestamp now_;
    bool hasAlertingAlarm_ = false;
    std::optional<ChallengeRequest> challenge_;
    std::optional<QString> notice_;

    bool usesAlarmKit_ = false;
    SerialQueue operations_;
    std::shared_ptr<Cancellation> pendingReconcileCancellation_;
    std::optional<QCoro::Task<>> pendingReconcile_; // the delayed request, owned
    bool observing_ = false;
    Timestamp lastWatchdog_ = Timestamp::distantPast();
    bool isStateLoaded_ = false;
    bool saveOwed_ = false;
    // Bytes of a stored document that would not decode, kept aside at the next save.
    std::optional<std::string> rejectedDocument_;
};

} // namespace albrisa

Q_DECLARE_METATYPE(albrisa::AlbrisaState)
Q_DECLARE_METATYPE(albrisa::AlarmAuthorization)
Q_DECLARE_METATYPE(albrisa::Timestamp)
Q_DECLARE_METATYPE(std::optional<albrisa::ChallengeRequest>)
