/*
 * Prepares what PulseAudio client tests need: environment variables that lead libpulse to one
 * server and an empty configuration, and tone files written with libsndfile.
 */
#include "support/pulse_client.h"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <utility>
#include <vector>

namespace albrisa::test {

void pointClientsAt(ScopedEnvironment& environment, const std::string& address,
                    const std::filesystem::path& directory) {
    const std::filesystem::path config = directory / "client.conf";
    const std::filesystem::path home = directory / "client-home";
    // Opening the stream is enough to create the file, or to empty an old one; PULSE_CLIENTCONFIG
    // makes libpulse read it in place of the usual client.conf.
    std::ofstream{config};
    std::filesystem::create_directories(home);
    // The home and runtime variables share one folder, so a user's own settings are not found
    // through them. set() saves each old value before it changes the variable.
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"PULSE_SERVER", address},
                                      {"PULSE_CLIENTCONFIG", config.string()},
                                      {"HOME", home.string()},
                                      {"XDG_CONFIG_HOME", home.string()},
                                      {"XDG_RUNTIME_DIR", home.string()},
                                      {"PULSE_RUNTIME_PATH", home.string()}}) {
        environment.set(name.c_str(), value.c_str());
    }
}

bool writeTone(const std::filesystem::path& path, double seconds, double frequency) {
    constexpr int rate = 22050;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    // Cut to whole frames: 0.5 s gives 11025.
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(frames));
    for (sf_count_t frame = 0; frame < frames; ++frame) {
        samples.push_back(0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * frequency *
                                                             double(frame) / rate)));
    }
    // The file is closed even after a short write, and a failure of either step gives false.
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

} // namespace albrisa::test
