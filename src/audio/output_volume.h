#pragma once

#include "audio/pulse_connection.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>

struct pa_context;
struct pa_operation;

namespace albrisa {

// What decides whether a sink is the built-in speaker, and whether it is heard.
struct SinkDescription {
    std::string name;
    float volume = 0; // average of the channels, 1 = 100 %
    bool muted = false;
    std::optional<std::string> activePortName;
    std::uint32_t activePortType = 0; // pa_device_port_type
    std::string formFactor;           // the device.form_factor property
    std::string bus;                  // the device.bus property
};

// A speaker port. A port of unknown or generic analog type counts by its name; when the name
// tells nothing, as when there is no port, the form factor "internal" or "speaker" decides.
// Bluetooth, headphones, headsets, HDMI and other outputs are not the built-in speaker.
bool isBuiltInSpeaker(const SinkDescription& sink);

enum class OutputVolumeError {
    noServer,    // the sound server cannot be reached
    noSink,      // no sink by that name (or no default sink)
    refused,     // the server refused the change
    wrongThread, // called from the change callback, which cannot wait for the server
};

// The volume of an output of the PulseAudio server (or PipeWire's pulse server): read it, set
// it, be told when it changes, and whether it is the built-in speaker. A sink is named as the
// server names it (SoundOutput::sinkName() gives the alarm's); an empty name means the server's
// default sink. Levels are the server's volume scale, 0 to 1 for 0 to 100 %, as desktop volume
// sliders show it. Every call waits for the server up to the timeout; a server that went away
// is reached again (and the watch renewed) at the next call.
class OutputVolume {
public:
    // Runs on the audio thread with the level and mute of the watched sink whenever either
    // changes; it may not call back into this object and should post anything longer to its own
    // thread.
    using ChangeCallback = std::function<void(float level, bool muted)>;

    explicit OutputVolume(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~OutputVolume();
    OutputVolume(const OutputVolume&) = delete;
    OutputVolume& operator=(const OutputVolume&) = delete;

    std::expected<SinkDescription, OutputVolumeError> sink(const std::string& name = {});
    std::expected<float, OutputVolumeError> volume(const std::string& name = {});
    // Sets every channel of the sink to `level`, clamped to 0…1.
    std::expected<void, OutputVolumeError> setVolume(float level, const std::string& name = {});
    std::expected<void, OutputVolumeError> setMuted(bool muted, const std::string& name = {});
    std::expected<bool, OutputVolumeError> builtInSpeakerActive(const std::string& name = {});

    // Watches one sink (by name, or whichever is the default) until unwatch(), replacing an
    // earlier watch; every change after it returns is heard, the level at this call is not.
    // Watches nothing when it fails.
    std::expected<void, OutputVolumeError> watch(ChangeCallback onChange,
                                                 const std::string& name = {});
    void unwatch();

private:
    struct Found {
        SinkDescription sink;
        std::uint8_t channels;
    };

    // Takes the loop lock, or tells why it cannot.
    std::optional<OutputVolumeError> lock();
    void unlock();
    // With the loop locked:
    pa_context* context();
    bool finish(pa_operation* operation);
    std::expected<Found, OutputVolumeError> find(const std::string& name);
    // Finds the sink `name` names and has `request` ask the server to change it, passing
    // `answer` to the request's success callback; waits for the answer. Takes the loop lock.
    using SinkChange = std::function<pa_operation*(pa_context*, const Found&, void* answer)>;
    std::expected<void, OutputVolumeError> change(const std::string& name,
                                                  const SinkChange& request);
    bool subscribe(pa_context* context);
    void checkWatched(pa_context* context);

    std::chrono::milliseconds timeout_;
    // Guarded by the connection's loop lock.
    ChangeCallback onChange_;
    std::string watched_;
    std::optional<std::pair<float, bool>> last_; // the level and mute last reported
    unsigned long subscribed_ = 0;               // the connection's context that is subscribed
    // Last, so that it goes first: no callback runs once the members above are gone.
    PulseConnection connection_;
};

} // namespace albrisa
