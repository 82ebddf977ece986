/*
 * Runs a libpulse main loop on its own thread and keeps one context on it. connect() returns the
 * ready context or makes a new one, sleeping in waitFor() while the loop thread carries out the
 * handshake. The state callback and the deadline timer signal the loop, and the sleeper then looks
 * at the state again for itself. Context, timer and timeout flag are shared by both threads, so
 * they are used with the loop locked; libpulse's callbacks already hold that lock.
 */
#include "audio/pulse_connection.h"

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>

namespace albrisa {

namespace {

void signalLoop(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

} // namespace

// A loop whose thread cannot start is freed at once, so a non-null loop_ means a running thread,
// which valid() relies on. The name is kept as a pointer, so its text must outlive the object.
PulseConnection::PulseConnection(const char* applicationName) : applicationName_(applicationName) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ != nullptr && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseConnection::~PulseConnection() {
    if (loop_ == nullptr) {
        return;
    }
    // The loop thread still runs here, so the context is dropped under the lock. The lock must be
    // released before the stop, which joins that thread: it could not finish while we held it.
    pa_threaded_mainloop_lock(loop_);
    disconnect();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::inLoopThread() const {
    return loop_ != nullptr && pa_threaded_mainloop_in_thread(loop_) != 0;
}

pa_context* PulseConnection::connect(std::chrono::milliseconds timeout) {
    // Waiting on the loop thread would block the very thread that has to deliver the state change.
    if (loop_ == nullptr || inLoopThread()) {
        return nullptr;
    }
    if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) {
        return context_;
    }
    disconnect();

    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName_);
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "app.albrisa.Albrisa");
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), applicationName_,
                                            properties);
    pa_proplist_free(properties);
    if (context_ == nullptr) {
        return nullptr;
    }
    // Counted before the connection stands, so a failed attempt uses up a number too.
    ++contexts_;
    pa_context_set_state_callback(context_, signalLoop, loop_);
    // No autospawn: an alarm must not start a sound server of its own.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        disconnect();
        return nullptr;
    }
    // A failed or terminated context ends the wait as well, so a refused connection is reported
    // without sitting out the timeout; the state is then read again to tell the two apart.
    const bool ready = waitFor(
        [this] {
            const pa_context_state_t state = pa_context_get_state(context_);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        },
        timeout);
    if (!ready || pa_context_get_state(context_) != PA_CONTEXT_READY) {
        disconnect();
        return nullptr;
    }
    return context_;
}

void PulseConnection::disconnect() {
    clearDeadline();
    if (context_ == nullptr) {
        return;
    }
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

// Without a context or a timer nothing would wake the waiter at the deadline, so the time counts
// as already up and waitFor() checks its predicate without sleeping. Otherwise 5 s becomes
// 5,000,000 µs added to libpulse's own clock.
void PulseConnection::startDeadline(std::chrono::milliseconds timeout) {
    clearDeadline();
    timedOut_ = false;
    if (context_ == nullptr) {
        timedOut_ = true;
        return;
    }
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(timeout);
    deadline_ = pa_context_rttime_new(
        context_, pa_rtclock_now() + static_cast<pa_usec_t>(microseconds.count()),
        [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
            auto* connection = static_cast<PulseConnection*>(self);
            connection->timedOut_ = true;
            pa_threaded_mainloop_signal(connection->loop_, 0);
        },
        this);
    if (deadline_ == nullptr) {
        timedOut_ = true;
    }
}

void PulseConnection::clearDeadline() {
    if (deadline_ != nullptr) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
        api->time_free(deadline_);
        deadline_ = nullptr;
    }
}

// Gives up the lock while asleep and holds it again on return, so callbacks and other threads can
// change the state meanwhile.
void PulseConnection::wait() {
    pa_threaded_mainloop_wait(loop_);
}

} // namespace albrisa
