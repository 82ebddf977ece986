/*
 * Builds one half of the service from its real parts on a virtual clock, and passes what that half
 * does to the simulation's callbacks. The constructor opens the store, clears the way with the
 * leftovers, then creates the chosen half's scheduler and presenter and connects their signals.
 * start() comes afterwards, so the scheduler begins with its listeners already in place. When the
 * store does not open, the later parts stay unbuilt and start() answers false.
 */
#include "simulation/simulated_service.h"

#include "alarmd/store/data_file.h"

#include <QDateTime>

namespace albrisa::test {

using namespace albrisa::alarmd;

namespace {

// Opens the store as the service does, its half's tables read through.
template <typename Store> std::unique_ptr<Store> openStore(const std::filesystem::path& path) {
    // Filled from inside the callback, because the callback's own result carries just success or
    // an error text.
    std::unique_ptr<Store> opened;
    const auto read = openDataFile(
        path, QDateTime::currentDateTimeUtc(),
        [&](const std::optional<std::string>& readOnly) -> std::expected<void, std::string> {
            // A text in `readOnly` chooses the read-only open and is handed on to the store;
            // without one the store opens normally.
            auto store = readOnly ? Store::openReadOnly(path, *readOnly) : Store::open(path);
            if (!store) {
                return std::unexpected(store.error());
            }
            opened = std::move(*store);
            return {};
        });
    // The outcome of openDataFile decides: a store the callback did open is still dropped when the
    // whole read fails. The error text goes no further, callers see a null pointer.
    return read ? std::move(opened) : nullptr;
}

} // namespace

SimulatedService::SimulatedService(Flavour flavour, const std::filesystem::path& store,
                                   QDBusConnection bus, const VirtualServiceClock& clock,
                                   AlarmScheduler::CalendarSource calendar,
                                   const SoundLibrary& sounds, Events events)
    : flavour_(flavour) {
    // Both kinds of store convert to this base, so the leftovers can work on either. It points
    // into the store the object owns.
    SqliteDatabase* database = nullptr;
    if (flavour == Flavour::alarms) {
        alarmDatabase_ = openStore<AlarmDatabase>(store);
        database = alarmDatabase_.get();
    } else {
        notificationStore_ = openStore<NotificationStore>(store);
        database = notificationStore_.get();
    }
    if (!database) {
        return;
    }
    notifications_ = std::make_unique<NotificationClient>(bus);
    // Started before this run's scheduler and presenter exist, so no alert of this run can be
    // among the leftovers.
    leftovers_ = std::make_unique<LeftoverNotifications>(*notifications_, *database);
    leftovers_->start();
    if (flavour == Flavour::alarms) {
        wireAlarms(events, sounds, calendar, clock);
    } else {
        wireNotifications(events, sounds, calendar, clock, bus);
    }
    opened_ = true;
}

void SimulatedService::wireAlarms(const Events& events, const SoundLibrary& sounds,
                                  const AlarmScheduler::CalendarSource& calendar,
                                  const VirtualServiceClock& clock) {
    scheduler_ = std::make_unique<AlarmScheduler>(*alarmDatabase_, clock, timer_, calendar);
    presenter_ = std::make_unique<AlertPresenter>(*notifications_, player_, sounds);
    missedNotice_ = std::make_unique<MissedAlarmNotice>(*notifications_, calendar);
    QObject::connect(scheduler_.get(), &AlarmScheduler::ringEnded, presenter_.get(),
                     &AlertPresenter::withdraw);
    // The scheduler stands as the context of the plain callbacks, which ends these connections
    // when it is destroyed.
    QObject::connect(scheduler_.get(), &AlarmScheduler::ringStarted, scheduler_.get(),
                     events.ringStarted);
    QObject::connect(scheduler_.get(), &AlarmScheduler::alertStarted, presenter_.get(),
                     &AlertPresenter::present);
    QObject::connect(scheduler_.get(), &AlarmScheduler::missed, missedNotice_.get(),
                     &MissedAlarmNotice::tell);
    // Connected after the notice: slots on one thread run in the order of connection, so the
    // notice is told before the simulation hears of the missed alarm.
    QObject::connect(scheduler_.get(), &AlarmScheduler::missed, scheduler_.get(), events.missed);
    QObject::connect(presenter_.get(), &AlertPresenter::stopPressed, scheduler_.get(),
                     [this](const QString& id) { (void)scheduler_->stop(id.toStdString()); });
    QObject::connect(presenter_.get(), &AlertPresenter::challengePressed, scheduler_.get(),
                     events.challengePressed);
    // Dismissing the alert stops the alarm just as its stop button does. A challenge press, in
    // contrast, goes to the simulation and stops nothing here.
    QObject::connect(presenter_.get(), &AlertPresenter::dismissed, scheduler_.get(),
                     [this](const QString& id) { (void)scheduler_->stop(id.toStdString()); });
}

void SimulatedService::wireNotifications(const Events& events, const SoundLibrary& sounds,
                                         const AlarmScheduler::CalendarSource& calendar,
                                         const VirtualServiceClock& clock, QDBusConnection bus) {
    actions_ = std::make_unique<AppActionCaller>(bus);
    notificationScheduler_ =
        std::make_unique<NotificationScheduler>(*notificationStore_, clock, timer_, calendar);
    notificationPresenter_ =
        std::make_unique<NotificationPresenter>(*notifications_, player_, sounds, *actions_);
    // `delivered` is copied into the lambda because `events` refers to a constructor parameter
    // that is gone by the time a request is delivered.
    QObject::connect(
        notificationScheduler_.get(), &NotificationScheduler::delivering,
        notificationPresenter_.get(),
        [this, delivered = events.delivered](const NotificationRequest& request, double at) {
            // The category is looked up at delivery, so the presenter gets it as it is then. The
            // simulation is told after the presenter was called.
            notificationPresenter_->present(
                request, notificationScheduler_->category(request.content.category));
            delivered(request.id, at);
        });
}

// Members go in reverse order of declaration: the presenters before their schedulers, and those
// before the notification client, the stores and the timer they were given. Reordering the members
// would change that.
SimulatedService::~SimulatedService() = default;

// False stands for a store that did not open as well as for a scheduler that failed to start; the
// scheduler's error is not passed on.
bool SimulatedService::start() {
    if (!opened_) {
        return false;
    }
    return flavour_ == Flavour::alarms ? scheduler_->start().has_value()
                                       : notificationScheduler_->start().has_value();
}

// Needs a store that opened, since the scheduler it calls is not built otherwise.
void SimulatedService::recompute() {
    if (flavour_ == Flavour::alarms) {
        scheduler_->recompute();
    } else {
        notificationScheduler_->recompute();
    }
}

} // namespace albrisa::test
