#pragma once

#include <chrono>

struct pa_context;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace albrisa {

// One client of the sound server: a threaded main loop with its context. The context is made on
// demand, so a server that went away and came back is reached again by the next connect().
//
// pa_threaded_mainloop rather than a loop of our own: libpulse runs the socket and the stream's
// refill requests on its own thread, the audio keeps flowing whatever the caller's thread is doing
// (a busy Qt event loop, a blocked D-Bus call), and callers need no event loop integration.
class PulseConnection {
public:
    explicit PulseConnection(const char* applicationName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Whether the main loop thread runs; without it nothing else works.
    bool valid() const { return loop_ != nullptr; }
    pa_threaded_mainloop* loop() const { return loop_; }

    // The ready context, connecting (again) when there is none or the old one failed; null when
    // the server cannot be reached within the timeout. Called with the loop locked, from any
    // thread but the loop's own.
    pa_context* connect(std::chrono::milliseconds timeout);

    // Counts the contexts made so far: a new one has none of the old one's subscriptions.
    unsigned long contexts() const { return contexts_; }

    // Drops the context, so the next connect() starts over. Called with the loop locked.
    void disconnect();

    // Blocks (loop locked, not on the loop thread, a context made by connect()) until `done()`
    // holds or the timeout passes; returns `done()`. The predicate is checked again after every
    // pa_threaded_mainloop_signal.
    template <typename Done> bool waitFor(Done done, std::chrono::milliseconds timeout);

    // Whether the caller runs on the loop thread (inside a libpulse callback).
    bool inLoopThread() const;

private:
    void startDeadline(std::chrono::milliseconds timeout);
    void clearDeadline();
    void wait();

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    const char* applicationName_;
    pa_time_event* deadline_ = nullptr;
    bool timedOut_ = false;
    unsigned long contexts_ = 0;
};

template <typename Done>
bool PulseConnection::waitFor(Done done, std::chrono::milliseconds timeout) {
    startDeadline(timeout);
    while (!done() && !timedOut_) {
        wait();
    }
    clearDeadline();
    return done();
}

} // namespace albrisa
