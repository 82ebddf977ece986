#include "player/alarm_audio_player.h"

#include "platform/clock.h"
#include "sound/sound_library.h"

#include <QMetaObject>

#include <utility>

namespace albrisa {

namespace {

constexpr double ringAttemptInterval = 1.0; // seconds between ring attempts, at least

} // namespace

AlarmAudioPlayer::AlarmAudioPlayer(const SoundLibrary& sounds, const Clock& clock,
                                   std::chrono::milliseconds serverTimeout, QObject* parent)
    : QObject(parent), sounds_(sounds), clock_(clock), output_(serverTimeout),
      volume_(output_, worker_, clock, serverTimeout) {
    // The end is told on the audio thread; it is handled here. A posted end dies with this
    // object, and none is told once the output is gone.
    output_.setEndCallback([this](PlaybackEnd how) {
        QMetaObject::invokeMethod(this, [this, how] { playbackEnded(how); }, Qt::QueuedConnection);
    });
}

// The user's level is put back when the app goes while ringing.
AlarmAudioPlayer::~AlarmAudioPlayer() {
    ++current_;
    waiting_.reset();
    volume_.stopHolding();
    output_.stop();
    worker_.finish();
}

void AlarmAudioPlayer::ring(const QString& file) {
    if (isRinging_ && playingFile_ == file && (inFlight_ || (loaded_ && output_.isPlaying()))) {
        return;
    }
    const Timestamp now = clock_.now();
    if (now - lastRingAttempt_ < ringAttemptInterval) {
        return;
    }
    lastRingAttempt_ = now;
    isRinging_ = true;
    if (const auto location = sounds_.location(file.toStdString())) {
        request(file, *location, 0);
    } else {
        ++current_;
        waiting_.reset();
        unload();
    }
    // Also after a failed play: the next attempt finds the volume held.
    volume_.startHolding();
}

void AlarmAudioPlayer::play(const QString& file, bool loops) {
    if (const auto location = sounds_.location(file.toStdString())) {
        request(file, *location, loops ? 0 : 1);
    }
}

void AlarmAudioPlayer::stop() {
    isRinging_ = false;
    ++current_;
    waiting_.reset();
    volume_.stopHolding();
    unload();
}

void AlarmAudioPlayer::request(const QString& file, std::filesystem::path path, unsigned loops) {
    waiting_ = Request{++current_, std::move(path), loops};
    loaded_ = false;
    setPlayingFile(file);
    startWaiting();
}

void AlarmAudioPlayer::startWaiting() {
    if (inFlight_ || !waiting_) {
        return;
    }
    inFlight_ = true;
    earlyEnd_.reset();
    Request request = *std::exchange(waiting_, std::nullopt);
    const std::uint64_t id = request.id;
    worker_.run(
        this,
        [this, request = std::move(request)] {
            if (current_ != request.id) {
                return false; // replaced or stopped before it began
            }
            const bool started = output_.play(request.path, request.loops).has_value();
            // Replaced or stopped meanwhile: the later request decides, and it has not
            // begun, so what plays now is this one's.
            if (started && current_ != request.id) {
                output_.stop();
                return false;
            }
            return started;
        },
        [this, id](bool started) { played(id, started); });
}

void AlarmAudioPlayer::played(std::uint64_t id, bool started) {
    inFlight_ = false;
    const auto end = std::exchange(earlyEnd_, std::nullopt);
    if (id == current_) {
        loaded_ = started;
        if (!started) {
            setPlayingFile({});
        } else if (end && !output_.isPlaying()) {
            // A sound shorter than the server's wake-up can end before its play returns.
            playbackEnded(*end);
        }
    }
    startWaiting();
}

void AlarmAudioPlayer::setPlayingFile(const QString& file) {
    if (playingFile_ != file) {
        playingFile_ = file;
        emit playingFileChanged();
    }
}

void AlarmAudioPlayer::unload() {
    if (loaded_ || inFlight_) {
        output_.stop();
    }
    loaded_ = false;
    setPlayingFile({});
}

void AlarmAudioPlayer::playbackEnded(PlaybackEnd how) {
    if (inFlight_) {
        earlyEnd_ = how;
        return;
    }
    // An end posted before a later play, or after stop(), is not the current sound's.
    if (!loaded_ || output_.isPlaying()) {
        return;
    }
    // A ring cut off by the server stays loaded: the next ring() finds it silent and restarts
    // it. A preview cannot come back, so it ends like one that played through.
    if (how == PlaybackEnd::interrupted && isRinging_) {
        return;
    }
    stop();
    emit finished();
}

} // namespace albrisa
