#include "player/alarm_audio_player.h"

#include "platform/clock.h"
#include "sound/sound_library.h"

#include <QMetaObject>

namespace albrisa {

namespace {

constexpr double ringAttemptInterval = 1.0; // seconds between ring attempts, at least

} // namespace

AlarmAudioPlayer::AlarmAudioPlayer(const SoundLibrary& sounds, const Clock& clock,
                                   std::chrono::milliseconds serverTimeout, QObject* parent)
    : QObject(parent), sounds_(sounds), clock_(clock), output_(serverTimeout),
      volume_(output_, clock, serverTimeout) {
    // The end is told on the audio thread; it is handled here. A posted end dies with this
    // object, and none is told once the output is gone.
    output_.setEndCallback([this](PlaybackEnd how) {
        QMetaObject::invokeMethod(
            this, [this, how] { playbackEnded(how); }, Qt::QueuedConnection);
    });
}

// The user's level is put back when the app goes while ringing.
AlarmAudioPlayer::~AlarmAudioPlayer() {
    volume_.stopHolding();
    output_.stop();
}

void AlarmAudioPlayer::ring(const QString& file) {
    if (isRinging_ && playingFile_ == file && loaded_ && output_.isPlaying()) {
        return;
    }
    const Timestamp now = clock_.now();
    if (now - lastRingAttempt_ < ringAttemptInterval) {
        return;
    }
    lastRingAttempt_ = now;
    unload();
    isRinging_ = true;
    play(file, true);
    // Also after a failed play: the next attempt finds the volume held.
    volume_.startHolding();
}

void AlarmAudioPlayer::play(const QString& file, bool loops) {
    const auto location = sounds_.location(file.toStdString());
    if (!location) {
        return;
    }
    if (output_.play(*location, loops ? 0 : 1)) {
        loaded_ = true;
        setPlayingFile(file);
    } else {
        loaded_ = false;
        setPlayingFile({});
    }
}

void AlarmAudioPlayer::stop() {
    isRinging_ = false;
    volume_.stopHolding();
    unload();
}

void AlarmAudioPlayer::setPlayingFile(const QString& file) {
    if (playingFile_ != file) {
        playingFile_ = file;
        emit playingFileChanged();
    }
}

void AlarmAudioPlayer::unload() {
    if (loaded_) {
        output_.stop();
        loaded_ = false;
        setPlayingFile({});
    }
}

void AlarmAudioPlayer::playbackEnded(PlaybackEnd how) {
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
