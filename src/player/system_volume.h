#pragma once

#include <QCoroTask>
#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace albrisa {

class Cancellation;
class Clock;
class OutputVolume;
class SoundOutput;
class WorkerThread;

// Holds the system volume at full and unmuted while the alarm rings on the built-in speaker, and
// puts back the user's level and mute when the hold ends. The volume is that of the sink the
// alarm's stream plays on, or of the default sink when nothing plays. With headphones or any other
// output the level is left alone. Failures leave the level as it is.
//
// Lives on one thread (the player's) and never waits there: every exchange with the sound server
// runs on the player's worker thread, in order with its plays. The server's change reports
// arrive on the audio thread and are posted here.
class SystemVolume : public QObject {
    Q_OBJECT
public:
    // A sink's level (0…1) and mute.
    struct Setting {
        float level = 0;
        bool muted = false;
    };

    // The worker must finish its jobs before this object goes.
    SystemVolume(const SoundOutput& output, WorkerThread& worker, const Clock& clock,
                 std::chrono::milliseconds serverTimeout, QObject* parent = nullptr);
    ~SystemVolume() override;

    // Begins the hold: raises the level to full and unmutes now and whenever the level drops
    // below full or the sink is muted, as long as the built-in speaker plays. Again while holding,
    // it renews the hold on the server (unless the last renewal is still under way).
    void startHolding();
    // Ends the hold and puts back the level and mute found before the first raise (only on the
    // speaker). Does nothing while not holding.
    void stopHolding();

private:
    // What the worker's jobs share; touched on the worker only.
    struct Held {
        std::atomic<bool> holding = false; // set here; a raise asked for before a stop is skipped
        std::optional<Setting> restoreTo;  // the level and mute before the first raise
    };

    // Asks the worker to raise the level while holding on the speaker.
    void raiseOnSpeaker();
    // Queues one raise on the worker (with a renewed watch first when asked), unless one waits.
    void queueRaise(bool renewWatch);
    // After a set on `sink`, sets `setting` once more a tenth of a second later, so that a
    // change that came too early sticks; not once a later hold or stop has begun.
    void setAgainLater(std::string sink, Setting setting);
    void keep(QCoro::Task<> task);
    QCoro::Task<> setAgain(std::shared_ptr<OutputVolume> control, std::string sink, Setting setting,
                           std::uint64_t phase);
    QCoro::Task<> releaseLater(std::shared_ptr<OutputVolume> control);

    const SoundOutput& output_;
    WorkerThread& worker_;
    const Clock& clock_;
    std::chrono::milliseconds serverTimeout_;
    // The client that changes the level; present while holding, and kept a second after.
    std::shared_ptr<OutputVolume> control_;
    std::shared_ptr<Held> held_;
    bool isHolding_ = false;
    bool raiseQueued_ = false; // a raise (or a renewal) waits on the worker
    std::uint64_t phase_ = 0;  // counts the starts and stops of the hold
    // Fires when this object goes, so the delayed sets and releases give up.
    std::shared_ptr<Cancellation> lifetime_;
    std::vector<QCoro::Task<>> delayed_; // the pending re-sets and releases
};

} // namespace albrisa
