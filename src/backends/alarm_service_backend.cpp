/*
 * Keeps a local copy of the alarm service's list so that alarms() can answer without waiting for
 * the bus. Lists from AlarmsChanged and from the read in observe() go through publish(), which
 * replaces the copy, notes new rings and calls the observer; a RingStarted signal alters a copy of
 * the list and takes the same path. refresh() replaces the picture without publish(), while
 * cancel() and stop() change it as soon as their call is sent. Permission from signals, property
 * reads and requests ends in authorization_, but only receiveAuthorization() tells its observer.
 */
#include "backends/alarm_service_backend.h"

#include "bus/alarm_manager_proxy.h"
#include "bus/alarm_service_types.h"

#include "controller/controller_texts.h"
#include "platform/clock.h"

#include <QCoroDBusPendingReply>
#include <QDBusPendingCallWatcher>
#include <QtDebug>

#include <algorithm>

namespace albrisa {

namespace {

const QString limitErrorName =
    QStringLiteral("app.albrisa.AlarmManager1.Error.MaximumLimitReached");

// The permission prompt waits for the user.
constexpr int authorizationRequestTimeout = 10 * 60 * 1000; // milliseconds

// The service's own errors carry a Spanish text; anything else (no service, no reply) gets ours.
BackendError backendError(const QDBusError& error) {
    const bool isServiceError = error.name().startsWith(QStringLiteral("app.albrisa."));
    // A service error with an empty message gets the general text too. The name is kept in both
    // cases, because isLimitError() decides by it.
    return BackendError{
        .localizedDescription = isServiceError && !error.message().isEmpty()
                                    ? error.message()
                                    : texts::alarmServiceUnreachable,
        .name = error.name(),
    };
}

// An entry whose id does not parse is skipped, so the result can be shorter than the list. A
// missing state reads as an empty text and counts as not alerting.
std::vector<SystemAlarm> systemAlarms(const QList<QVariantMap>& published) {
    std::vector<SystemAlarm> alarms;
    alarms.reserve(static_cast<std::size_t>(published.size()));
    for (const QVariantMap& alarm : published) {
        const auto id = Uuid::parse(alarm.value(QStringLiteral("id")).toString().toStdString());
        if (!id) {
            continue;
        }
        alarms.push_back(SystemAlarm{
            .id = *id,
            .isAlerting =
                alarm.value(QStringLiteral("state")).toString() == QStringLiteral("alerting"),
        });
    }
    return alarms;
}

QString idText(const Uuid& id) {
    return QString::fromStdString(id.toString());
}

} // namespace

AlarmServiceBackend::AlarmServiceBackend(const QDBusConnection& bus, const Clock& clock,
                                         QObject* parent)
    : QObject(parent), manager_(std::make_unique<AlarmManagerProxy>(
                           alarm_service::busName, alarm_service::objectPath, bus)),
      clock_(clock) {
    // Qt D-Bus needs custom types registered before a signal or call carries them, so this comes
    // ahead of the connections.
    registerAlarmServiceTypes();
    connect(manager_.get(), &AlarmManagerProxy::AlarmsChanged, this,
            &AlarmServiceBackend::receiveAlarms);
    connect(manager_.get(), &AlarmManagerProxy::RingStarted, this,
            &AlarmServiceBackend::receiveRing);
    connect(manager_.get(), &AlarmManagerProxy::AuthorizationChanged, this,
            &AlarmServiceBackend::receiveAuthorization);
    // The permission as the service holds it arrives soon after; until then the controller
    // reads the last known one (not determined).
    auto* watcher =
        new QDBusPendingCallWatcher(manager_->connection().asyncCall(servicePropertyCall(
                                        manager_->interface(), QStringLiteral("Authorization"))),
                                    this);
    // The watcher is a child of this object, which is also the context of the connection, so a
    // reply that comes after destruction runs nothing.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *finished;
                // A failed read leaves authorization_ as it is and does not call the observer.
                if (!reply.isError()) {
                    receiveAuthorization(reply.value().variant().toString());
                }
            });
}

// Defined here because the header only declares AlarmManagerProxy, and unique_ptr needs the
// complete type to delete it.
AlarmServiceBackend::~AlarmServiceBackend() = default;

// The match is exact, capitals included: "Authorized" would give denied.
AlarmAuthorization AlarmServiceBackend::authorizationFromText(const QString& text) {
    if (text == QStringLiteral("notDetermined")) {
        return AlarmAuthorization::notDetermined;
    }
    if (text == QStringLiteral("authorized")) {
        return AlarmAuthorization::authorized;
    }
    return AlarmAuthorization::denied;
}

// The result lies between 1 and 7 for any input, so the cast to uchar in schedule() loses nothing:
// 3 stays 3, while 0, 7 and 9 give 7.
int AlarmServiceBackend::serviceWeekday(Weekday weekday) {
    return weekday >= 1 && weekday <= 6 ? weekday : 7;
}

// The value is stored directly, so the observer is not called; the caller has it as the result. On
// an error the last known value is returned.
QCoro::Task<AlarmAuthorization> AlarmServiceBackend::currentAuthorization() {
    QDBusPendingReply<QDBusVariant> reply = manager_->connection().asyncCall(
        servicePropertyCall(manager_->interface(), QStringLiteral("Authorization")));
    co_await reply;
    if (!reply.isError()) {
        authorization_ = authorizationFromText(reply.value().variant().toString());
    }
    co_return authorization_;
}

QCoro::Task<AlarmAuthorization> AlarmServiceBackend::requestAuthorization() {
    // Sending the message through the connection gives this one call its own timeout, 10 * 60 *
    // 1000 = 600000 ms, and leaves that of the proxy's other calls alone.
    const QDBusMessage request = QDBusMessage::createMethodCall(
        alarm_service::busName, alarm_service::objectPath, manager_->interface(),
        QStringLiteral("RequestAuthorization"));
    QDBusPendingReply<QString> reply =
        manager_->connection().asyncCall(request, authorizationRequestTimeout);
    co_await reply;
    // A request that fails counts as denied.
    authorization_ =
        reply.isError() ? AlarmAuthorization::denied : authorizationFromText(reply.value());
    co_return authorization_;
}

BackendResult<std::vector<SystemAlarm>> AlarmServiceBackend::alarms() const {
    // Once there is a picture, a later failed refresh() does not turn this into an error: the last
    // list is still returned. Before that, the error of the last failed refresh() is given, or the
    // general one if none was noted.
    if (!picture_) {
        return std::unexpected(listError_.value_or(
            BackendError{.localizedDescription = texts::alarmServiceUnreachable, .name = {}}));
    }
    return *picture_;
}

QCoro::Task<> AlarmServiceBackend::refresh() {
    co_await currentAuthorization();
    QDBusPendingReply<QList<QVariantMap>> reply = manager_->Alarms();
    co_await reply;
    // A list that could not be read leaves the picture as it was.
    if (reply.isError()) {
        qWarning("albrisa: could not read the alarm service's alarms: %s",
                 qPrintable(reply.error().message()));
        listError_ = backendError(reply.error());
        co_return;
    }
    listError_.reset();
    // This bypasses publish(), so the observer is not called and no ring is noted. An alarm first
    // seen alerting here counts as a new ring at the next publish() that still shows it alerting.
    picture_ = systemAlarms(reply.value());
}

QCoro::Task<BackendResult<void>> AlarmServiceBackend::schedule(Uuid id, AlarmKind kind,
                                                               AlarmSchedule schedule,
                                                               std::optional<std::string> sound) {
    const QString kindText = QString::fromUtf8(tagText(kind));
    // D-Bus has no null value, so an absent sound travels as an empty string.
    const QString soundText = sound ? QString::fromStdString(*sound) : QString();
    QDBusPendingReply<> reply;
    if (const auto* fixed = std::get_if<FixedSchedule>(&schedule)) {
        reply = manager_->ScheduleFixed(idText(id), kindText, fixed->at.seconds, soundText);
    } else {
        const auto& weekly = std::get<WeeklySchedule>(schedule);
        reply = manager_->ScheduleWeekly(idText(id), kindText,
                                         static_cast<uchar>(serviceWeekday(weekly.weekday)),
                                         static_cast<uchar>(weekly.time.hour),
                                         static_cast<uchar>(weekly.time.minute), soundText);
    }
    co_await reply;
    if (reply.isError()) {
        co_return std::unexpected(backendError(reply.error()));
    }
    // Success does not add the alarm to picture_; it appears with the service's list.
    co_return BackendResult<void>{};
}

void AlarmServiceBackend::cancel(const Uuid& id) {
    // The picture follows at once; the service's next list confirms it. Failures are dropped.
    callsInFlight_.track(manager_->Cancel(idText(id)));
    if (picture_) {
        std::erase_if(*picture_, [&](const SystemAlarm& alarm) { return alarm.id == id; });
    }
}

void AlarmServiceBackend::stop(const Uuid& id) {
    callsInFlight_.track(manager_->Stop(idText(id)));
    // alertingIds_ is left alone, so a list that still shows this alarm alerting is not taken for
    // a new ring.
    if (picture_) {
        for (SystemAlarm& alarm : *picture_) {
            if (alarm.id == id) {
                alarm.isAlerting = false;
            }
        }
    }
}

void AlarmServiceBackend::openSettings() {
    (void)manager_->OpenSettings();
}

void AlarmServiceBackend::observe(AlarmsCallback onAlarmsChange) {
    onAlarmsChange_ = std::move(onAlarmsChange);
    // The first update is the list as it is now; later ones come with AlarmsChanged.
    auto* watcher = new QDBusPendingCallWatcher(manager_->Alarms(), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QList<QVariantMap>> reply = *finished;
                // A failed read calls nobody; the observer is then first called by a later
                // publish().
                if (!reply.isError()) {
                    receiveAlarms(reply.value());
                }
            });
}

// The observer is not given the current value here, only later ones.
void AlarmServiceBackend::observeAuthorization(AuthorizationCallback onAuthorizationChange) {
    onAuthorizationChange_ = std::move(onAuthorizationChange);
}

bool AlarmServiceBackend::isLimitError(const BackendError& error) const {
    return error.name == limitErrorName;
}

void AlarmServiceBackend::receiveAlarms(const QList<QVariantMap>& published) {
    publish(systemAlarms(published));
}

void AlarmServiceBackend::receiveRing(const QString& id) {
    const auto ringing = Uuid::parse(id.toStdString());
    // Before the first list, the list itself brings the ring.
    if (!ringing || !picture_) {
        return;
    }
    // The change is made on a copy, so that publish() replaces picture_ and updates the ring
    // records together.
    std::vector<SystemAlarm> alarms = *picture_;
    const auto known = std::find_if(alarms.begin(), alarms.end(),
                                    [&](const SystemAlarm& alarm) { return alarm.id == *ringing; });
    if (known == alarms.end()) {
        alarms.push_back(SystemAlarm{.id = *ringing, .isAlerting = true});
    } else if (known->isAlerting) {
        // A list has already brought this ring, so the observer is not told twice.
        return;
    } else {
        known->isAlerting = true;
    }
    publish(std::move(alarms));
}

void AlarmServiceBackend::publish(std::vector<SystemAlarm> alarms) {
    picture_ = alarms;
    // Without an observer no ring is noted and alertingIds_ stays as it was. Alarms alerting by
    // the first call with an observer are therefore counted then.
    if (!onAlarmsChange_) {
        return;
    }
    std::set<Uuid> alerting;
    for (const SystemAlarm& alarm : alarms) {
        if (alarm.isAlerting) {
            alerting.insert(alarm.id);
        }
    }
    const Timestamp now = clock_.now();
    // A ring is new if its id was not alerting at the previous call. With {A} before and {A, B}
    // now, B gets the current time and A keeps its earlier one; an alarm that went quiet and
    // alerts again gets a new time.
    for (const Uuid& id : alerting) {
        if (!alertingIds_.contains(id)) {
            lastRings_[id] = now;
        }
    }
    alertingIds_ = std::move(alerting);
    // The call comes last, so an observer that reads alarms() or lastRings() finds them up to
    // date.
    onAlarmsChange_(alarms);
}

void AlarmServiceBackend::receiveAuthorization(const QString& text) {
    authorization_ = authorizationFromText(text);
    // The observer is called for each text received, even if the value is unchanged.
    if (onAuthorizationChange_) {
        onAuthorizationChange_(authorization_);
    }
}

} // namespace albrisa
