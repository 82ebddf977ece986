// Which sound the ringing alarms hand to the sound player: the newest ring's, its own or the
// default, until the last ring ends.
#include "alarmd/alarms/alert_presenter.h"
#include "alarmd/desktop/alarm_sound_player.h"
#include "alarmd/desktop/notification_client.h"
#include "support/fixture_path.h"

#include <QDBusConnection>
#include <QTest>

using namespace albrisa;
using namespace albrisa::alarmd;

namespace {

// Plays nothing and writes every call to one list, so that the order of sounds and stops can be
// compared as a whole.
class RecordingPlayer final : public AlarmSoundPlayer {
public:
    // Keeps only the file name, so the expected list doesn't depend on where the sources lie.
    void play(const std::filesystem::path& file) override {
        heard.push_back(file.filename().string());
    }
    // The prefix sets it apart from play(): a single playback in place of a ring would show up in
    // the comparison.
    void playOnce(const std::filesystem::path& file) override {
        heard.push_back("once " + file.filename().string());
    }
    void stop() override { heard.emplace_back("(silence)"); }

    std::vector<std::string> heard;
};

// Every alarm gets the same start, Timestamp 0, so what makes a ring the newest in this test is
// the order of the present() calls and not its time.
ServiceAlarm ringingAlarm(const char* id, const char* sound) {
    return ServiceAlarm{.id = id,
                        .kind = AlarmKind::main,
                        .schedule = FixedSchedule{Timestamp{0}},
                        .sound = sound,
                        .alertingSince = Timestamp{0},
                        .next = std::nullopt};
}

} // namespace

class ServiceAlertSoundTest : public QObject {
    Q_OBJECT
private slots:
    void theNewestRingIsHeardUntilTheLastOneEnds() {
        // No bus: the notifications fail, the sound does not depend on them.
        NotificationClient notifications(QDBusConnection(QStringLiteral("no bus")));
        RecordingPlayer player;
        const SoundLibrary sounds = SoundLibrary::load(test::sourcePath("resources/sounds"));
        QVERIFY(!sounds.sounds().empty());
        // Read only after the check above, because front() on an empty list is undefined.
        const std::string defaultSound = sounds.sounds().front().file;
        AlertPresenter presenter(notifications, player, sounds);

        // Eight calls give six entries. The four rings are each heard, A's second one included. C
        // then goes without a change, as A is the newest; when A goes, B takes over with the
        // default sound. The unknown id changes nothing, and B, the last, brings the silence.
        presenter.present({ringingAlarm("A", "kalimba.caf")});
        presenter.present({ringingAlarm("B", "")});
        presenter.present({ringingAlarm("C", "sonar.caf")});
        presenter.present({ringingAlarm("A", "kalimba.caf")}); // rings again: newest now
        presenter.withdraw("C");
        presenter.withdraw("A");
        presenter.withdraw("unknown");
        presenter.withdraw("B");
        const std::vector<std::string> expected{"kalimba.caf", defaultSound, "sonar.caf",
                                                "kalimba.caf", defaultSound, "(silence)"};
        QCOMPARE(player.heard, expected);
    }
};

// The test needs an event loop application but no display.
QTEST_GUILESS_MAIN(ServiceAlertSoundTest)
#include "service_alert_sound_test.moc"
