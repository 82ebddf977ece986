/*
 * Answers the bus calls that set, cancel, stop and list alarms and that ask for the permission to
 * use them. A slot copies its arguments into a handler and gives it to callers_, which runs it
 * with the held call; the handler checks its texts, then turns to the scheduler or the prompt. In
 * the other direction, signals of the scheduler and the authorization are passed on to the bus. No
 * alarm is stored here: what clients read is built from the scheduler's list.
 */
#include "alarmd/alarms/alarm_manager.h"

#include "alarmd/alarm_rules.h"
#include "alarmd/alarms/alarm_request.h"
#include "alarmd/alarms/alarm_scheduler.h"
#include "alarmd/desktop/permission_prompt.h"
#include "alarmd/service_texts.h"
#include "alarmd/store/authorization_state.h"
#include "bus/caller_check.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QtDebug>

#include <algorithm>
#include <initializer_list>

namespace albrisa::alarmd {

namespace {

const QString errorPrefix = QStringLiteral("app.albrisa.AlarmManager1.Error.");
const QString invalidArgument = errorPrefix + QStringLiteral("InvalidArgument");
const QString maximumLimitReached = errorPrefix + QStringLiteral("MaximumLimitReached");
const QString notAuthorized = errorPrefix + QStringLiteral("NotAuthorized");

// Fails the call when a text is past the length any argument may have.
bool refusedAsTooLarge(HeldCall& call, std::initializer_list<QString> texts) {
    // QString::size() counts UTF-16 units, not bytes: 255 pass, 256 do not, and a character
    // outside the basic plane counts as two. Handlers call this before they convert or parse a
    // text.
    const bool tooLarge = std::ranges::any_of(
        texts, [](const QString& text) { return text.size() > alarm_rules::argumentLength; });
    if (tooLarge) {
        call.fail(maximumLimitReached, text(service_texts::argumentTooLarge));
    }
    return tooLarge;
}

} // namespace

AlarmManager::AlarmManager(AlarmScheduler& scheduler, AuthorizationState& authorization,
                           PermissionPrompt& prompt, const SoundLibrary& sounds, Limits limits,
                           QObject* parent)
    : QObject(parent), scheduler_(scheduler), authorization_(authorization), prompt_(prompt),
      sounds_(sounds), limits_(limits), callers_(text(service_texts::otherUser)) {
    connect(&scheduler_, &AlarmScheduler::alarmsChanged, this,
            [this] { emit AlarmsChanged(describeAll()); });
    connect(&scheduler_, &AlarmScheduler::ringStarted, this, [this](const ServiceAlarm& alarm) {
        emit RingStarted(QString::fromStdString(alarm.id));
    });
    connect(&authorization_, &AuthorizationState::changed, this,
            &AlarmManager::AuthorizationChanged);
}

QString AlarmManager::authorization() const {
    return authorization_.value();
}

// A weekly alarm gets weekday, hour and minute, a fixed one gets at, so a reader has to look at
// schedule first. An alarm without a next instant has no next entry, rather than a zero.
QVariantMap AlarmManager::describe(const ServiceAlarm& alarm) {
    QVariantMap map{
        {QStringLiteral("id"), QString::fromStdString(alarm.id)},
        {QStringLiteral("kind"), text(kindTag(alarm.kind))},
        {QStringLiteral("sound"), QString::fromStdString(alarm.sound)},
        {QStringLiteral("state"),
         alarm.isAlerting() ? QStringLiteral("alerting") : QStringLiteral("scheduled")},
    };
    if (const auto* weekly = std::get_if<WeeklySchedule>(&alarm.schedule)) {
        map.insert(QStringLiteral("schedule"), QStringLiteral("weekly"));
        // A plain uchar would turn into an int in the QVariant; fromValue keeps the type, which Qt
        // D-Bus sends as a byte.
        map.insert(QStringLiteral("weekday"), QVariant::fromValue(uchar(weekly->weekday)));
        map.insert(QStringLiteral("hour"), QVariant::fromValue(uchar(weekly->hour)));
        map.insert(QStringLiteral("minute"), QVariant::fromValue(uchar(weekly->minute)));
    } else {
        map.insert(QStringLiteral("schedule"), QStringLiteral("fixed"));
        map.insert(QStringLiteral("at"), std::get<FixedSchedule>(alarm.schedule).at.seconds);
    }
    if (alarm.next) {
        map.insert(QStringLiteral("next"), alarm.next->seconds);
    }
    return map;
}

QList<QVariantMap> AlarmManager::describeAll() const {
    QList<QVariantMap> list;
    for (const ServiceAlarm& alarm : scheduler_.alarms()) {
        list.append(describe(alarm));
    }
    return list;
}

// The first check that fails decides the error: a malformed request is reported as invalid even
// when the permission is missing too.
void AlarmManager::schedule(HeldCall& call,
                            const std::expected<ServiceAlarm, std::string>& request) {
    if (!request) {
        call.fail(invalidArgument, QString::fromStdString(request.error()));
        return;
    }
    if (!authorization_.isGranted()) {
        call.fail(notAuthorized, text(service_texts::notAuthorized));
        return;
    }
    // Only an id not held yet counts against the limit. With the default of 64 and 64 alarms held,
    // a new id is refused (64 >= 64), while a new time for a held one still goes through.
    const bool isNew = !scheduler_.holds(request->id);
    if (isNew && std::ssize(scheduler_.alarms()) >= limits_.maximumAlarms) {
        call.fail(maximumLimitReached, text(service_texts::limitReached));
        return;
    }
    if (auto scheduled = scheduler_.schedule(*request); !scheduled) {
        qWarning("albrisa-alarmd: could not store an alarm: %s", scheduled.error().c_str());
        call.fail(QDBusError::Failed,
                  storeFailureText(service_texts::storeFailed, scheduled.error()));
    }
}

void AlarmManager::ScheduleFixed(const QString& id, const QString& kind, double at,
                                 const QString& sound) {
    // The instant is checked against the time of the call.
    const Timestamp now = scheduler_.now();
    // The handler may run after the slot has returned, hence the copies. Taking now along keeps
    // the wait for admission from making an instant just inside the late window too old.
    callers_.admit(*this, [this, id, kind, at, sound, now](HeldCall& call) {
        if (refusedAsTooLarge(call, {id, kind, sound})) {
            return;
        }
        schedule(call, fixedAlarmRequest(id.toStdString(), kind.toStdString(), at,
                                         sound.toStdString(), now, sounds_));
    });
}

void AlarmManager::ScheduleWeekly(const QString& id, const QString& kind, uchar weekday, uchar hour,
                                  uchar minute, const QString& sound) {
    callers_.admit(*this, [this, id, kind, weekday, hour, minute, sound](HeldCall& call) {
        if (refusedAsTooLarge(call, {id, kind, sound})) {
            return;
        }
        schedule(call, weeklyAlarmRequest(id.toStdString(), kind.toStdString(), weekday, hour,
                                          minute, sound.toStdString(), sounds_));
    });
}

void AlarmManager::Cancel(const QString& id) {
    callers_.admit(*this, [this, id](HeldCall& call) {
        if (refusedAsTooLarge(call, {id})) {
            return;
        }
        // The scheduler compares ids as exact text, so an id sent in lower case has to be brought
        // to its canonical form before the lookup.
        const auto alarmId = checkedAlarmId(id.toStdString());
        if (!alarmId) {
            call.fail(invalidArgument, QString::fromStdString(alarmId.error()));
            return;
        }
        // The authorization is not asked for here or in Stop: ending alarms works without it. An
        // id that is not held is a success, unless its removal still waits for the disk and fails
        // again.
        replyToWrite(call, scheduler_.cancel(*alarmId));
    });
}

void AlarmManager::Stop(const QString& id) {
    callers_.admit(*this, [this, id](HeldCall& call) {
        if (refusedAsTooLarge(call, {id})) {
            return;
        }
        const auto alarmId = checkedAlarmId(id.toStdString());
        if (!alarmId) {
            call.fail(invalidArgument, QString::fromStdString(alarmId.error()));
            return;
        }
        replyToWrite(call, scheduler_.stop(*alarmId));
    });
}

// The change is made; a write the disk refused is the call's error all the same.
void AlarmManager::replyToWrite(HeldCall& call, const std::expected<void, std::string>& written) {
    // The scheduler keeps the id among its unsaved ones and retries, so a client that gets this
    // error need not send the call again.
    if (!written) {
        call.fail(QDBusError::Failed,
                  storeFailureText(service_texts::storeFailed, written.error()));
    }
}

QList<QVariantMap> AlarmManager::Alarms() {
    callers_.admit(*this,
                   [this](HeldCall& call) { call.reply(QVariant::fromValue(describeAll())); });
    return {};
}

QString AlarmManager::RequestAuthorization() {
    callers_.admit(*this, [this](HeldCall& call) {
        if (authorization_.value() != QStringLiteral("notDetermined")) {
            call.reply(authorization_.value());
            return;
        }
        ask(call.keep());
    });
    return {};
}

void AlarmManager::OpenSettings() {
    // Asks whatever the present value is, so an earlier decision can be changed. No call goes
    // along to wait for the answer.
    callers_.admit(*this, [this](HeldCall&) { ask(std::nullopt); });
}

// The answer becomes the authorization; the call is answered after AuthorizationChanged.
void AlarmManager::ask(std::optional<HeldCall> call) {
    // Without an answer the authorization stays as it was, and a waiting call gets that value. The
    // reply reads value() again instead of echoing the answer, so it tells what the authorization
    // holds even after a failed store.
    prompt_.ask([this, call](std::optional<QString> answer) mutable {
        if (answer) {
            if (auto stored = authorization_.set(*answer); !stored) {
                qWarning("albrisa-alarmd: could not store the authorization: %s",
                         stored.error().c_str());
            }
        }
        if (call) {
            call->reply(authorization_.value());
        }
    });
}

} // namespace albrisa::alarmd
