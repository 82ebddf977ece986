#include "alarmd/desktop/pulse_alarm_sound_player.h"

#include <QDebug>
#include <QMetaObject>

#include <utility>

namespace albrisa::alarmd {

namespace {

constexpr int retryInterval = 3000; // milliseconds
// A play waits this long for the server, on the player's worker thread.
constexpr std::chrono::milliseconds serverTimeout{1000};

} // namespace

PulseAlarmSoundPlayer::PulseAlarmSoundPlayer(QObject* parent)
    : QObject(parent), output_(serverTimeout) {
    retry_.setInterval(retryInterval);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &PulseAlarmSoundPlayer::tryAgain);
    // An endless loop ends only when the server drops it; then it is tried again from the
    // event loop, since the callback runs on the audio thread; the posted call goes with this
    // object.
    output_.setEndCallback([this](PlaybackEnd) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (file_ && !inFlight_ && !waiting_ && !retry_.isActive()) {
                    retry_.start();
                }
            },
            Qt::QueuedConnection);
    });
}

PulseAlarmSoundPlayer::~PulseAlarmSoundPlayer() {
    ++current_;
    output_.stop();
    worker_.finish();
}

void PulseAlarmSoundPlayer::play(const std::filesystem::path& file) {
    file_ = file;
    request(file, true);
}

void PulseAlarmSoundPlayer::playOnce(const std::filesystem::path& file) {
    file_.reset();
    request(file, false);
}

void PulseAlarmSoundPlayer::stop() {
    file_.reset();
    retry_.stop();
    ++current_;
    waiting_.reset();
    output_.stop();
}

void PulseAlarmSoundPlayer::request(std::filesystem::path file, bool loops) {
    retry_.stop();
    waiting_ = Request{++current_, std::move(file), loops};
    startWaiting();
}

void PulseAlarmSoundPlayer::startWaiting() {
    if (inFlight_ || !waiting_) {
        return;
    }
    inFlight_ = true;
    Request request = *std::exchange(waiting_, std::nullopt);
    worker_.run(
        this,
        [this, request]() -> std::expected<void, SoundOutputError> {
            if (current_ != request.id) {
                return {}; // replaced or stopped before it began
            }
            auto played = output_.play(request.file, request.loops ? 0 : 1);
            // Replaced or stopped meanwhile: the later request decides, and it has not
            // begun, so what plays now is this one's.
            if (played && current_ != request.id) {
                output_.stop();
            }
            return played;
        },
        [this, request](std::expected<void, SoundOutputError> outcome) {
            inFlight_ = false;
            played(request, outcome);
            startWaiting();
        });
}

void PulseAlarmSoundPlayer::played(const Request& request,
                                   std::expected<void, SoundOutputError> outcome) {
    if (request.id != current_ || outcome) {
        return;
    }
    if (!request.loops || outcome.error() == SoundOutputError::notFound ||
        outcome.error() == SoundOutputError::undecodable) {
        qWarning("albrisa-alarmd: cannot play %s", request.file.c_str());
        return;
    }
    if (!warned_) {
        warned_ = true;
        qWarning("albrisa-alarmd: no sound server takes the alarm's sound; trying again");
    }
    retry_.start();
}

void PulseAlarmSoundPlayer::tryAgain() {
    if (file_ && !inFlight_ && !waiting_) {
        request(*file_, true);
    }
}

} // namespace albrisa::alarmd
