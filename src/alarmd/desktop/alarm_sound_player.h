#pragma once

#include <filesystem>

namespace albrisa::alarmd {

// Where the ringing alarm's sound goes: play() loops one file until stop() or the next play();
// playOnce() plays it a single time (a notification's sound), also ended by stop() or a play.
class AlarmSoundPlayer {
public:
    virtual ~AlarmSoundPlayer() = default;
    virtual void play(const std::filesystem::path& file) = 0;
    virtual void playOnce(const std::filesystem::path& file) = 0;
    virtual void stop() = 0;
};

// A player that plays nothing: the service started without sound (--no-sound).
class SilentSoundPlayer final : public AlarmSoundPlayer {
public:
    void play(const std::filesystem::path&) override {}
    void playOnce(const std::filesystem::path&) override {}
    void stop() override {}
};

} // namespace albrisa::alarmd
