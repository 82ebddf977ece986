/*
 * Loads a sound file through libsndfile into one block of interleaved floats. decodeSound first
 * rejects a bad path or format, then reads in chunks until nothing more comes, and last tells a
 * clean end from a read error or an empty file.
 */
#include "audio/decoded_sound.h"

#include <pulse/channelmap.h>
#include <pulse/sample.h>
#include <sndfile.h>

#include <memory>
#include <system_error>

namespace albrisa {

namespace {

struct CloseFile {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

} // namespace

std::expected<DecodedSound, DecodeError> decodeSound(const std::filesystem::path& path) {
    std::error_code error;
    // With the error_code overload a filesystem failure reads as missing instead of throwing.
    if (!std::filesystem::is_regular_file(path, error)) {
        return std::unexpected(DecodeError::missing);
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, CloseFile> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        return std::unexpected(DecodeError::undecodable);
    }
    // Comes before the narrowing casts and the division by the channel count, which must not be
    // zero.
    if (info.channels < 1 || static_cast<unsigned>(info.channels) > PA_CHANNELS_MAX ||
        info.samplerate < 1 || static_cast<std::uint32_t>(info.samplerate) > PA_RATE_MAX) {
        return std::unexpected(DecodeError::undecodable);
    }

    DecodedSound sound;
    sound.rate = static_cast<std::uint32_t>(info.samplerate);
    sound.channels = static_cast<std::uint8_t>(info.channels);
    const auto channels = static_cast<std::size_t>(info.channels);
    // For stereo this is 5,760,000 / 2 = 2,880,000 frames.
    const std::size_t maximumFrames = maximumDecodedSamples / channels;
    // The header's frame count may be unknown (a stream format) or wrong: read until the end,
    // never past the limit.
    if (info.frames > 0 && static_cast<std::uint64_t>(info.frames) <= maximumFrames) {
        sound.samples.reserve(static_cast<std::size_t>(info.frames) * channels);
    }
    constexpr sf_count_t chunkFrames = 8192;
    std::size_t frames = 0;
    while (true) {
        // Makes room for a whole chunk before each read; the unused tail is cut off after the
        // loop.
        sound.samples.resize((frames + chunkFrames) * channels);
        const sf_count_t read =
            sf_readf_float(file.get(), sound.samples.data() + frames * channels, chunkFrames);
        if (read <= 0) {
            break;
        }
        frames += static_cast<std::size_t>(read);
        if (frames > maximumFrames) {
            return std::unexpected(DecodeError::undecodable);
        }
    }
    sound.samples.resize(frames * channels);
    // The loop ends the same way at the end of the file and on an error, so the two are told apart
    // here.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        return std::unexpected(DecodeError::undecodable);
    }
    if (frames == 0) {
        return std::unexpected(DecodeError::undecodable);
    }
    sound.samples.shrink_to_fit();
    return sound;
}

} // namespace albrisa
