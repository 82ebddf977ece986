#include "alarmd/pulse_alarm_sound_player.h"

#include <QDebug>
#include <QMetaObject>

namespace albrisa::alarmd {

namespace {

constexpr int retryInterval = 3000; // milliseconds
// A play waits this long for the server, on the service's only thread.
constexpr std::chrono::milliseconds serverTimeout{1000};

} // namespace

PulseAlarmSoundPlayer::PulseAlarmSoundPlayer(QObject* parent)
    : QObject(parent), output_(serverTimeout) {
    retry_.setInterval(retryInterval);
    connect(&retry_, &QTimer::timeout, this, &PulseAlarmSoundPlayer::tryPlaying);
    // An endless loop ends only when the server drops it; then it is tried again from the
    // event loop, since the callback runs on the audio thread; the posted call goes with this
    // object.
    output_.setEndCallback([this](PlaybackEnd) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (file_ && !retry_.isActive()) {
                    retry_.start();
                }
            },
            Qt::QueuedConnection);
    });
}

void PulseAlarmSoundPlayer::play(const std::filesystem::path& file) {
    file_ = file;
    tryPlaying();
}

void PulseAlarmSoundPlayer::playOnce(const std::filesystem::path& file) {
    file_.reset();
    retry_.stop();
    if (const auto played = output_.play(file, 1); !played) {
        qWarning("albrisa-alarmd: cannot play %s", file.c_str());
    }
}

void PulseAlarmSoundPlayer::stop() {
    file_.reset();
    retry_.stop();
    output_.stop();
}

void PulseAlarmSoundPlayer::tryPlaying() {
    if (!file_) {
        retry_.stop();
        return;
    }
    const auto played = output_.play(*file_, 0);
    if (played) {
        retry_.stop();
        return;
    }
    if (played.error() == SoundOutputError::notFound ||
        played.error() == SoundOutputError::undecodable) {
        qWarning("albrisa-alarmd: cannot play %s", file_->c_str());
        retry_.stop();
        return;
    }
    if (!warned_) {
        warned_ = true;
        qWarning("albrisa-alarmd: no sound server takes the alarm's sound; trying again");
    }
    retry_.start();
}

} // namespace albrisa::alarmd
