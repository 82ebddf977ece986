#pragma once

#include "audio/sound_output.h"
#include "model/timestamp.h"
#include "platform/worker_thread.h"
#include "player/system_volume.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace albrisa {

class Clock;
class SoundLibrary;

// The app's own sound: the challenge screen's ring, looped at full volume on the built-in
// speaker, and the home screen's preview of a sound, played once. Sounds are catalogue file
// names, looked up in the sound directory only. Nothing is reported: without a server, with a
// missing file or a refused stream the player stays silent, and ring() tries again at most once
// a second, reaching a server that came back.
//
// No call waits on the sound server: plays and volume changes run on the player's worker
// thread, one at a time, and only the latest play asked for is made. playingFile() names the
// sound asked for at once, and is cleared when its play fails.
class AlarmAudioPlayer : public QObject {
    Q_OBJECT
    // The sound now asked for or playing; empty when nothing plays.
    Q_PROPERTY(QString playingFile READ playingFile NOTIFY playingFileChanged)
public:
    AlarmAudioPlayer(const SoundLibrary& sounds, const Clock& clock,
                     std::chrono::milliseconds serverTimeout = std::chrono::seconds(1),
                     QObject* parent = nullptr);
    // Puts back the user's level, which waits for the worker's last jobs.
    ~AlarmAudioPlayer() override;

    QString playingFile() const { return playingFile_; }
    bool isRinging() const { return isRinging_; }

    // Rings `file` in a loop and holds the volume. Meant to be called repeatedly while the user
    // idles: a ring of the same file that still plays or is still being started is left alone,
    // and otherwise at most one attempt a second is made, restarting a loop that stopped.
    Q_INVOKABLE void ring(const QString& file);
    // Plays `file` in an endless loop or once. A file the catalogue lacks changes nothing.
    Q_INVOKABLE void play(const QString& file, bool loops);
    // Silences everything and releases the volume.
    Q_INVOKABLE void stop();

signals:
    void playingFileChanged();
    // A sound ended by itself (a preview played to its end) and the player stopped.
    void finished();

private:
    struct Request {
        std::uint64_t id;
        std::filesystem::path path;
        unsigned loops;
    };

    void request(const QString& file, std::filesystem::path path, unsigned loops);
    // Gives the waiting request to the worker, unless a play is under way there.
    void startWaiting();
    void played(std::uint64_t id, bool started);
    void setPlayingFile(const QString& file);
    void unload();
    void playbackEnded(PlaybackEnd how);

    const SoundLibrary& sounds_;
    const Clock& clock_;
    WorkerThread worker_; // first: its jobs use the members below
    QString playingFile_;
    SoundOutput output_;
    // The latest request; a play of an older one is skipped or stopped by the worker.
    std::atomic<std::uint64_t> current_ = 0;
    std::optional<Request> waiting_;      // not yet given to the worker
    bool inFlight_ = false;               // a play runs or waits on the worker
    bool loaded_ = false;                 // the output holds the current sound, playing or cut off
    std::optional<PlaybackEnd> earlyEnd_; // an end told while a play was under way
    bool isRinging_ = false;
    Timestamp lastRingAttempt_ = Timestamp::distantPast();
    SystemVolume volume_; // after the output it watches
};

} // namespace albrisa
