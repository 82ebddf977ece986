/*
 * Runs the alarm player against a private sound server and checks the streams, levels and mutes
 * that server reports, next to the player's own state. The fixture writes its own tones, loads
 * them into a library and builds the player on a virtual clock, while a second client plays the
 * part of the user moving the volume. Two kinds of time are in use: the player's delays pass when
 * a test advances the clock, but the server works in real time and its reports reach the player
 * through this thread's event loop. Tests therefore poll or spin for the server and advance the
 * clock for the rest.
 */
#include "audio/output_volume.h"
#include "model/calendar.h"
#include "platform/virtual_clock.h"
#include "player/alarm_audio_player.h"
#include "sound/sound_library.h"
#include "stream_indexes.h"
#include "support/private_server_test.h"
#include "support/pulse_client.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace albrisa {
namespace {

using namespace std::chrono_literals;
using test::eventually;

class AlarmAudioPlayerTest : public test::PrivateServerTest {
protected:
    void SetUp() override {
        PrivateServerTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked again
        // here before the server is used.
        if (IsSkipped()) {
            return;
        }
        std::filesystem::create_directories(sounds());
        ASSERT_TRUE(test::writeTone(sounds() / "tono.caf", 2.0, 660));
        ASSERT_TRUE(test::writeTone(sounds() / "otro.caf", 2.0, 660));
        // Short enough for a preview to end by itself, or to loop several times, within a test.
        ASSERT_TRUE(test::writeTone(sounds() / "corto.caf", 0.2, 660));
        library_ = SoundLibrary::load(sounds());
        player_ = std::make_unique<AlarmAudioPlayer>(library_, clock_, 10s);
        user_.emplace(10s);
    }

    // The player goes first, while the server, clock and library it was given still exist;
    // settling then runs what it left posted before the base tears down. After a skipped SetUp
    // both resets find nothing to do.
    void TearDown() override {
        player_.reset();
        user_.reset();
        VirtualClock::settle();
        PrivateServerTest::TearDown();
    }

    std::filesystem::path sounds() const { return directory_.path() / "sounds"; }

    // A sink as the server reports it to another client.
    std::optional<test::SeenSink> seenSink(const std::string& sink) const {
        for (const test::SeenSink& seen : test::seenSinks(server_->address())) {
            if (seen.name == sink) {
                return seen;
            }
        }
        return std::nullopt;
    }
    float serverLevel(const std::string& sink) const {
        const auto seen = seenSink(sink);
        // A sink that is not found gives -1, which no level check here accepts.
        return seen ? seen->volume : -1;
    }
    bool serverMuted(const std::string& sink) const {
        const auto seen = seenSink(sink);
        // False means unmuted or not found; serverLevel tells the two apart.
        return seen && seen->muted;
    }

    std::vector<test::SeenStream> streams() const { return test::seenStreams(server_->address()); }
    std::vector<std::uint32_t> indexes() const { return test::streamIndexes(server_->address()); }

    // Runs the player's posted work until `done` holds, for up to 10 s of real time.
    template <typename Done> bool until(Done done) {
        return eventually(
            [&] {
                // The player's reports are posted to this thread, so without settling before each
                // check its state would stay as it was. Settling is static and leaves clock_ where
                // it is, so a long wait here does not trigger the player's timed steps.
                VirtualClock::settle();
                return done();
            },
            10s);
    }

    // Gives the server's reports time to arrive and be handled.
    static void spin(std::chrono::milliseconds duration) {
        // For checks that something does not change: polling would succeed at once, before a wrong
        // reaction had time to show.
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            VirtualClock::settle();
            std::this_thread::sleep_for(10ms);
        }
    }

    // The clock and library are declared before the player that is given them, so they are also
    // destroyed after it.
    VirtualClock clock_{Timestamp{800000000}, Calendar::fixed("Europe/Madrid", "es_ES")};
    SoundLibrary library_;
    std::unique_ptr<AlarmAudioPlayer> player_;
    std::optional<OutputVolume> user_; // the desktop's volume slider
};

TEST_F(AlarmAudioPlayerTest, RingHoldsFullVolumeOnlyOnTheSpeakerAndStopPutsBackTheUsersLevel) {
    struct Case {
        const char* sink; // where the ring plays: the default sink
        float whileRinging;
        float afterUserLowers; // to 0.2, while ringing
        float afterStop;
    };
    // From a user level of 0.3, the speaker is raised to 1.0, goes back to 1.0 when lowered to
    // 0.2, and ends at 0.3. The headphones stay at 0.3, follow the user to 0.2 and keep it after
    // the stop.
    for (const Case& c : {
             Case{"speaker", 1.0f, 1.0f, 0.3f},
             Case{"headphones", 0.3f, 0.2f, 0.2f},
         }) {
        SCOPED_TRACE(c.sink);
        ASSERT_TRUE(test::setDefaultSink(server_->address(), c.sink));
        // Both outputs start each pass at 0.3, so what the previous pass left behind cannot
        // influence this one.
        ASSERT_TRUE(user_->setVolume(0.3f, "speaker"));
        ASSERT_TRUE(user_->setVolume(0.3f, "headphones"));
        const std::string other = std::string(c.sink) == "speaker" ? "headphones" : "speaker";

        player_->ring("tono.caf");
        EXPECT_EQ(player_->playingFile(), "tono.caf");
        ASSERT_TRUE(until([&] { return streams().size() == 1; }));
        EXPECT_EQ(streams()[0].sink, c.sink);
        if (c.whileRinging > 0.99f) {
            EXPECT_TRUE(until([&] { return serverLevel(c.sink) > 0.99f; }));
        } else {
            // The level should stay at 0.3 here, so give the player time to raise it by mistake
            // before looking.
            spin(300ms);
        }
        EXPECT_NEAR(serverLevel(c.sink), c.whileRinging, 1e-3);

        ASSERT_TRUE(user_->setVolume(0.2f, c.sink));
        if (c.afterUserLowers > 0.99f) {
            EXPECT_TRUE(until([&] { return serverLevel(c.sink) > 0.99f; }));
        } else {
            spin(300ms);
            EXPECT_NEAR(serverLevel(c.sink), c.afterUserLowers, 1e-3);
        }
        // Lets the player's timed steps run while it still rings; they must not move the level
        // either way.
        clock_.advance(0.5);
        EXPECT_NEAR(serverLevel(c.sink), c.afterUserLowers, 1e-3);

        player_->stop();
        EXPECT_EQ(player_->playingFile(), "");
        EXPECT_TRUE(until([&] { return std::abs(serverLevel(c.sink) - c.afterStop) < 1e-3; }));
        clock_.advance(1.5); // past the delayed second set and the release
        EXPECT_NEAR(serverLevel(c.sink), c.afterStop, 1e-3);
        EXPECT_NEAR(serverLevel(other), 0.3f, 1e-3) << "the other output is never touched";
        EXPECT_TRUE(until([&] { return streams().empty(); }));
    }
}

TEST_F(AlarmAudioPlayerTest, EveryDropOnTheSpeakerIsUndoneAndTheFirstLevelIsPutBack) {
    ASSERT_TRUE(user_->setVolume(0.3f));
    player_->ring("tono.caf");
    ASSERT_TRUE(until([&] { return serverLevel("speaker") > 0.99f; }));

    // 0.98 lies just under the 0.99 threshold, so even a slight drop has to be undone, and 0.0
    // covers silence. None of the three may replace 0.3 as the level to put back.
    for (const float lowered : {0.5f, 0.98f, 0.0f}) {
        SCOPED_TRACE(lowered);
        ASSERT_TRUE(user_->setVolume(lowered));
        EXPECT_TRUE(until([&] { return serverLevel("speaker") > 0.99f; }));
        clock_.advance(0.3);
    }

    player_->stop();
    EXPECT_TRUE(until([&] { return std::abs(serverLevel("speaker") - 0.3f) < 1e-3; }));
    clock_.advance(1.5);
    EXPECT_NEAR(serverLevel("speaker"), 0.3f, 1e-3);

    // Once released, the user's changes stay.
    ASSERT_TRUE(user_->setVolume(0.4f));
    // A player still holding the speaker would react to the server's report of this change, so
    // wait for that before checking.
    spin(300ms);
    EXPECT_NEAR(serverLevel("speaker"), 0.4f, 1e-3);
}

// A speaker muted for the night rings unmuted at full; a mute while it rings is undone, and the
// user's mute and level come back after.
TEST_F(AlarmAudioPlayerTest, AMutedSpeakerIsUnmutedWhileRingingAndMutedAgainAfter) {
    ASSERT_TRUE(user_->setVolume(0.6f));
    ASSERT_TRUE(user_->setMuted(true));
    player_->ring("tono.caf");
    // Level and mute are polled together, as the ring is audible at full only when both are right.
    ASSERT_TRUE(until([&] { return !serverMuted("speaker") && serverLevel("speaker") > 0.99f; }));

    ASSERT_TRUE(user_->setMuted(true));
    EXPECT_TRUE(until([&] { return !serverMuted("speaker"); }));
    clock_.advance(0.3);
    EXPECT_FALSE(serverMuted("speaker"));

    player_->stop();
    EXPECT_TRUE(until(
        [&] { return serverMuted("speaker") && std::abs(serverLevel("speaker") - 0.6f) < 1e-3; }));
    clock_.advance(1.5); // past the delayed second set and the release
    EXPECT_TRUE(serverMuted("speaker"));
    EXPECT_NEAR(serverLevel("speaker"), 0.6f, 1e-3);
    EXPECT_FALSE(serverMuted("headphones")) << "the other output is never touched";
}

// Attempts on the virtual clock: tono starts at 0, is asked for again at 0.2 and left alone, otro
// is refused at 0.8 and accepted at 1.0. The calls at 0.2 and 0.8 do not count as attempts, or the
// one at 1.0 would come too early.
TEST_F(AlarmAudioPlayerTest, RingAttemptsAtMostOnceASecondAndLeavesItsOwnSoundRinging) {
    player_->ring("tono.caf");
    ASSERT_TRUE(until([&] { return indexes().size() == 1; }));
    const auto first = indexes();

    // The same sound, still playing: not restarted, whenever asked.
    clock_.advance(0.2);
    player_->ring("tono.caf");
    EXPECT_EQ(indexes(), first);

    // Another sound within the second: nothing changes.
    clock_.advance(0.6);
    player_->ring("otro.caf");
    EXPECT_EQ(indexes(), first);
    EXPECT_EQ(player_->playingFile(), "tono.caf");

    // A second after the last attempt it replaces the first.
    clock_.advance(0.2);
    player_->ring("otro.caf");
    EXPECT_EQ(player_->playingFile(), "otro.caf");
    // The old stream may linger for a moment, so wait until a single stream with a different index
    // remains.
    ASSERT_TRUE(until([&] { return indexes().size() == 1 && indexes() != first; }));
    const auto second = indexes();
    ASSERT_EQ(streams().size(), 1u);
    EXPECT_EQ(streams()[0].properties["media.name"], "otro.caf");

    // Well past the one-second limit, so an unchanged index shows that the sound is left alone
    // because it is still playing.
    clock_.advance(5);
    player_->ring("otro.caf");
    EXPECT_EQ(indexes(), second);
    EXPECT_TRUE(player_->isRinging());
}

TEST_F(AlarmAudioPlayerTest, APreviewPlaysOnceWithoutHoldingAndClearsPlayingFileWhenItEnds) {
    struct Case {
        bool loops;
        bool endsByItself;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.loops ? "looping" : "once");
        ASSERT_TRUE(user_->setVolume(0.3f));
        int finished = 0;
        int changes = 0;
        // The counters live for one pass but the player outlives it, so both connections are cut
        // at the end of the pass, before the references they captured dangle.
        const auto onFinished =
            QObject::connect(player_.get(), &AlarmAudioPlayer::finished, [&] { ++finished; });
        const auto onChange = QObject::connect(player_.get(), &AlarmAudioPlayer::playingFileChanged,
                                               [&] { ++changes; });

        player_->play("corto.caf", c.loops);
        EXPECT_EQ(player_->playingFile(), "corto.caf");
        EXPECT_FALSE(player_->isRinging());
        if (c.endsByItself) {
            EXPECT_TRUE(until([&] { return player_->playingFile().isEmpty(); }));
            EXPECT_EQ(finished, 1);
            EXPECT_TRUE(until([&] { return streams().empty(); }));
        } else {
            // A sound of 0.2 s played once would be over by now; still playing with no finished
            // signal means that it loops.
            spin(800ms); // four times its length
            EXPECT_EQ(player_->playingFile(), "corto.caf");
            EXPECT_EQ(finished, 0);
            EXPECT_EQ(streams().size(), 1u);
            player_->stop();
        }
        EXPECT_EQ(changes, 2) << "set, then cleared";
        EXPECT_NEAR(serverLevel("speaker"), 0.3f, 1e-3) << "a preview plays at the user's level";
        QObject::disconnect(onFinished);
        QObject::disconnect(onChange);
    }
}

TEST_F(AlarmAudioPlayerTest, ASoundOutsideTheSoundDirectoryIsNeverPlayed) {
    // Not looped, so the checks that it goes on playing have to be done within its 2 s.
    player_->play("tono.caf", false);
    ASSERT_TRUE(until([&] { return indexes().size() == 1; }));
    const auto preview = indexes();

    // Names that are not plain names of files in the sound directory change nothing.
    const std::string outside = (directory_.path() / "fuera.caf").string();
    // The file really exists, so the two names that lead to it are refused for where it lies, not
    // because it is missing.
    ASSERT_TRUE(test::writeTone(outside, 1.0, 660));
    for (const std::string& name :
         {std::string("nada.caf"), std::string("../fuera.caf"), outside, std::string()}) {
        SCOPED_TRACE(name);
        player_->play(QString::fromStdString(name), false);
        EXPECT_EQ(player_->playingFile(), "tono.caf");
        EXPECT_EQ(indexes(), preview);
    }

    // A ring of such a name silences the preview and stays silent, still ringing.
    player_->ring("../fuera.caf");
    // Ringing follows the request, not the sound: it holds even with nothing to play.
    EXPECT_TRUE(player_->isRinging());
    EXPECT_EQ(player_->playingFile(), "");
    EXPECT_TRUE(until([&] { return streams().empty(); }));
}

// The name is acceptable but its file appears only after the first attempt, and after the library
// was loaded. The failure at 0 counts as an attempt, so the call at 0.5 is ignored; that ignored
// call does not count, so the one at 1.0 plays.
TEST_F(AlarmAudioPlayerTest, AFailedRingIsTriedAgainOnceASecond) {
    player_->ring("tarde.caf");
    EXPECT_TRUE(player_->isRinging());
    EXPECT_TRUE(until([&] { return player_->playingFile().isEmpty(); }));
    std::filesystem::copy_file(sounds() / "tono.caf", sounds() / "tarde.caf");

    clock_.advance(0.5);
    player_->ring("tarde.caf");
    EXPECT_EQ(player_->playingFile(), "") << "within the second: not tried";
    EXPECT_TRUE(streams().empty());

    clock_.advance(0.5);
    player_->ring("tarde.caf");
    EXPECT_EQ(player_->playingFile(), "tarde.caf");
    EXPECT_TRUE(until([&] { return streams().size() == 1; }));
}

TEST_F(AlarmAudioPlayerTest, ASoundServerThatComesBackIsReachedAtTheNextAttempt) {
    server_->kill();
    player_->ring("tono.caf");
    // The failure arrives through the event loop, so the name is cleared some time after the call
    // rather than within it.
    EXPECT_TRUE(until([&] { return player_->playingFile().isEmpty(); }));
    player_->play("corto.caf", false);
    EXPECT_TRUE(until([&] { return player_->playingFile().isEmpty(); }));

    ASSERT_TRUE(server_->start()) << server_->failure();
    clock_.advance(1);
    player_->ring("tono.caf");
    ASSERT_TRUE(until([&] { return streams().size() == 1; }));
    EXPECT_EQ(player_->playingFile(), "tono.caf");

    // A ring cut off by the server is restarted by the next attempt on the new one, and the
    // new server's level is held too.
    server_->kill();
    ASSERT_TRUE(server_->start()) << server_->failure();
    // Sets a known level on the new server, so that the 1.0 read below can only come from the
    // ring.
    ASSERT_TRUE(user_->setVolume(0.3f));
    clock_.advance(1);
    player_->ring("tono.caf");
    EXPECT_TRUE(until([&] { return streams().size() == 1; }));
    EXPECT_EQ(player_->playingFile(), "tono.caf");
    EXPECT_TRUE(player_->isRinging());
    // Read without waiting: the speaker is expected to be at full by the time the stream is there.
    EXPECT_NEAR(serverLevel("speaker"), 1.0f, 1e-3);
    ASSERT_TRUE(user_->setVolume(0.5f));
    EXPECT_TRUE(until([&] { return serverLevel("speaker") > 0.99f; }));
}

TEST_F(AlarmAudioPlayerTest, NoCallWaitsOnAHungServerAndOnlyTheLatestRequestIsMade) {
    struct Case {
        const char* name;
        bool stopWhileHung;
    };
    for (const Case& c : {Case{"ring", false}, Case{"ring, then stop", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(user_->setVolume(0.3f));
        // A new player has no earlier attempt behind it, so the first ring of the second pass is
        // not held back by the one-second limit.
        player_ = std::make_unique<AlarmAudioPlayer>(library_, clock_, 10s);
        ASSERT_TRUE(server_->pause(true));
        // Each call returns while the server hangs: the ring is asked for, not yet refused.
        player_->ring("tono.caf");
        player_->play("corto.caf", false);
        player_->ring("tono.caf");
        // Moves past the one-second limit, so the next ring is not turned away for being too early
        // and must still not lead to a second stream.
        clock_.advance(1);
        player_->ring("tono.caf");
        EXPECT_EQ(player_->playingFile(), "tono.caf");
        if (c.stopWhileHung) {
            player_->stop();
            EXPECT_EQ(player_->playingFile(), "");
        }
        ASSERT_TRUE(server_->pause(false));

        if (c.stopWhileHung) {
            // Streams may be empty simply because the resumed server has not caught up; the wait
            // lets a request that should have been dropped show itself.
            spin(1s);
            EXPECT_TRUE(until([&] { return streams().empty(); }));
            EXPECT_NEAR(serverLevel("speaker"), 0.3f, 1e-3);
        } else {
            // Three rings and a preview were asked for during the hang, yet one stream comes out
            // of them, and it is the ring's.
            EXPECT_TRUE(until([&] { return streams().size() == 1; }));
            EXPECT_EQ(streams()[0].properties["media.name"], "tono.caf");
            EXPECT_TRUE(until([&] { return serverLevel("speaker") > 0.99f; }));
            EXPECT_EQ(player_->playingFile(), "tono.caf");
            player_->stop();
            EXPECT_TRUE(until([&] { return std::abs(serverLevel("speaker") - 0.3f) < 1e-3; }));
        }
    }
}

} // namespace
} // namespace albrisa
