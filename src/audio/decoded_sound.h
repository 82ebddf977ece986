#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

namespace albrisa {

// A whole sound file in memory as interleaved 32-bit float samples, ready to be streamed.
struct DecodedSound {
    std::uint32_t rate = 0;     // frames per second
    std::uint8_t channels = 0;  // samples per frame
    std::vector<float> samples; // interleaved, frames × channels

    std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

enum class DecodeError {
    missing,     // no regular file at the path
    undecodable, // not a format libsndfile reads, a read error, no frames, a rate or channel
                 // count a sound server cannot take, or longer than maximumDecodedSamples
};

// Decodes any file libsndfile reads (CAF, WAV, FLAC, Ogg…), whatever its sample type.
std::expected<DecodedSound, DecodeError> decodeSound(const std::filesystem::path& path);

// The largest sound decodeSound keeps in memory, in samples (one minute of 48 kHz stereo).
inline constexpr std::size_t maximumDecodedSamples = std::size_t{48000} * 2 * 60;

} // namespace albrisa
