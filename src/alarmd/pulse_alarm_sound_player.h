#pragma once

#include "alarmd/alarm_sound_player.h"

#include "audio/sound_output.h"

#include <QObject>
#include <QTimer>

#include <filesystem>
#include <optional>

namespace albrisa::alarmd {

// Loops the ringing alarm's sound on the sound server. Where the server is missing, refuses the
// stream or drops it, the sound is tried again every few seconds until stop(): an alarm must be
// heard once the server is back.
class PulseAlarmSoundPlayer final : public QObject, public AlarmSoundPlayer {
    Q_OBJECT
public:
    explicit PulseAlarmSoundPlayer(QObject* parent = nullptr);

    void play(const std::filesystem::path& file) override;
    // One play, not tried again: a notification's sound heard late is no use.
    void playOnce(const std::filesystem::path& file) override;
    void stop() override;

private:
    void tryPlaying();

    SoundOutput output_;
    QTimer retry_;
    std::optional<std::filesystem::path> file_; // what should be ringing now
    bool warned_ = false;
};

} // namespace albrisa::alarmd
