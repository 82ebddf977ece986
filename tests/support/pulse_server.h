#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace albrisa::test {

// A private PulseAudio server for one test, with its own runtime, home and socket in `directory`
// and two null sinks: "speaker" (the default, form factor internal) and "headphones". Never
// the machine's own audio. Runs as root too (non-system mode only warns there).
class PulseServer {
public:
    explicit PulseServer(std::filesystem::path directory);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Starts the server and waits until its socket answers; false with failure() when the
    // server cannot run here (no binary, refused to start).
    bool start();
    // Kills the server at once, as a crash would.
    void kill();
    // Stops the server where it stands (SIGSTOP), as a hung one, or lets it go on (SIGCONT).
    bool pause(bool paused);

    // The PULSE_SERVER value that reaches it.
    std::string address() const;
    const std::filesystem::path& directory() const { return directory_; }
    const std::string& failure() const { return failure_; }

private:
    std::filesystem::path directory_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
    std::string failure_;
};

// A sink input as the server sees it.
struct SeenStream {
    std::string name;
    std::map<std::string, std::string> properties; // the stream's and its client's
    std::uint32_t rate = 0;
    std::uint8_t channels = 0;
    std::string sink;
};

// A sink as the server sees it.
struct SeenSink {
    std::string name;
    float volume = 0; // average of the channels, 1 = 100 %
    bool muted = false;
};

// The server's sink inputs and sinks, asked through libpulse introspection; empty when it
// cannot be asked.
std::vector<SeenStream> seenStreams(const std::string& server);
std::vector<SeenSink> seenSinks(const std::string& server);

// Makes `sink` the server's default sink, as a desktop's sound settings would.
bool setDefaultSink(const std::string& server, const std::string& sink);

// Checks `done` every 20 ms until it holds or the timeout passes; returns its last answer.
template <typename Done>
bool eventually(Done done, std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace albrisa::test

#include <thread>

template <typename Done>
bool albrisa::test::eventually(Done done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
