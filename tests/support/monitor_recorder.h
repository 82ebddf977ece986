#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace albrisa::test {

// Records what a sink plays, through its monitor source, as mono 32-bit float at 44.1 kHz.
class MonitorRecorder {
public:
    static constexpr unsigned rate = 44100;

    MonitorRecorder() = default;
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;

    // Starts recording the monitor of `sink`; false when it cannot.
    bool start(const std::string& server, const std::string& sink);

    // What was recorded so far.
    std::vector<float> samples() const;

private:
    static void onReadable(pa_stream* stream, std::size_t bytes, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::vector<float> samples_; // guarded by the loop lock
};

} // namespace albrisa::test
