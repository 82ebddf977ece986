/*
 * Reads and changes the volume and mute of a PulseAudio sink, and reports changes of one watched
 * sink. libpulse answers on its own loop thread, so a caller takes the loop lock, starts an
 * operation and waits in finish() while a callback fills an answer struct on the caller's stack. A
 * change first looks the sink up, then sends its request to the name found. A watch works the
 * other way round: a server event makes checkWatched() query the sink again on the loop thread,
 * where waiting is impossible, and the answer is compared with the level last reported.
 * Subscriptions belong to one context, so context() renews them after a reconnect.
 */
#include "audio/output_volume.h"

#include <pulse/context.h>
#include <pulse/def.h>
#include <pulse/introspect.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cctype>
#include <utility>

namespace albrisa {

namespace {

// The server resolves this name itself at each request, so an empty sink name follows the default
// as it moves.
const char* const defaultSink = "@DEFAULT_SINK@";

std::string lowercase(std::string text) {
    // Taken as unsigned char because std::tolower is undefined for negative values, which a plain
    // char of a non-ASCII name can hold.
    std::ranges::transform(text, text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Copies everything out, since libpulse's structure and its strings last only as long as the
// callback. With PA_VOLUME_NORM at 65536, an average of 32768 becomes 0.5; a sink amplified beyond
// 100 % gives more than 1. Without an active port activePortName stays empty as an optional, which
// isBuiltInSpeaker() tells apart from a port with an empty name.
SinkDescription describe(const pa_sink_info& info) {
    SinkDescription sink;
    sink.name = info.name != nullptr ? info.name : "";
    sink.volume =
        static_cast<float>(pa_cvolume_avg(&info.volume)) / static_cast<float>(PA_VOLUME_NORM);
    sink.muted = info.mute != 0;
    if (info.active_port != nullptr) {
        sink.activePortName = info.active_port->name != nullptr ? info.active_port->name : "";
        sink.activePortType = info.active_port->type;
    }
    if (const char* formFactor = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_FORM_FACTOR)) {
        sink.formFactor = formFactor;
    }
    if (const char* bus = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_BUS)) {
        sink.bus = bus;
    }
    return sink;
}

// The answer of one sink query, filled on the loop thread.
struct SinkAnswer {
    pa_threaded_mainloop* loop;
    std::optional<SinkDescription> sink;
    std::uint8_t channels = 0;
};

// libpulse calls this with eol 0 for a sink it found, then once more with eol set to end the list,
// or with a negative eol on an error. Only that last call wakes the waiter; an unknown sink
// therefore leaves `sink` unset.
void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* answer = static_cast<SinkAnswer*>(data);
    if (eol == 0 && info != nullptr) {
        answer->sink = describe(*info);
        answer->channels = info->volume.channels;
    } else {
        pa_threaded_mainloop_signal(answer->loop, 0);
    }
}

// The answer of an operation that succeeds or fails, filled on the loop thread.
struct SuccessAnswer {
    pa_threaded_mainloop* loop;
    bool success = false;
};

void onSuccess(pa_context*, int success, void* data) {
    auto* answer = static_cast<SuccessAnswer*>(data);
    // Kept apart from the operation's state: an operation the server refused is also done, with
    // success 0.
    answer->success = success != 0;
    pa_threaded_mainloop_signal(answer->loop, 0);
}

} // namespace

// Goes from the strongest evidence to the weakest. Bluetooth comes first because a Bluetooth
// loudspeaker may also have a speaker port or the form factor "speaker".
bool isBuiltInSpeaker(const SinkDescription& sink) {
    if (sink.bus == "bluetooth") {
        return false;
    }
    if (sink.activePortName) {
        if (sink.activePortType == PA_DEVICE_PORT_TYPE_SPEAKER) {
            return true;
        }
        // Any other specific type, such as headphones or HDMI, settles it; only unknown and analog
        // ports go on to the name.
        if (sink.activePortType != PA_DEVICE_PORT_TYPE_UNKNOWN &&
            sink.activePortType != PA_DEVICE_PORT_TYPE_ANALOG) {
            return false;
        }
        // "analog-output-speaker" is accepted here and "analog-output-headphones" is rejected
        // below, while plain "analog-output" matches nothing and is left to the form factor.
        const std::string port = lowercase(*sink.activePortName);
        if (port.find("speaker") != std::string::npos) {
            return true;
        }
        for (const char* other : {"headphone", "headset", "hdmi", "iec958", "spdif", "earpiece",
                                  "handsfree", "line", "usb", "bluez", "a2dp"}) {
            if (port.find(other) != std::string::npos) {
                return false;
            }
        }
    }
    return sink.formFactor == "internal" || sink.formFactor == "speaker";
}

OutputVolume::OutputVolume(std::chrono::milliseconds timeout)
    : timeout_(timeout), connection_("Albrisa") {}

// Must not run on the loop thread, which cannot take this lock.
OutputVolume::~OutputVolume() {
    if (connection_.valid()) {
        pa_threaded_mainloop_lock(connection_.loop());
        connection_.disconnect();
        pa_threaded_mainloop_unlock(connection_.loop());
    }
}

// An empty result means the lock is now held and the caller must call unlock(); an error means it
// was not taken. The loop thread is turned away because it would wait for answers that only it can
// deliver.
std::optional<OutputVolumeError> OutputVolume::lock() {
    if (!connection_.valid()) {
        return OutputVolumeError::noServer;
    }
    if (connection_.inLoopThread()) {
        return OutputVolumeError::wrongThread;
    }
    pa_threaded_mainloop_lock(connection_.loop());
    return std::nullopt;
}

void OutputVolume::unlock() {
    pa_threaded_mainloop_unlock(connection_.loop());
}

// Connects if needed and makes sure a watch is heard on this context. After a reconnect contexts()
// goes from, say, 1 to 2 while subscribed_ is still 1, so the new context is subscribed. If that
// fails the context is dropped, so that the next call tries again instead of keeping a watch that
// hears nothing.
pa_context* OutputVolume::context() {
    pa_context* context = connection_.connect(timeout_);
    if (context != nullptr && onChange_ && subscribed_ != connection_.contexts()) {
        if (!subscribe(context)) {
            connection_.disconnect();
            return nullptr;
        }
    }
    return context;
}

// Takes over the caller's reference to the operation. True means only that the server answered;
// what it answered is in the caller's struct. A null operation is one libpulse could not start.
bool OutputVolume::finish(pa_operation* operation) {
    if (operation == nullptr) {
        return false;
    }
    connection_.waitFor(
        [operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
        timeout_);
    const bool done = pa_operation_get_state(operation) == PA_OPERATION_DONE;
    if (!done) {
        // Its callback, which points at the caller's stack, is never called now.
        pa_operation_cancel(operation);
    }
    pa_operation_unref(operation);
    return done;
}

std::expected<OutputVolume::Found, OutputVolumeError> OutputVolume::find(const std::string& name) {
    pa_context* context = this->context();
    if (context == nullptr) {
        return std::unexpected(OutputVolumeError::noServer);
    }
    SinkAnswer answer{connection_.loop(), std::nullopt, 0};
    const char* sinkName = name.empty() ? defaultSink : name.c_str();
    if (!finish(pa_context_get_sink_info_by_name(context, sinkName, onSinkInfo, &answer))) {
        return std::unexpected(OutputVolumeError::noServer);
    }
    // The server answered but described no sink. A channel count of 0 is refused too, as
    // setVolume() builds its volume from it.
    if (!answer.sink || answer.channels == 0) {
        return std::unexpected(OutputVolumeError::noSink);
    }
    return Found{std::move(*answer.sink), answer.channels};
}

std::expected<SinkDescription, OutputVolumeError> OutputVolume::sink(const std::string& name) {
    if (const auto refused = lock()) {
        return std::unexpected(*refused);
    }
    auto found = find(name);
    // `found` holds its own copies, so it can be read without the lock.
    unlock();
    if (!found) {
        return std::unexpected(found.error());
    }
    return std::move(found->sink);
}

std::expected<float, OutputVolumeError> OutputVolume::volume(const std::string& name) {
    auto found = sink(name);
    if (!found) {
        return std::unexpected(found.error());
    }
    return found->volume;
}

std::expected<bool, OutputVolumeError> OutputVolume::builtInSpeakerActive(const std::string& name) {
    auto found = sink(name);
    if (!found) {
        return std::unexpected(found.error());
    }
    return isBuiltInSpeaker(*found);
}

std::expected<void, OutputVolumeError> OutputVolume::setVolume(float level,
                                                               const std::string& name) {
    const float clamped = std::clamp(level, 0.0f, 1.0f);
    return change(name, [clamped](pa_context* context, const Found& found, void* answer) {
        // Every channel of the sink, however many it has.
        pa_cvolume volume;
        // Adding 0.5 rounds to the nearest step where the cast alone would cut off: 0.3 × 65536 =
        // 19660.8 becomes 19661.
        pa_cvolume_set(
            &volume, found.channels,
            static_cast<pa_volume_t>(clamped * static_cast<float>(PA_VOLUME_NORM) + 0.5f));
        return pa_context_set_sink_volume_by_name(context, found.sink.name.c_str(), &volume,
                                                  onSuccess, answer);
    });
}

std::expected<void, OutputVolumeError> OutputVolume::setMuted(bool muted, const std::string& name) {
    return change(name, [muted](pa_context* context, const Found& found, void* answer) {
        return pa_context_set_sink_mute_by_name(context, found.sink.name.c_str(), muted ? 1 : 0,
                                                onSuccess, answer);
    });
}

std::expected<void, OutputVolumeError> OutputVolume::change(const std::string& name,
                                                            const SinkChange& request) {
    if (const auto refused = lock()) {
        return std::unexpected(*refused);
    }
    // The work sits in a lambda so that each early return still reaches the one unlock() below.
    auto result = [&]() -> std::expected<void, OutputVolumeError> {
        // By the sink's own name: the default may move meanwhile.
        const auto found = find(name);
        if (!found) {
            return std::unexpected(found.error());
        }
        // Asked for again because find() lets go of the lock while it waits, and its context may
        // have failed since.
        pa_context* context = this->context();
        if (context == nullptr) {
            return std::unexpected(OutputVolumeError::noServer);
        }
        SuccessAnswer answer{connection_.loop()};
        if (!finish(request(context, *found, &answer))) {
            return std::unexpected(OutputVolumeError::noServer);
        }
        if (!answer.success) {
            return std::unexpected(OutputVolumeError::refused);
        }
        return {};
    }();
    unlock();
    return result;
}

std::expected<void, OutputVolumeError> OutputVolume::watch(ChangeCallback onChange,
                                                           const std::string& name) {
    if (const auto refused = lock()) {
        return std::unexpected(*refused);
    }
    // Subscribed before the level is read, so no change falls between the two.
    onChange_ = std::move(onChange);
    // Set before find(), whose call to context() subscribes only when onChange_ is set.
    watched_ = name;
    last_.reset();
    const auto found = find(name);
    if (found) {
        // The starting point for later comparisons, so an event that leaves level and mute as they
        // are is not reported.
        last_ = {found->sink.volume, found->sink.muted};
    } else {
        // An earlier watch is gone by now as well, so a failure leaves none.
        onChange_ = nullptr;
    }
    unlock();
    if (!found) {
        return std::unexpected(found.error());
    }
    return {};
}

// The server subscription stays, but checkWatched() ignores its events without a callback.
// Callbacks run with the loop lock held, so none is running or can start once this has taken the
// lock and returned. On the loop thread lock() refuses and the watch goes on.
void OutputVolume::unwatch() {
    if (lock()) {
        return;
    }
    onChange_ = nullptr;
    last_.reset();
    unlock();
}

bool OutputVolume::subscribe(pa_context* context) {
    pa_context_set_subscribe_callback(
        context,
        [](pa_context* c, pa_subscription_event_type_t type, std::uint32_t, void* self) {
            // The type also carries what happened (new, changed, removed); the mask leaves the
            // kind of object. Server events matter because a move of the default sink arrives as
            // one.
            const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
            if (facility == PA_SUBSCRIPTION_EVENT_SINK ||
                facility == PA_SUBSCRIPTION_EVENT_SERVER) {
                static_cast<OutputVolume*>(self)->checkWatched(c);
            }
        },
        this);
    // Waited for, so that a change made once watch() has returned is always heard.
    SuccessAnswer answer{connection_.loop()};
    const bool subscribed =
        finish(pa_context_subscribe(context,
                                    static_cast<pa_subscription_mask_t>(
                                        PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                                    onSuccess, &answer)) &&
        answer.success;
    if (subscribed) {
        // Recorded only on success, since context() takes a match to mean that nothing is left to
        // do.
        subscribed_ = connection_.contexts();
    }
    return subscribed;
}

void OutputVolume::checkWatched(pa_context* context) {
    if (!onChange_) {
        return;
    }
    const char* sinkName = watched_.empty() ? defaultSink : watched_.c_str();
    // Runs on the loop thread: the answer comes later, to a callback that compares levels.
    pa_operation* operation = pa_context_get_sink_info_by_name(
        context, sinkName,
        [](pa_context*, const pa_sink_info* info, int eol, void* self) {
            auto* volume = static_cast<OutputVolume*>(self);
            // Skips the call that ends the list, and an answer that arrives after unwatch()
            // cleared the callback.
            if (eol != 0 || info == nullptr || !volume->onChange_) {
                return;
            }
            // Must stay the same formula as in describe(): watch() fills last_ from there, and the
            // comparison is exact.
            const std::pair<float, bool> now{static_cast<float>(pa_cvolume_avg(&info->volume)) /
                                                 static_cast<float>(PA_VOLUME_NORM),
                                             info->mute != 0};
            // Events also come for other sinks and other properties, so many answers bring nothing
            // new.
            if (volume->last_ == now) {
                return;
            }
            volume->last_ = now;
            const ChangeCallback callback = volume->onChange_;
            callback(now.first, now.second);
        },
        this);
    if (operation != nullptr) {
        // Gives up only our reference; the query goes on and its callback still runs.
        pa_operation_unref(operation);
    }
}

} // namespace albrisa
