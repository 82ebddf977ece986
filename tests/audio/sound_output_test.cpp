/*
 * Plays sounds through SoundOutput against a private PulseAudio server and checks the outcome from
 * outside: the streams the server lists, the samples recorded from its speaker, and the ends
 * reported to a callback. The fixture builds an output once the base class has set the
 * environment, and drops it before the server goes. Ends arrive on another thread, so they pass
 * through a locked collector, and the tests poll with eventually() because the server's picture
 * can lag behind a call. Tests that need their own sounds write the files first and load a
 * SoundLibrary from them afterwards.
 */
#include "audio/sound_output.h"
#include "sound/sound_library.h"
#include "support/fixture_path.h"
#include "support/monitor_recorder.h"
#include "support/private_server_test.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace albrisa {
namespace {

using test::eventually;
using test::seenStreams;

// Writes a steady tone of `frames` frames in a format libsndfile writes.
void writeTone(const std::filesystem::path& path, int format, int rate, int channels, int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> samples;
    // Samples are interleaved: a frame holds the same value once per channel, so 1600 frames of
    // six channels make 9600 floats. With zero frames nothing is added, and the file gets a header
    // without audio.
    for (int frame = 0; frame < frames; ++frame) {
        const float value =
            0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * frame / rate));
        samples.insert(samples.end(), static_cast<std::size_t>(channels), value);
    }
    // libsndfile counts frames here, not single floats, so the result is compared with `frames`
    // whatever the channel count.
    EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
    sf_close(file);
}

// Noise from a fixed seed, so that any frame out of place shows.
std::vector<float> noise(std::size_t frames) {
    std::vector<float> samples;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        // The unsigned product wraps modulo 2^32, so each run yields the same sequence. Dropping
        // the low 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives 0 up to 1,
        // and the scaling maps that to about -0.8 to 0.8, for example 0.5 to 0.
        state = state * 1664525u + 1013904223u;
        samples.push_back(static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 1.6f -
                          0.8f);
    }
    return samples;
}

// Where `sound` starts in `recorded`.
std::optional<std::size_t> onset(const std::vector<float>& recorded,
                                 const std::vector<float>& sound) {
    // A run of 64 frames has to match, since a single sample can agree by chance. A recording
    // shorter than that gives nullopt, and `sound` itself needs at least 64 samples.
    constexpr std::size_t probe = 64;
    for (std::size_t at = 0; at + probe <= recorded.size(); ++at) {
        std::size_t i = 0;
        while (i < probe && std::abs(recorded[at + i] - sound[i]) < 2e-3f) {
            ++i;
        }
        if (i == probe) {
            return at;
        }
    }
    return std::nullopt;
}

// The ends an output reported, kept for the test thread.
class Ends {
public:
    // The callback keeps a pointer to this object, so the collector has to outlive the output that
    // holds it.
    SoundOutput::EndCallback callback() {
        return [this](PlaybackEnd how) {
            std::scoped_lock lock(mutex_);
            ends_.push_back(how);
        };
    }
    // Returns a copy made under the lock, so the caller can look through it while further ends
    // arrive.
    std::vector<PlaybackEnd> seen() const {
        std::scoped_lock lock(mutex_);
        return ends_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<PlaybackEnd> ends_;
};

class SoundOutputTest : public test::PrivateServerTest {
protected:
    void SetUp() override {
        PrivateServerTest::SetUp();
        // A GTEST_SKIP() in the base SetUp() returns from that function alone, so control comes
        // back here. Without the check an output would be built although no server runs.
        if (!IsSkipped()) {
            makeOutput();
        }
    }

    // The output's callback points into ends_, which is declared after output_ and would be
    // destroyed before it. Resetting the output here ends it while ends_, the environment and the
    // server still exist.
    void TearDown() override {
        output_.reset();
        PrivateServerTest::TearDown();
    }

    // Runs after pointAt(), because clients read the environment when they connect. A test that
    // changes the address has to build a new output the same way.
    void makeOutput() {
        output_ = std::make_unique<SoundOutput>(std::chrono::seconds(10));
        output_->setEndCallback(ends_.callback());
    }

    std::vector<test::SeenStream> streams() const { return seenStreams(server_->address()); }

    std::unique_ptr<SoundOutput> output_;
    Ends ends_;
    const SoundLibrary shipped_ = SoundLibrary::load(test::sourcePath("resources/sounds"));
};

TEST_F(SoundOutputTest, LoopsAShippedSoundAsAnAlarmStreamUntilStopped) {
    ASSERT_TRUE(output_->play(shipped_, "sonar.caf", 0));
    EXPECT_TRUE(output_->isPlaying());

    std::vector<test::SeenStream> seen;
    // The stream may show up on the server after play() has returned, so the list is polled. The
    // assignment inside the lambda keeps the last list for the checks below.
    ASSERT_TRUE(eventually([&] { return !(seen = streams()).empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].properties["media.role"], "alarm");
    EXPECT_EQ(seen[0].properties["application.name"], "Albrisa");
    EXPECT_EQ(seen[0].properties["media.name"], "sonar.caf");
    EXPECT_EQ(seen[0].rate, 22050u);
    EXPECT_EQ(seen[0].channels, 1u);
    EXPECT_EQ(seen[0].sink, "speaker");

    output_->stop();
    EXPECT_FALSE(output_->isPlaying());
    EXPECT_TRUE(eventually([&] { return streams().empty(); }));
    EXPECT_TRUE(ends_.seen().empty()) << "a stop is not an end";
}

TEST_F(SoundOutputTest, AFinitePlayEndsByItselfInEveryReadableFormat) {
    struct Case {
        const char* file;
        int format;
        int rate;
        int channels;
        unsigned loops;
    };
    for (const Case& c : {
             Case{"short.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 22050, 1, 1},
             Case{"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2, 2},
             Case{"deep.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 1, 3},
             Case{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 8000, 6, 1},
         }) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path sounds = directory_.path() / "sounds";
        std::filesystem::create_directories(sounds);
        // Each tone lasts a fifth of a second: deep.flac gets 44100 / 5 = 8820 frames, so its
        // three loops take 0.6 seconds.
        writeTone(sounds / c.file, c.format, c.rate, c.channels, c.rate / 5);
        const SoundLibrary library = SoundLibrary::load(sounds);
        // ends_ collects over all the cases, so each one counts from where the previous one left
        // off. The exact count below shows that several loops report one end together, not one per
        // loop.
        const std::size_t endsBefore = ends_.seen().size();

        ASSERT_TRUE(output_->play(library, c.file, c.loops));
        ASSERT_TRUE(eventually([&] { return ends_.seen().size() > endsBefore; }));
        EXPECT_EQ(ends_.seen().back(), PlaybackEnd::finished);
        EXPECT_EQ(ends_.seen().size(), endsBefore + 1);
        EXPECT_FALSE(output_->isPlaying());
        EXPECT_TRUE(eventually([&] { return streams().empty(); }));
    }
}

TEST_F(SoundOutputTest, LoopsFollowEachOtherFrameForFrameWithNothingAfterTheLast) {
    // At the sink's own rate, in mono, the sound reaches the monitor unchanged.
    const std::size_t frames = test::MonitorRecorder::rate / 10;
    const std::vector<float> sound = noise(frames);
    const std::filesystem::path sounds = directory_.path() / "sounds";
    std::filesystem::create_directories(sounds);
    {
        SF_INFO info{};
        info.samplerate = static_cast<int>(test::MonitorRecorder::rate);
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open((sounds / "noise.wav").c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        sf_writef_float(file, sound.data(), static_cast<sf_count_t>(frames));
        sf_close(file);
    }
    const SoundLibrary library = SoundLibrary::load(sounds);

    struct Case {
        unsigned loops;
        std::size_t heard; // repetitions compared
    };
    // Zero loops means playing until stopped; five repetitions stand for the endless case.
    for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{0, 5}}) {
        SCOPED_TRACE(c.loops);
        // Recording starts before the sound so that its first frame is captured. A new recorder
        // per case keeps the previous case's loops out of the search for the onset.
        test::MonitorRecorder recorder;
        ASSERT_TRUE(recorder.start(server_->address(), "speaker"));
        ASSERT_TRUE(output_->play(library, "noise.wav", c.loops));

        // The loops, then a tenth of a second that must be silent after a finite play.
        const std::size_t length = c.heard * frames + test::MonitorRecorder::rate / 10;
        std::vector<float> recorded;
        std::optional<std::size_t> start;
        // Each poll takes the samples so far and searches them anew, so `recorded` and `start`
        // belong together when the wait ends. Three loops need 3 + 1 = 4 tenths of a second from
        // the onset.
        ASSERT_TRUE(eventually([&] {
            recorded = recorder.samples();
            start = onset(recorded, sound);
            return start && recorded.size() >= *start + length;
        })) << "recorded "
            << recorded.size() << " frames";
        // The endless case needs this stop. It comes after the samples were taken, so the silence
        // checked below is the play's own ending and not the effect of stopping.
        output_->stop();

        std::optional<std::size_t> firstWrong;
        // k runs over all repetitions while k % frames returns to the start of the sound: k =
        // frames is compared with sound[0]. A frame lost or added at a seam would shift what
        // follows and show as a mismatch.
        for (std::size_t k = 0; k < c.heard * frames && !firstWrong; ++k) {
            if (std::abs(recorded[*start + k] - sound[k % frames]) >= 2e-3f) {
                firstWrong = k;
            }
        }
        // GoogleTest evaluates the streamed message only on failure, which is when firstWrong
        // holds a value to dereference.
        EXPECT_EQ(firstWrong, std::nullopt)
            << "frame " << *firstWrong % frames << " of loop " << *firstWrong / frames;
        // An endless play goes on into the extra tenth, so silence is asked of the finite plays
        // alone.
        if (c.loops != 0) {
            float loudest = 0;
            for (std::size_t k = c.heard * frames; k < length; ++k) {
                loudest = std::max(loudest, std::abs(recorded[*start + k]));
            }
            EXPECT_LT(loudest, 1e-3f) << "sound after the last loop";
        }
    }
}

TEST_F(SoundOutputTest, TheEndCallbackMayAskAndStopButNotPlay) {
    const std::filesystem::path sounds = directory_.path() / "sounds";
    std::filesystem::create_directories(sounds);
    writeTone(sounds / "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 2205);
    const SoundLibrary library = SoundLibrary::load(sounds);

    std::mutex mutex;
    // The outer optional tells whether the callback has run; the expected inside is what its
    // play() returned.
    std::optional<std::expected<void, SoundOutputError>> replayed;
    std::optional<bool> playing;
    // This replaces the fixture's callback, so ends_ receives nothing here. The calls into output_
    // come before the lock, so the test's mutex is not held while the output works.
    output_->setEndCallback([&](PlaybackEnd) {
        const bool isPlaying = output_->isPlaying();
        output_->stop();
        auto played = output_->play(library, "short.wav", 1);
        std::scoped_lock lock(mutex);
        playing = isPlaying;
        replayed = played;
    });
    ASSERT_TRUE(output_->play(library, "short.wav", 1));
    ASSERT_TRUE(eventually([&] {
        std::scoped_lock lock(mutex);
        return replayed.has_value();
    }));
    std::scoped_lock lock(mutex);
    // The sound already counts as over when its callback runs. An empty optional does not equal
    // false, so this also shows that the value was set.
    EXPECT_EQ(playing, false);
    EXPECT_EQ(*replayed, std::unexpected(SoundOutputError::wrongThread));
    EXPECT_FALSE(output_->isPlaying());
}

TEST_F(SoundOutputTest, ANewSoundReplacesThePlayingOne) {
    ASSERT_TRUE(output_->play(shipped_, "sonar.caf", 0));
    ASSERT_TRUE(output_->play(shipped_, "kalimba.caf", 0));
    EXPECT_TRUE(output_->isPlaying());

    std::vector<test::SeenStream> seen;
    // The replaced stream may still be listed for a moment, so both the count and the name have to
    // settle.
    EXPECT_TRUE(eventually([&] {
        seen = streams();
        return seen.size() == 1 && seen[0].properties["media.name"] == "kalimba.caf";
    })) << seen.size()
        << " streams";
    EXPECT_TRUE(ends_.seen().empty()) << "a replaced sound does not end";
}

TEST_F(SoundOutputTest, AFileThatDoesNotPlayLeavesItSilent) {
    const std::filesystem::path sounds = directory_.path() / "sounds";
    std::filesystem::create_directories(sounds);
    test::writeFileBytes(sounds / "notes.caf", "not a sound at all\n");
    test::writeFileBytes(sounds / "empty.caf", "");
    writeTone(sounds / "silent.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 0);
    const SoundLibrary library = SoundLibrary::load(sounds);

    struct Case {
        const char* file;
        SoundOutputError error;
    };
    // The second name would lead out of the sounds directory into the server's own, and has to
    // count as not found. The last three files are in the library but yield no audio; silent.wav
    // has a proper header and zero frames.
    for (const Case& c : {
             Case{"missing.caf", SoundOutputError::notFound},
             Case{"../pulse/server.log", SoundOutputError::notFound},
             Case{"notes.caf", SoundOutputError::undecodable},
             Case{"empty.caf", SoundOutputError::undecodable},
             Case{"silent.wav", SoundOutputError::undecodable},
         }) {
        SCOPED_TRACE(c.file);
        // Each case starts with a sound playing, so a failed play also has to silence what came
        // before it.
        ASSERT_TRUE(output_->play(shipped_, "sonar.caf", 0));
        const auto played = output_->play(library, c.file, 1);
        ASSERT_FALSE(played);
        EXPECT_EQ(played.error(), c.error);
        EXPECT_FALSE(output_->isPlaying());
        EXPECT_TRUE(eventually([&] { return streams().empty(); }));
    }
    EXPECT_TRUE(ends_.seen().empty());
}

TEST_F(SoundOutputTest, WithoutAServerItStaysSilent) {
    // The old output goes first, because pointAt() may change the environment only while no client
    // thread runs.
    output_.reset();
    pointAt(missingServer());
    makeOutput();

    const auto played = output_->play(shipped_, "sonar.caf", 0);
    ASSERT_FALSE(played);
    EXPECT_EQ(played.error(), SoundOutputError::noServer);
    EXPECT_FALSE(output_->isPlaying());
    output_->stop();
    EXPECT_TRUE(ends_.seen().empty());
}

TEST_F(SoundOutputTest, AServerThatComesBackIsReachedAtTheNextPlay) {
    ASSERT_TRUE(output_->play(shipped_, "sonar.caf", 0));
    server_->kill();
    ASSERT_TRUE(eventually([&] { return !ends_.seen().empty(); }));
    // Comparing the whole vector shows that losing the server is reported once, and as an
    // interruption rather than a finish.
    EXPECT_EQ(ends_.seen(), std::vector{PlaybackEnd::interrupted});
    EXPECT_FALSE(output_->isPlaying());

    const auto whileDown = output_->play(shipped_, "sonar.caf", 0);
    ASSERT_FALSE(whileDown);
    EXPECT_EQ(whileDown.error(), SoundOutputError::noServer);

    // Neither the environment nor output_ is renewed here, so the same output has to connect again
    // by itself.
    ASSERT_TRUE(server_->start()) << server_->failure();
    ASSERT_TRUE(output_->play(shipped_, "kalimba.caf", 0));
    EXPECT_TRUE(output_->isPlaying());
    EXPECT_TRUE(eventually([&] { return streams().size() == 1; }));
}

// A server that hangs (SIGSTOP) makes each play fail at its timeout; none of those streams is
// left on the server once it goes on, and the next play is heard.
TEST_F(SoundOutputTest, AHungServerKeepsNoStreamOfTheFailedPlays) {
    // With 300 ms the three failing plays below take about a second, where the fixture's
    // ten-second limit would take half a minute. This output has no end callback.
    output_ = std::make_unique<SoundOutput>(std::chrono::milliseconds(300));
    ASSERT_TRUE(output_->play(shipped_, "sonar.caf", 0));
    ASSERT_TRUE(server_->pause(true));
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(output_->play(shipped_, "kalimba.caf", 0));
    }
    // The server has to run again before streams() can get an answer from it.
    ASSERT_TRUE(server_->pause(false));
    output_->stop();
    EXPECT_TRUE(eventually([&] { return streams().empty(); }));

    ASSERT_TRUE(output_->play(shipped_, "kalimba.caf", 0));
    EXPECT_TRUE(eventually([&] { return streams().size() == 1; }));
}

} // namespace
} // namespace albrisa
