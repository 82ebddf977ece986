/*
 * Records what a PulseAudio sink plays by reading its monitor source as mono float samples.
 * start() connects a context, then a stream, and waits for the first data; from then on
 * onReadable() appends samples on the main loop's own thread. The loop's lock guards the samples
 * and the connection objects, so samples() copies under it. A start() that fails midway leaves its
 * objects for the destructor to release.
 */
#include "support/monitor_recorder.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace albrisa::test {

namespace {

void signalLoop(pa_threaded_mainloop* loop) {
    pa_threaded_mainloop_signal(loop, 0);
}

} // namespace

MonitorRecorder::~MonitorRecorder() {
    if (loop_ == nullptr) {
        return;
    }
    // The callbacks are removed under the lock before disconnecting, so none runs on the loop
    // thread against a recorder being destroyed. The null checks cover a start() that ended early.
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr) {
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
    }
    if (context_ != nullptr) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
    }
    // Stopping joins the loop thread, which needs the lock to finish; stopping with it held would
    // deadlock.
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool MonitorRecorder::start(const std::string& server, const std::string& sink) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr || pa_threaded_mainloop_start(loop_) < 0) {
        return false;
    }
    pa_threaded_mainloop_lock(loop_);
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "albrisa monitor");
    pa_context_set_state_callback(
        context_,
        [](pa_context*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
        loop_);
    bool ready = pa_context_connect(context_, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    // The wait gives up the lock while it sleeps and holds it again on return, so a state change
    // cannot slip in between the check and the wait. A failed or terminated context is no longer
    // good and ends the loop with ready false.
    while (ready && pa_context_get_state(context_) != PA_CONTEXT_READY) {
        ready = PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
        if (ready) {
            pa_threaded_mainloop_wait(loop_);
        }
    }
    if (ready) {
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, rate, 1};
        stream_ = pa_stream_new(context_, "monitor", &spec, nullptr);
        pa_stream_set_state_callback(
            stream_,
            [](pa_stream*, void* loop) { signalLoop(static_cast<pa_threaded_mainloop*>(loop)); },
            loop_);
        pa_stream_set_read_callback(stream_, onReadable, this);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        // Asks for data in pieces of a hundredth of a second: at a rate of 48000, say, 4 * 48000 /
        // 100 = 1920 bytes, or 480 samples. Without it the server may deliver much larger pieces,
        // later.
        buffer.fragsize = static_cast<std::uint32_t>(sizeof(float) * rate / 100);
        // PulseAudio names a sink's monitor source after the sink: "speakers" gives
        // "speakers.monitor".
        const std::string monitor = sink + ".monitor";
        ready = pa_stream_connect_record(stream_, monitor.c_str(), &buffer,
                                         PA_STREAM_ADJUST_LATENCY) >= 0;
        while (ready && pa_stream_get_state(stream_) != PA_STREAM_READY) {
            ready = PA_STREAM_IS_GOOD(pa_stream_get_state(stream_));
            if (ready) {
                pa_threaded_mainloop_wait(loop_);
            }
        }
    }
    // Released before the polling below, because samples() takes the lock itself and the loop
    // thread needs it to deliver data. The polling lasts about ten seconds at most, 1000 rounds of
    // 10 ms.
    pa_threaded_mainloop_unlock(loop_);
    if (!ready) {
        return false;
    }
    // The first data shows the sink runs and is being recorded.
    for (int i = 0; i < 1000 && samples().empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !samples().empty();
}

std::vector<float> MonitorRecorder::samples() const {
    if (loop_ == nullptr) {
        return {};
    }
    pa_threaded_mainloop_lock(loop_);
    std::vector<float> copy = samples_;
    pa_threaded_mainloop_unlock(loop_);
    return copy;
}

// Runs on the loop thread with the lock already held, so it appends without locking.
void MonitorRecorder::onReadable(pa_stream* stream, std::size_t, void* self) {
    auto* recorder = static_cast<MonitorRecorder*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // Drains all that is queued; a peek that yields zero bytes means an empty buffer, which must
    // not be dropped.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) >= 0 &&
           bytes > 0) {
        const std::size_t count = bytes / sizeof(float);
        const std::size_t at = recorder->samples_.size();
        // A hole (no data) is recorded as silence.
        recorder->samples_.resize(at + count, 0.0f);
        if (data != nullptr) {
            std::memcpy(recorder->samples_.data() + at, data, count * sizeof(float));
        }
        // Needed for a hole too: without the drop the next peek would return the same fragment
        // again.
        pa_stream_drop(stream);
    }
}

} // namespace albrisa::test
