#include "simulation/simulated_service.h"

#include "alarmd/data_file.h"

#include <QDateTime>

namespace albrisa::test {

using namespace albrisa::alarmd;

SimulatedService::SimulatedService(const std::filesystem::path& store, QDBusConnection bus,
                                   const VirtualServiceClock& clock,
                                   AlarmScheduler::CalendarSource calendar,
                                   const SoundLibrary& sounds, Events events) {
    opened_ =
        openDataFile(
            store, QDateTime::currentDateTimeUtc(),
            [&](const std::optional<std::string>& readOnly) -> std::expected<void, std::string> {
                auto opened = readOnly ? AlarmDatabase::openReadOnly(store, *readOnly)
                                       : AlarmDatabase::open(store);
                if (!opened) {
                    return std::unexpected(opened.error());
                }
                if (auto read = (*opened)->alarms(); !read) {
                    return std::unexpected(read.error());
                }
                database_ = std::move(*opened);
                return {};
            })
            .has_value();
    if (!opened_) {
        return;
    }
    notifications_ = std::make_unique<NotificationClient>(bus);
    scheduler_ = std::make_unique<AlarmScheduler>(*database_, clock, timer_, calendar);
    presenter_ = std::make_unique<AlertPresenter>(*notifications_, player_, sounds);
    missedNotice_ = std::make_unique<MissedAlarmNotice>(*notifications_, calendar);
    leftovers_ = std::make_unique<LeftoverNotifications>(*notifications_, *database_);
    leftovers_->start();

    QObject::connect(scheduler_.get(), &AlarmScheduler::ringEnded, presenter_.get(),
                     &AlertPresenter::withdraw);
    QObject::connect(scheduler_.get(), &AlarmScheduler::ringStarted, scheduler_.get(),
                     events.ringStarted);
    QObject::connect(scheduler_.get(), &AlarmScheduler::alertStarted, presenter_.get(),
                     &AlertPresenter::present);
    QObject::connect(scheduler_.get(), &AlarmScheduler::missed, missedNotice_.get(),
                     &MissedAlarmNotice::tell);
    QObject::connect(scheduler_.get(), &AlarmScheduler::missed, scheduler_.get(), events.missed);
    QObject::connect(presenter_.get(), &AlertPresenter::stopPressed, scheduler_.get(),
                     [this, stopped = events.stopPressed](const QString& id) {
                         (void)scheduler_->stop(id.toStdString());
                         stopped(id);
                     });
    QObject::connect(presenter_.get(), &AlertPresenter::challengePressed, scheduler_.get(),
                     events.challengePressed);
    QObject::connect(presenter_.get(), &AlertPresenter::dismissed, scheduler_.get(),
                     [this](const QString& id) { (void)scheduler_->stop(id.toStdString()); });
}

SimulatedService::~SimulatedService() = default;

bool SimulatedService::start() {
    return opened_ && scheduler_->start().has_value();
}

} // namespace albrisa::test
