/*
 * Checks the sound files in the resources directory against their catalogue and against what a
 * looping alarm sound needs. A small reader turns the bytes of a Core Audio Format file into its
 * format and samples. One test compares catalogue, library and directory in both directions; the
 * other runs each listed sound through the reader and measures its length, loudness, peak and
 * ends.
 */
#include "platform/resource_directory.h"
#include "sound/sound_catalogue.h"
#include "sound/sound_library.h"
#include "support/fixture_path.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace albrisa {
namespace {

std::filesystem::path shippedSounds() {
    return soundDirectory(test::sourcePath("resources"));
}

// The parts of a Core Audio Format file with 16-bit linear PCM that the checks need.
struct CafPcm {
    double sampleRate = 0; // frames per second
    std::uint32_t channels = 0;
    std::uint32_t bitsPerChannel = 0;
    std::vector<std::int16_t> samples;
};

// Builds the number from its most significant byte down: the bytes 01 02 give 1 * 256 + 2 = 258.
// `size` may be 8 at most, or the first bytes are shifted out. The cast keeps a byte of 0x80 or
// more from being sign-extended over the others, and at() throws past the end.
std::uint64_t bigEndian(const std::string& bytes, std::size_t offset, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(offset + i));
    }
    return value;
}

// Walks the chunks that follow the 8-byte file header and skips the types it does not know. Gives
// nullopt for a wrong header, a chunk that runs past the end, a format other than linear PCM, or a
// file that yields no description or no 16-bit samples.
std::optional<CafPcm> readCaf(const std::string& bytes) {
    if (bytes.size() < 8 || bytes.compare(0, 4, "caff") != 0 || bigEndian(bytes, 4, 2) != 1) {
        return std::nullopt;
    }
    CafPcm pcm;
    bool littleEndian = false;
    bool hasDescription = false;
    // A chunk header is 12 bytes, 4 of type and 8 of size; a shorter remainder ends the walk.
    for (std::size_t offset = 8; offset + 12 <= bytes.size();) {
        const std::string type = bytes.substr(offset, 4);
        const std::uint64_t size = bigEndian(bytes, offset + 4, 8);
        const std::size_t body = offset + 12;
        // Compared by subtraction, which the loop condition keeps from wrapping, because body +
        // size could overflow. A data chunk of unknown length, stored as -1, reads as the largest
        // unsigned value and is refused too.
        if (size > bytes.size() - body) {
            return std::nullopt;
        }
        if (type == "desc" && size == 32) {
            // The rate is stored as the bits of a 64-bit float: they are put in host order first
            // and then copied unchanged into the double.
            const std::uint64_t rateBits = bigEndian(bytes, body, 8);
            std::memcpy(&pcm.sampleRate, &rateBits, sizeof pcm.sampleRate);
            if (bytes.compare(body + 8, 4, "lpcm") != 0) {
                return std::nullopt;
            }
            // Bit 1 of the format flags says that the samples are little-endian; the header fields
            // are big-endian either way.
            littleEndian = (bigEndian(bytes, body + 12, 4) & 2) != 0;
            pcm.channels = static_cast<std::uint32_t>(bigEndian(bytes, body + 24, 4));
            pcm.bitsPerChannel = static_cast<std::uint32_t>(bigEndian(bytes, body + 28, 4));
            hasDescription = true;
        } else if (type == "data" && hasDescription && pcm.bitsPerChannel == 16) {
            // Samples start after the chunk's 4-byte edit count. A chunk of size 8 gives two
            // samples, at body + 4 and body + 6; an odd last byte is left out.
            for (std::size_t at = body + 4; at + 1 < body + size; at += 2) {
                const auto hi = static_cast<unsigned char>(bytes[littleEndian ? at + 1 : at]);
                const auto lo = static_cast<unsigned char>(bytes[littleEndian ? at : at + 1]);
                // The narrowing restores the sign: bytes FF FE make 0xFFFE, which becomes -2.
                pcm.samples.push_back(static_cast<std::int16_t>((hi << 8) | lo));
            }
        }
        offset = body + size;
    }
    if (!hasDescription || pcm.samples.empty()) {
        return std::nullopt;
    }
    return pcm;
}

TEST(ShippedSounds, EveryListedSoundIsThereAndEverySoundIsListed) {
    const auto directory = shippedSounds();
    const auto listed = decodeSoundCatalogue(test::fileBytes(directory / "Sounds.json"));
    ASSERT_TRUE(listed);
    const SoundLibrary library = SoundLibrary::load(directory);
    // Equality also shows that loading dropped no entry for want of its file.
    EXPECT_EQ(library.sounds(), *listed);
    EXPECT_GE(library.sounds().size(), 14u);

    std::set<std::string> files;
    std::set<std::string> titles;
    for (const SoundInfo& sound : library.sounds()) {
        EXPECT_TRUE(sound.file.ends_with(".caf")) << sound.file;
        EXPECT_FALSE(sound.title.empty()) << sound.file;
        files.insert(sound.file);
        titles.insert(sound.title);
    }
    // A set drops repeats, so equal sizes mean that no file, and below no title, is listed twice.
    EXPECT_EQ(files.size(), library.sounds().size());
    EXPECT_EQ(titles.size(), library.sounds().size());
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        if (entry.path().extension() == ".caf") {
            EXPECT_TRUE(files.contains(entry.path().filename().string())) << entry.path();
        }
    }
}

TEST(ShippedSounds, AreAudibleMonoPcmThatLoopsWithoutAClick) {
    const SoundLibrary library = SoundLibrary::load(shippedSounds());
    ASSERT_FALSE(library.sounds().empty());
    for (const SoundInfo& sound : library.sounds()) {
        SCOPED_TRACE(sound.file);
        const auto pcm = readCaf(test::fileBytes(*library.location(sound.file)));
        ASSERT_TRUE(pcm);
        EXPECT_EQ(pcm->channels, 1u);
        EXPECT_EQ(pcm->bitsPerChannel, 16u);
        EXPECT_TRUE(pcm->sampleRate == 22050 || pcm->sampleRate == 24000) << pcm->sampleRate;
        // Samples count as frames only with one channel, as expected above; stereo would double
        // the result.
        const double seconds = double(pcm->samples.size()) / pcm->sampleRate;
        EXPECT_GE(seconds, 10.0);
        EXPECT_LE(seconds, 30.0);

        // Loudness of the loudest half second, and no clipping anywhere.
        const auto window = static_cast<std::size_t>(pcm->sampleRate / 2);
        double loudest = 0;
        int peak = 0;
        // Windows overlap by half, so a loud passage across the edge of one still falls largely
        // within another. At 22050 Hz a window is 11025 samples and the step 5512.
        for (std::size_t begin = 0; begin + window <= pcm->samples.size(); begin += window / 2) {
            double energy = 0;
            for (std::size_t i = begin; i < begin + window; ++i) {
                energy += double(pcm->samples[i]) * pcm->samples[i];
                peak = std::max(peak, std::abs(int(pcm->samples[i])));
            }
            // Root mean square as a share of full scale: a steady level of 3277 gives 3277 /
            // 32768, just over the 0.1 required below.
            loudest = std::max(loudest, std::sqrt(energy / double(window)) / 32768.0);
        }
        EXPECT_GT(loudest, 0.1) << "too quiet to wake anyone";
        // Fails on a sample at either end of the 16-bit range; widening to int above lets -32768
        // count as 32768.
        EXPECT_LT(peak, 32767) << "clipped";
        // The loop joins the last sample to the first: both must be near silence.
        EXPECT_LE(std::abs(int(pcm->samples.front())), 16);
        EXPECT_LE(std::abs(int(pcm->samples.back())), 16);
    }
}

} // namespace
} // namespace albrisa
