#pragma once

#include "audio/decoded_sound.h"
#include "audio/pulse_connection.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct pa_stream;

namespace albrisa {

class SoundLibrary;

enum class SoundOutputError {
    notFound,      // the catalogue has no such file, or the path names no regular file
    undecodable,   // not a sound libsndfile reads, or one no sound server can take
    noServer,      // the sound server cannot be reached
    streamRefused, // the server refused the stream
    wrongThread,   // play() called from the end callback, which cannot wait for the server
    superseded,    // stop() or another play() came while it waited for the server
};

// How a play ended without stop() or a later play().
enum class PlaybackEnd {
    finished,    // every loop was played
    interrupted, // the server went away or dropped the stream
};

// Plays one sound file at a time on the PulseAudio server (or PipeWire's pulse server), once,
// a number of times or in an endless loop, as a stream with the media role "alarm" from the
// application "Albrisa". The whole file is decoded first and the stream is fed from memory,
// wrapping around from its last frame to its first, so a loop has no gap. The last file decoded
// is kept, so playing it again (a ring tried again) reads nothing until the file changes.
//
// Failures are values: without a server, with a missing or undecodable file or a refused stream
// it stays silent. A server that went away is reached again at the next play(). play() and
// stop() may be called from any thread; play() waits for the server for up to the timeout.
// The stream is fed on libpulse's threaded main loop (PulseConnection says why).
class SoundOutput {
public:
    // Runs on the audio thread, with the output locked: it may call isPlaying() and stop(), and
    // should post anything longer to its own thread. It must not destroy the output; play()
    // from it fails with wrongThread. A sound shorter than the server's wake-up may end before
    // play() returns, and a posted end may arrive after a later play(): check isPlaying() there.
    using EndCallback = std::function<void(PlaybackEnd)>;

    explicit SoundOutput(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    // Stops what plays, then plays the catalogue's file `loops` times (0: until stopped).
    std::expected<void, SoundOutputError> play(const SoundLibrary& library, std::string_view file,
                                               unsigned loops);
    // The same for a path given by SoundLibrary::location, never one built from outside input.
    std::expected<void, SoundOutputError> play(const std::filesystem::path& path, unsigned loops);

    // Silences the output at once; no end callback follows.
    void stop();

    // True from a successful play() until stop(), the next play(), or the end.
    bool isPlaying() const;

    // The name of the sink the stream plays on (for OutputVolume); absent when not playing.
    std::optional<std::string> sinkName() const;

    // Replaces the end callback; set it before playing.
    void setEndCallback(EndCallback callback);

private:
    struct Decoded {
        std::filesystem::path path;
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        std::shared_ptr<const DecodedSound> sound;
    };

    // The file's samples, from the kept decode while the file is unchanged.
    std::expected<std::shared_ptr<const DecodedSound>, DecodeError>
    decode(const std::filesystem::path& path);
    void dropStream();
    void fill(std::size_t bytes);
    void end(PlaybackEnd how);

    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);

    std::chrono::milliseconds timeout_;
    PulseConnection connection_;
    EndCallback endCallback_;
    std::mutex decodedMutex_;
    Decoded decoded_; // guarded by decodedMutex_
    // Guarded by the connection's loop lock.
    pa_stream* stream_ = nullptr;
    std::shared_ptr<const DecodedSound> sound_; // what the stream plays
    std::size_t position_ = 0;                  // next frame to write, within the sound
    std::uint64_t remaining_ = 0; // frames left to write; unused when looping endlessly
    bool endless_ = false;
    bool draining_ = false;
    bool playing_ = false;
    std::uint64_t requests_ = 0;     // plays and stops so far
    std::uint64_t plays_ = 0;        // streams made so far
    std::uint64_t finishedPlay_ = 0; // the last one that played to its end
};

} // namespace albrisa
