/*
 * Checks which sinks count as a built-in speaker from hand-made descriptions, then drives
 * OutputVolume against a private PulseAudio server started anew for each test. The fixture makes
 * its client only once the server is up and drops it before the server goes. Levels are read back
 * through the object under test and through a separate client, so a wrong scale shared by writing
 * and reading would still show. Reports from a watch are collected under a lock, and the test
 * thread polls that list for the expected count.
 */
#include "audio/output_volume.h"
#include "audio/sound_output.h"
#include "sound/sound_library.h"
#include "support/fixture_path.h"
#include "support/private_server_test.h"

#include <gtest/gtest.h>
#include <pulse/def.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace albrisa {
namespace {

using test::eventually;

// What a watch reported, kept for the test thread.
struct Heard {
    float level;
    bool muted;
};
class Changes {
public:
    OutputVolume::ChangeCallback callback() {
        return [this](float level, bool muted) {
            std::scoped_lock lock(mutex_);
            heard_.push_back({level, muted});
        };
    }
    // Returns a copy made under the lock. A reference would let the test index the vector while a
    // new report grows and moves it.
    std::vector<Heard> seen() const {
        std::scoped_lock lock(mutex_);
        return heard_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Heard> heard_;
};

// The table fixes which evidence wins. A port that says what it is decides first: a headphones
// port is no speaker even when the form factor is "internal". A generic port such as
// "analog-output", or no port at all, leaves the answer to the form factor. Bluetooth rules a sink
// out even with a speaker port, while USB does not.
TEST(BuiltInSpeaker, IsASpeakerPortOrAnInternalSinkWithoutOtherPort) {
    struct Case {
        const char* what;
        std::optional<std::string> port;
        std::uint32_t portType;
        const char* formFactor;
        const char* bus;
        bool speaker;
    };
    for (const Case& c : {
             Case{"speaker port", "analog-output-speaker", PA_DEVICE_PORT_TYPE_SPEAKER, "", "pci",
                  true},
             Case{"speaker port of an external card", "[Out] Speaker", PA_DEVICE_PORT_TYPE_SPEAKER,
                  "", "usb", true},
             Case{"speaker by name only", "analog-output-speaker", PA_DEVICE_PORT_TYPE_UNKNOWN, "",
                  "pci", true},
             Case{"headphones port of an internal card", "analog-output-headphones",
                  PA_DEVICE_PORT_TYPE_HEADPHONES, "internal", "pci", false},
             Case{"headset port", "analog-output-headset", PA_DEVICE_PORT_TYPE_HEADSET, "internal",
                  "pci", false},
             Case{"headphones by name only", "analog-output-headphones", PA_DEVICE_PORT_TYPE_ANALOG,
                  "internal", "pci", false},
             Case{"HDMI", "hdmi-output-0", PA_DEVICE_PORT_TYPE_HDMI, "internal", "pci", false},
             Case{"earpiece of a phone", "[Out] Earpiece", PA_DEVICE_PORT_TYPE_EARPIECE, "internal",
                  "", false},
             Case{"Bluetooth speaker", "speaker-output", PA_DEVICE_PORT_TYPE_SPEAKER, "speaker",
                  "bluetooth", false},
             Case{"generic port of an internal card", "analog-output", PA_DEVICE_PORT_TYPE_ANALOG,
                  "internal", "pci", true},
             Case{"generic port of a USB headset", "analog-output", PA_DEVICE_PORT_TYPE_ANALOG,
                  "headset", "usb", false},
             Case{"internal sink without ports", std::nullopt, 0, "internal", "", true},
             Case{"speaker sink without ports", std::nullopt, 0, "speaker", "", true},
             Case{"headphone sink without ports", std::nullopt, 0, "headphone", "", false},
             Case{"sink that says nothing", std::nullopt, 0, "", "", false},
         }) {
        SCOPED_TRACE(c.what);
        SinkDescription sink;
        sink.activePortName = c.port;
        sink.activePortType = c.portType;
        sink.formFactor = c.formFactor;
        sink.bus = c.bus;
        EXPECT_EQ(isBuiltInSpeaker(sink), c.speaker);
    }
}

class OutputVolumeTest : public test::PrivateServerTest {
protected:
    void SetUp() override {
        PrivateServerTest::SetUp();
        // A skip in the base class ends only the base SetUp(), and control comes back here.
        // Without this check a client would be made although pointAt() had not run, and libpulse
        // would go by the machine's own settings.
        if (!IsSkipped()) {
            volume_.emplace(std::chrono::seconds(10));
        }
    }

    void TearDown() override {
        // Has to come first, since the base TearDown() drops the environment and the server this
        // client uses. After a skip the optional is empty and reset() does nothing.
        volume_.reset();
        PrivateServerTest::TearDown();
    }

    // The level of a sink as the server reports it to another client.
    std::optional<float> serverLevel(const std::string& sink) const {
        // Matches by exact name and gives no value for a sink the server does not list. Callers
        // replace that with -1, which lies outside the 0 to 1 range, so a missing sink fails the
        // comparison rather than passing as silence.
        for (const test::SeenSink& seen : test::seenSinks(server_->address())) {
            if (seen.name == sink) {
                return seen.volume;
            }
        }
        return std::nullopt;
    }

    std::optional<OutputVolume> volume_;
};

TEST_F(OutputVolumeTest, SetsAndReadsTheLevelOfTheNamedOrDefaultSink) {
    struct Case {
        const char* name; // empty: the default sink
        float level;
        const char* sink;
        float expected;
    };
    // The cases run in order on one server, so each starts from the levels the earlier ones left.
    // Levels are limited to 0 to 1: 1.7 is stored as 1.0 and -0.5 as 0.0, and both calls still
    // succeed.
    for (const Case& c : {
             Case{"", 0.3f, "speaker", 0.3f},
             Case{"headphones", 0.55f, "headphones", 0.55f},
             Case{"speaker", 1.0f, "speaker", 1.0f},
             Case{"", 1.7f, "speaker", 1.0f},
             Case{"headphones", -0.5f, "headphones", 0.0f},
         }) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.level));
        const std::string other = std::string(c.sink) == "speaker" ? "headphones" : "speaker";
        const std::optional<float> otherBefore = serverLevel(other);

        ASSERT_TRUE(volume_->setVolume(c.level, c.name));
        // PulseAudio keeps volumes as integers, so 0.3 comes back only nearly equal; hence the
        // tolerance.
        EXPECT_NEAR(serverLevel(c.sink).value_or(-1), c.expected, 1e-3);
        EXPECT_NEAR(volume_->volume(c.name).value_or(-1), c.expected, 1e-3);
        EXPECT_EQ(serverLevel(other), otherBefore) << "the other sink keeps its level";
    }

    EXPECT_EQ(volume_->volume("nowhere"), std::unexpected(OutputVolumeError::noSink));
    EXPECT_EQ(volume_->setVolume(0.5f, "nowhere"), std::unexpected(OutputVolumeError::noSink));
    EXPECT_EQ(volume_->setMuted(true, "nowhere"), std::unexpected(OutputVolumeError::noSink));
}

TEST_F(OutputVolumeTest, TellsTheBuiltInSpeakerFromOtherOutputs) {
    EXPECT_EQ(volume_->builtInSpeakerActive(""), true);
    EXPECT_EQ(volume_->builtInSpeakerActive("speaker"), true);
    // Comparing with false needs a value to be there. A bare truth test on the result would tell
    // only whether the call succeeded.
    EXPECT_EQ(volume_->builtInSpeakerActive("headphones"), false);
    EXPECT_EQ(volume_->builtInSpeakerActive("nowhere"), std::unexpected(OutputVolumeError::noSink));

    // The alarm's own stream names the sink to ask about.
    SoundOutput output(std::chrono::seconds(10));
    EXPECT_EQ(output.sinkName(), std::nullopt);
    const SoundLibrary shipped = SoundLibrary::load(test::sourcePath("resources/sounds"));
    ASSERT_TRUE(output.play(shipped, "sonar.caf", 0));
    ASSERT_EQ(output.sinkName(), "speaker");
    EXPECT_EQ(volume_->builtInSpeakerActive(*output.sinkName()), true);

    ASSERT_TRUE(test::setDefaultSink(server_->address(), "headphones"));
    EXPECT_EQ(volume_->builtInSpeakerActive(""), false);
}

TEST_F(OutputVolumeTest, ReportsEachChangeOfTheWatchedSinkUntilUnwatched) {
    ASSERT_TRUE(volume_->setVolume(0.2f, "headphones"));
    Changes changes;
    ASSERT_TRUE(volume_->watch(changes.callback()));
    OutputVolume user(std::chrono::seconds(10)); // another client, as the desktop's slider

    ASSERT_TRUE(user.setVolume(0.3f));
    // The report may arrive after setVolume() has returned, so wait for the count before indexing;
    // reading sooner could go past the end.
    ASSERT_TRUE(eventually([&] { return changes.seen().size() == 1; }));
    EXPECT_NEAR(changes.seen()[0].level, 0.3f, 1e-3);
    EXPECT_FALSE(changes.seen()[0].muted);
    // A mute and an unmute are changes too, at the same level.
    ASSERT_TRUE(user.setMuted(true));
    ASSERT_TRUE(eventually([&] { return changes.seen().size() == 2; }));
    EXPECT_TRUE(changes.seen()[1].muted);
    EXPECT_NEAR(changes.seen()[1].level, 0.3f, 1e-3);
    ASSERT_TRUE(user.setMuted(false));
    ASSERT_TRUE(eventually([&] { return changes.seen().size() == 3; }));
    EXPECT_FALSE(changes.seen()[2].muted);

    // Another sink, or the same level again, is no change of the watched one.
    ASSERT_TRUE(user.setVolume(0.6f, "headphones"));
    // A wrong report of this 0.3 would land at index 3, where 0.6 is expected below, and an extra
    // entry breaks the final count of 4.
    ASSERT_TRUE(user.setVolume(0.3f, "speaker"));
    // The default moving to another sink is: its level is now the one heard.
    ASSERT_TRUE(test::setDefaultSink(server_->address(), "headphones"));
    ASSERT_TRUE(eventually([&] { return changes.seen().size() == 4; }));
    EXPECT_NEAR(changes.seen()[3].level, 0.6f, 1e-3);

    volume_->unwatch();
    // The absence of a report cannot be waited for. A second watching client shows that the server
    // has sent the change out, and only then is the silence of the first one checked.
    OutputVolume witness(std::chrono::seconds(10));
    Changes witnessed;
    ASSERT_TRUE(witness.watch(witnessed.callback()));
    ASSERT_TRUE(user.setVolume(0.9f));
    ASSERT_TRUE(eventually([&] { return witnessed.seen().size() == 1; }));
    // The server told every client at once. The first round trip gets the event in before its
    // own answer; the second is answered after anything a live watch asked on that event.
    ASSERT_TRUE(volume_->volume());
    ASSERT_TRUE(volume_->volume());
    EXPECT_EQ(changes.seen().size(), 4u);
}

TEST_F(OutputVolumeTest, WithoutAServerEveryCallFailsAndAReturningServerIsReachedAgain) {
    server_->kill();
    EXPECT_EQ(volume_->volume(), std::unexpected(OutputVolumeError::noServer));
    EXPECT_EQ(volume_->setVolume(0.5f), std::unexpected(OutputVolumeError::noServer));
    EXPECT_EQ(volume_->setMuted(true), std::unexpected(OutputVolumeError::noServer));
    EXPECT_EQ(volume_->builtInSpeakerActive(), std::unexpected(OutputVolumeError::noServer));
    Changes changes;
    EXPECT_EQ(volume_->watch(changes.callback()), std::unexpected(OutputVolumeError::noServer));

    // The environment is not set again, so the restarted server has to be reachable at the address
    // the clients already know.
    ASSERT_TRUE(server_->start()) << server_->failure();
    ASSERT_TRUE(volume_->watch(changes.callback()));
    ASSERT_TRUE(volume_->setVolume(0.4f));
    EXPECT_NEAR(serverLevel("speaker").value_or(-1), 0.4f, 1e-3);
    EXPECT_TRUE(eventually([&] { return changes.seen().size() == 1; }));

    // A watch outlives a restart: the next call renews it.
    server_->kill();
    ASSERT_TRUE(server_->start()) << server_->failure();
    // The new server starts at 1.0 and does not remember the 0.4 set above. That jump must not be
    // reported: the next entry, at index 1, has to be the 0.7 set by the other client.
    ASSERT_NEAR(volume_->volume().value_or(-1), 1.0f, 1e-3);
    OutputVolume user(std::chrono::seconds(10));
    ASSERT_TRUE(user.setVolume(0.7f));
    ASSERT_TRUE(eventually([&] { return changes.seen().size() == 2; }));
    EXPECT_NEAR(changes.seen()[1].level, 0.7f, 1e-3);
}

} // namespace
} // namespace albrisa
