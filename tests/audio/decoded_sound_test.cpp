/*
 * Checks decodeSound() on the shipped sounds and on files written here with libsndfile. The
 * shipped ones must share one format and hold audible samples. The written ones show that values
 * and channel order survive different containers and sample types, and that decoding stops at a
 * maximum number of samples. Failures are told apart as missing or undecodable.
 */
#include "audio/decoded_sound.h"
#include "sound/sound_library.h"
#include "support/fixture_path.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace albrisa {
namespace {

// Samples are interleaved, so their number must be a multiple of the channels: 6 samples in 2
// channels are 3 frames. A failed ASSERT leaves this helper but not the test that called it.
void write(const std::filesystem::path& path, int format, int rate, int channels,
           const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const auto frames = static_cast<sf_count_t>(samples.size()) / channels;
    EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
    sf_close(file);
}

TEST(DecodedSound, EveryShippedSoundDecodesAsMono22050Hz) {
    const SoundLibrary library = SoundLibrary::load(test::sourcePath("resources/sounds"));
    // An empty library would let the loop below pass without checking a sound.
    ASSERT_FALSE(library.sounds().empty());
    for (const SoundInfo& sound : library.sounds()) {
        SCOPED_TRACE(sound.file);
        const auto decoded = decodeSound(library.location(sound.file).value());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->rate, 22050u);
        EXPECT_EQ(decoded->channels, 1u);
        EXPECT_GT(decoded->frames(), 22050u) << "at least a second";
        const auto [low, high] = std::ranges::minmax(decoded->samples);
        EXPECT_GE(low, -1.0f);
        EXPECT_LE(high, 1.0f);
        EXPECT_GT(high - low, 0.1f) << "not silent";
    }
}

TEST(DecodedSound, KeepsTheValuesAndTheChannelOrderOfEverySampleType) {
    // Left and right differ, so that swapped or mixed channels show.
    const std::vector<float> samples{0.5f, -0.25f, -1.0f, 0.75f, 0.125f, 0.0f};
    // The tolerance follows the step of the sample type. A 16-bit step is 1/32768, about 3e-5, so
    // 1e-4 allows some three steps; a 24-bit step is about 1.2e-7. Floats are stored as they are
    // and must match exactly.
    struct Case {
        const char* file;
        int format;
        float tolerance;
    };
    test::TemporaryDirectory directory;
    for (const Case& c : {
             Case{"a.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 1e-4f},
             Case{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1e-6f},
             Case{"a.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 1e-6f},
             Case{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0.0f},
             Case{"a.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1e-4f},
             Case{"a.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.2f},
         }) {
        SCOPED_TRACE(c.file);
        write(directory.path() / c.file, c.format, 32000, 2, samples);
        const auto decoded = decodeSound(directory.path() / c.file);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->rate, 32000u);
        EXPECT_EQ(decoded->channels, 2u);
        // A lossy codec keeps the length only roughly and the values not at all.
        if (std::string(c.file).ends_with(".ogg")) {
            continue;
        }
        // The lengths must agree before the samples are compared by index.
        ASSERT_EQ(decoded->samples.size(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            EXPECT_NEAR(decoded->samples[i], samples[i], c.tolerance) << "sample " << i;
        }
    }
}

// A folder counts as missing, while a file with the wrong content or without samples counts as
// undecodable.
TEST(DecodedSound, RefusesWhatIsMissingEmptyOrTooLong) {
    test::TemporaryDirectory directory;
    test::writeFileBytes(directory.path() / "text.caf", "just text\n");
    std::filesystem::create_directories(directory.path() / "folder.caf");
    write(directory.path() / "empty.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, {});
    // These two files lie on either side of the limit: exactly maximumDecodedSamples still decodes
    // and one more is refused. With one channel, samples and frames are the same number, and 8-bit
    // samples keep the files at about one byte each.
    write(directory.path() / "longest.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1,
          std::vector<float>(maximumDecodedSamples, 0.5f));
    write(directory.path() / "too-long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1,
          std::vector<float>(maximumDecodedSamples + 1, 0.5f));

    // No error means that the file has to decode.
    struct Case {
        const char* file;
        std::optional<DecodeError> error;
    };
    for (const Case& c : {
             Case{"missing.caf", DecodeError::missing},
             Case{"folder.caf", DecodeError::missing},
             Case{"text.caf", DecodeError::undecodable},
             Case{"empty.wav", DecodeError::undecodable},
             Case{"too-long.wav", DecodeError::undecodable},
             Case{"longest.wav", std::nullopt},
         }) {
        SCOPED_TRACE(c.file);
        const auto decoded = decodeSound(directory.path() / c.file);
        if (c.error) {
            ASSERT_FALSE(decoded);
            EXPECT_EQ(decoded.error(), *c.error);
        } else {
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->samples.size(), maximumDecodedSamples);
        }
    }
}

} // namespace
} // namespace albrisa
