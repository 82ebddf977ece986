#include "audio/sound_output.h"

#include "sound/sound_library.h"

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace albrisa {

namespace {

// pa_threaded_mainloop's lock as a BasicLockable. The loop thread already holds it while it
// runs a callback (and may not take it again), so there it is left alone: the end callback can
// call back in.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop)
        : loop_(loop), held_(pa_threaded_mainloop_in_thread(loop) != 0) {}
    void lock() {
        if (!held_) {
            pa_threaded_mainloop_lock(loop_);
        }
    }
    void unlock() {
        if (!held_) {
            pa_threaded_mainloop_unlock(loop_);
        }
    }

private:
    pa_threaded_mainloop* loop_;
    bool held_;
};

constexpr pa_usec_t bufferUsec = 250'000;

} // namespace

SoundOutput::SoundOutput(std::chrono::milliseconds timeout)
    : timeout_(timeout), connection_("Albrisa") {}

SoundOutput::~SoundOutput() {
    if (connection_.valid()) {
        LoopLock lock(connection_.loop());
        std::scoped_lock guard(lock);
        dropStream();
    }
}

std::expected<void, SoundOutputError> SoundOutput::play(const SoundLibrary& library,
                                                        std::string_view file, unsigned loops) {
    const auto path = library.location(file);
    if (!path) {
        stop();
        return std::unexpected(SoundOutputError::notFound);
    }
    return play(*path, loops);
}

std::expected<void, SoundOutputError> SoundOutput::play(const std::filesystem::path& path,
                                                        unsigned loops) {
    if (connection_.inLoopThread()) {
        return std::unexpected(SoundOutputError::wrongThread);
    }
    stop();
    auto decoded = decode(path);
    if (!decoded) {
        return std::unexpected(decoded.error() == DecodeError::missing
                                   ? SoundOutputError::notFound
                                   : SoundOutputError::undecodable);
    }
    if (!connection_.valid()) {
        return std::unexpected(SoundOutputError::noServer);
    }

    LoopLock lock(connection_.loop());
    std::scoped_lock guard(lock);
    // A play() on another thread may have started meanwhile: this one replaces it.
    dropStream();
    const std::uint64_t request = ++requests_;
    const std::shared_ptr<const DecodedSound> sound = std::move(*decoded);
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sound->rate, sound->channels};
    pa_channel_map map;
    pa_channel_map_init_extend(&map, sound->channels, PA_CHANNEL_MAP_DEFAULT);
    if (pa_sample_spec_valid(&spec) == 0) {
        return std::unexpected(SoundOutputError::undecodable);
    }

    // A context that has not yet seen its server go away fails the stream: try once more with
    // a fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        pa_context* context = connection_.connect(timeout_);
        // The wait lets go of the lock: a stop() or play() from another thread comes first.
        if (requests_ != request) {
            return std::unexpected(SoundOutputError::superseded);
        }
        if (context == nullptr) {
            return std::unexpected(SoundOutputError::noServer);
        }
        sound_ = sound;
        position_ = 0;
        endless_ = loops == 0;
        remaining_ = static_cast<std::uint64_t>(sound->frames()) * loops;
        draining_ = false;
        pa_proplist* properties = pa_proplist_new();
        pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "alarm");
        pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, path.filename().c_str());
        stream_ =
            pa_stream_new_with_proplist(context, path.filename().c_str(), &spec, &map, properties);
        pa_proplist_free(properties);
        if (stream_ == nullptr) {
            connection_.disconnect();
            continue;
        }
        pa_stream_set_state_callback(stream_, onStreamState, this);
        pa_stream_set_write_callback(stream_, onWritable, this);
        // A quarter second of buffer: enough to ride out a busy machine, short enough that the
        // end of a single play is reported soon after it is heard.
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(bufferUsec, &spec));
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        if (pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                       nullptr) < 0) {
            dropStream();
            connection_.disconnect();
            continue;
        }
        pa_stream* const stream = stream_;
        const std::uint64_t play = ++plays_;
        connection_.waitFor(
            [this, stream] {
                return stream_ != stream || pa_stream_get_state(stream) != PA_STREAM_CREATING;
            },
            timeout_);
        if (stream_ == stream && pa_stream_get_state(stream) == PA_STREAM_READY) {
            return {};
        }
        if (stream_ != stream) {
            // A sound shorter than the wake-up may already have finished; otherwise it was
            // replaced or stopped from another thread meanwhile.
            if (finishedPlay_ == play) {
                return {};
            }
            return std::unexpected(SoundOutputError::superseded);
        }
        // A stream still being made cannot be disconnected: the server would make it once it
        // answers, and keep it silent for as long as this client lives. Dropping the client
        // takes it away too.
        const bool hung = pa_stream_get_state(stream) == PA_STREAM_CREATING;
        dropStream();
        if (hung) {
            connection_.disconnect();
            return std::unexpected(SoundOutputError::noServer);
        }
        if (pa_context_get_state(context) == PA_CONTEXT_READY) {
            return std::unexpected(SoundOutputError::streamRefused);
        }
        connection_.disconnect();
    }
    return std::unexpected(SoundOutputError::noServer);
}

void SoundOutput::stop() {
    if (!connection_.valid()) {
        return;
    }
    LoopLock lock(connection_.loop());
    std::scoped_lock guard(lock);
    ++requests_;
    dropStream();
    sound_.reset();
}

bool SoundOutput::isPlaying() const {
    if (!connection_.valid()) {
        return false;
    }
    LoopLock lock(connection_.loop());
    std::scoped_lock guard(lock);
    return playing_;
}

std::optional<std::string> SoundOutput::sinkName() const {
    if (!connection_.valid()) {
        return std::nullopt;
    }
    LoopLock lock(connection_.loop());
    std::scoped_lock guard(lock);
    if (!playing_ || stream_ == nullptr) {
        return std::nullopt;
    }
    const char* name = pa_stream_get_device_name(stream_);
    if (name == nullptr) {
        return std::nullopt;
    }
    return std::string(name);
}

void SoundOutput::setEndCallback(EndCallback callback) {
    if (!connection_.valid()) {
        endCallback_ = std::move(callback);
        return;
    }
    LoopLock lock(connection_.loop());
    std::scoped_lock guard(lock);
    endCallback_ = std::move(callback);
}

std::expected<std::shared_ptr<const DecodedSound>, DecodeError>
SoundOutput::decode(const std::filesystem::path& path) {
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    const auto size = error ? 0 : std::filesystem::file_size(path, error);
    if (error) {
        return std::unexpected(DecodeError::missing);
    }
    std::scoped_lock guard(decodedMutex_);
    if (decoded_.sound && decoded_.path == path && decoded_.modified == modified &&
        decoded_.size == size) {
        return decoded_.sound;
    }
    auto sound = decodeSound(path);
    if (!sound) {
        return std::unexpected(sound.error());
    }
    decoded_ = {path, modified, size, std::make_shared<const DecodedSound>(std::move(*sound))};
    return decoded_.sound;
}

void SoundOutput::dropStream() {
    playing_ = false;
    draining_ = false;
    if (stream_ == nullptr) {
        return;
    }
    pa_stream* stream = std::exchange(stream_, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    // Disconnecting cancels a pending drain, whose callback is then never called.
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    // Wake a play() waiting for this stream.
    pa_threaded_mainloop_signal(connection_.loop(), 0);
}

void SoundOutput::fill(std::size_t bytes) {
    const DecodedSound& sound = *sound_;
    const std::size_t frameBytes = sizeof(float) * sound.channels;
    const std::size_t frames = sound.frames();
    while (bytes >= frameBytes && (endless_ || remaining_ > 0)) {
        void* data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream_, &data, &size) < 0 || data == nullptr) {
            return;
        }
        std::size_t wanted = size / frameBytes;
        if (!endless_) {
            wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, remaining_));
        }
        if (wanted == 0) {
            pa_stream_cancel_write(stream_);
            return;
        }
        // Copy from the current frame, wrapping around to the first one.
        auto* out = static_cast<float*>(data);
        std::size_t left = wanted;
        while (left > 0) {
            const std::size_t run = std::min(left, frames - position_);
            std::memcpy(out, sound.samples.data() + position_ * sound.channels, run * frameBytes);
            out += run * sound.channels;
            position_ = (position_ + run) % frames;
            left -= run;
        }
        if (pa_stream_write(stream_, data, wanted * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return;
        }
        bytes -= wanted * frameBytes;
        if (!endless_) {
            remaining_ -= wanted;
        }
    }
    if (!endless_ && remaining_ == 0 && !draining_) {
        // The drain also starts a sound shorter than the server's prebuffer.
        draining_ = true;
        if (pa_operation* drain = pa_stream_drain(stream_, onDrained, this)) {
            pa_operation_unref(drain);
        }
    }
}

void SoundOutput::end(PlaybackEnd how) {
    if (how == PlaybackEnd::finished) {
        finishedPlay_ = plays_;
    }
    dropStream();
    sound_.reset();
    if (endCallback_) {
        // A copy: the callback may replace itself.
        const EndCallback callback = endCallback_;
        callback(how);
    }
}

void SoundOutput::onStreamState(pa_stream* stream, void* self) {
    auto* output = static_cast<SoundOutput*>(self);
    if (stream != output->stream_) {
        return;
    }
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        if (output->playing_) {
            output->end(PlaybackEnd::interrupted);
        } else {
            // play() is waiting for this stream.
            pa_threaded_mainloop_signal(output->connection_.loop(), 0);
        }
    } else if (state == PA_STREAM_READY) {
        output->playing_ = true;
        pa_threaded_mainloop_signal(output->connection_.loop(), 0);
    }
}

void SoundOutput::onWritable(pa_stream* stream, std::size_t bytes, void* self) {
    auto* output = static_cast<SoundOutput*>(self);
    if (stream == output->stream_) {
        output->fill(bytes);
    }
}

void SoundOutput::onDrained(pa_stream* stream, int success, void* self) {
    auto* output = static_cast<SoundOutput*>(self);
    if (stream != output->stream_ || !output->draining_) {
        return;
    }
    output->end(success != 0 ? PlaybackEnd::finished : PlaybackEnd::interrupted);
}

} // namespace albrisa
