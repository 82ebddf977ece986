#pragma once

#include "alarmd/desktop/alarm_sound_player.h"

#include "audio/sound_output.h"
#include "platform/worker_thread.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

namespace albrisa::alarmd {

// Loops the ringing alarm's sound on the sound server. Where the server is missing, refuses the
// stream or drops it, the sound is tried again every few seconds until stop(): an alarm must be
// heard once the server is back.
//
// No call waits on the server: plays run on the player's worker thread, one at a time, and only
// the latest one asked for is made. stop() silences at once.
class PulseAlarmSoundPlayer final : public QObject, public AlarmSoundPlayer {
    Q_OBJECT
public:
    explicit PulseAlarmSoundPlayer(QObject* parent = nullptr);
    // Waits for a play under way on the worker (bounded by the server timeout).
    ~PulseAlarmSoundPlayer() override;

    void play(const std::filesystem::path& file) override;
    // One play, not tried again: a notification's sound heard late is no use.
    void playOnce(const std::filesystem::path& file) override;
    void stop() override;

private:
    struct Request {
        std::uint64_t id;
        std::filesystem::path file;
        bool loops;
    };

    void request(std::filesystem::path file, bool loops);
    // Gives the waiting request to the worker, unless a play is under way there.
    void startWaiting();
    void played(const Request& request, std::expected<void, SoundOutputError> outcome);
    void tryAgain();

    WorkerThread worker_; // first: its jobs use the members below
    SoundOutput output_;
    QTimer retry_;
    // The latest request; a play of an older one is skipped or stopped by the worker.
    std::atomic<std::uint64_t> current_ = 0;
    std::optional<Request> waiting_;            // not yet given to the worker
    bool inFlight_ = false;                     // a play runs or waits on the worker
    std::optional<std::filesystem::path> file_; // what should be ringing now
    bool warned_ = false;
};

} // namespace albrisa::alarmd
