// The challenge screen's behaviour over the controller (fake alarm service, virtual clock) and
// the real in-app player on a private PulseAudio server.
#include "support/controller_harness.h"
#include "support/fixture_path.h"
#include "support/pulse_client.h"
#include "support/pulse_server.h"
#include "support/scoped_environment.h"
#include "support/temporary_directory.h"

#include "player/alarm_audio_player.h"
#include "screens/challenge_screen_model.h"
#include "screens/screen_texts.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace albrisa;
using namespace albrisa::test;

namespace {

namespace text = texts::challenge;

constexpr Weekday monday = 2;
const Timestamp mondaySeven = ControllerHarness::at(2026, 3, 2, 7, 0);

// A controller whose catalogue is the shipped sounds, so the player can ring them.
struct Screen {
    ControllerHarness h;
    AlarmController& c;
    AlarmAudioPlayer player;
    std::unique_ptr<ChallengeScreenModel> model;

    Screen() : c(createWithShippedSounds(h)), player(h.sounds, h.clock) {}

    static AlarmController& createWithShippedSounds(ControllerHarness& harness) {
        harness.sounds = SoundLibrary::load(sourcePath("resources/sounds"));
        return harness.create();
    }

    // Monday's 07:00 alarm ringing and its wake challenge on screen.
    void showWake() {
        h.enableWeekdays(7, 0);
        h.advanceTo(mondaySeven + 2);
        h.backend.ring(h.mainFor(monday)->id, mondaySeven + 2);
        h.settle();
        show();
    }
    void show() {
        QVERIFY(c.challenge());
        model = std::make_unique<ChallengeScreenModel>(*c.challenge(), c, player, h.clock,
                                                       [] { return std::uint64_t{42}; });
        model->appear();
        h.settle();
    }
    void type(std::int64_t number) {
        for (const QChar digit : QString::number(number)) {
            model->press(digit);
        }
        model->press(text::okKey);
        h.settle();
    }
    void answerRight() { type(model->challenge().problem.answer); }
    void answerWrong() { type(model->challenge().problem.answer + 1); }
    bool ringing() const { return !player.playingFile().isEmpty(); }
};

} // namespace

class ChallengeScreenModelTest : public QObject {
    Q_OBJECT
private:
    TemporaryDirectory directory;
    std::optional<PulseServer> server;
    std::optional<ScopedEnvironment> environment;

private slots:
    void initTestCase() {
        server.emplace(directory.path() / "pulse");
        if (!server->start()) {
            QSKIP(("no private PulseAudio server here: " + server->failure()).c_str());
        }
        environment.emplace(std::initializer_list<std::pair<const char*, const char*>>{});
        pointClientsAt(*environment, server->address(), directory.path());
    }
    void cleanupTestCase() {
        environment.reset();
        server.reset();
    }

    // Untouched, a wake challenge rings after the grace time and the first status stays; a
    // correct answer silences it, steady answers keep it quiet, and a long pause rings again
    // through wrong answers and skips.
    void anIdleWakeChallengeRingsUntilTheNextCorrectAnswer() {
        Screen s;
        s.showWake();
        QCOMPARE(s.model->title(), text::wakeTitle);
        s.h.advance(14.8);
        QVERIFY(!s.ringing());
        s.h.advance(0.4);
        QVERIFY(s.ringing());
        QCOMPARE(s.player.playingFile(), QString::fromStdString(s.c.sound(mondaySeven)->file));
        QCOMPARE(s.model->status(), text::firstAnswer);

        s.answerRight();
        QVERIFY(!s.ringing());
        for (int i = 0; i < 3; ++i) {
            s.h.advance(10);
            QVERIFY(!s.ringing());
            s.answerRight();
        }
        s.h.advance(15.2);
        QVERIFY(s.ringing());
        s.answerWrong();
        s.model->skip();
        s.h.advance(2);
        QVERIFY(s.ringing());
        s.answerRight();
        QVERIFY(!s.ringing());
    }

    // Dismissal and unlock challenges never ring and can be cancelled; a wake cannot.
    void onlyAWakeRingsAndOnlyOthersCanBeCancelled() {
        for (const bool unlock : {false, true}) {
            Screen s;
            s.h.enableWeekdays(7, 0);
            if (unlock) {
                s.c.setLocksSettings(true);
                s.h.advance(400);
                s.c.requestUnlock();
            } else {
                s.h.advanceTo(mondaySeven - 3600);
                s.c.requestDismissInAdvance();
            }
            s.show();
            QVERIFY(s.model->isCancellable());
            QCOMPARE(s.model->title(), unlock ? text::unlockTitle : text::dismissTitle);
            s.h.advance(120);
            QVERIFY(!s.ringing());
            s.model->cancel();
            QVERIFY(!s.c.challenge());
        }
        Screen wake;
        wake.showWake();
        QVERIFY(!wake.model->isCancellable());
        wake.model->cancel();
        QVERIFY(wake.c.challenge());
    }

    // Leaving the app starts over with a notice that lasts until the next submission; the
    // counts stay.
    void goingToTheBackgroundRestartsTheChallenge() {
        Screen s;
        s.showWake();
        s.answerRight();
        s.h.advance(5);
        s.answerWrong();
        s.h.advance(1);
        QVERIFY(s.model->fraction() > 0);
        s.model->press("7");

        s.model->setInBackground(true);
        s.model->setInBackground(false);
        QCOMPARE(s.model->fraction(), 0.0);
        QCOMPARE(s.model->input(), QString());
        QCOMPARE(s.model->status(), text::restarted);
        QVERIFY(s.model->statusIsWarning());
        QCOMPARE(s.model->solved(), 1);
        QCOMPARE(s.model->mistakes(), 1);
        QCOMPARE(s.model->tally(), "Aciertos 1 · Errores 1");

        // An empty OK leaves the notice; a submission clears it.
        s.model->press(text::okKey);
        QCOMPARE(s.model->status(), text::restarted);
        s.answerWrong();
        QCOMPARE(s.model->status(), text::firstAnswer);
    }

    // A view made again for the same screen (the window's cover loaded twice, as when a closed
    // app is opened on a pending challenge) keeps the challenge and its clock: the time counts
    // after a correct answer, stands still "en pausa" once the grace is over, and the idle wake
    // rings again.
    void aScreenShownAgainKeepsCountingPausingAndRinging() {
        Screen s;
        s.showWake();
        s.model->disappear();
        s.model->appear();
        s.h.settle();
        s.answerRight();
        s.h.advance(5.3);
        QCOMPARE(s.model->remainingSeconds(), 55);
        QVERIFY(s.model->isRunning());
        QCOMPARE(s.model->status(), text::keepGoing);
        s.h.advance(10.2);
        QCOMPARE(s.model->remainingSeconds(), 45);
        QVERIFY(!s.model->isRunning());
        QCOMPARE(s.model->status(), text::answerToResume);
        QVERIFY(s.ringing());
        QVERIFY(s.model->keepsScreenAwake());
    }

    // The keypad holds five digits; backspace and OK on an empty box do nothing.
    void theKeypadHoldsFiveDigits() {
        Screen s;
        s.showWake();
        s.model->press(text::backspaceKey);
        s.model->press(text::okKey);
        QCOMPARE(s.model->mistakes(), 0);
        for (const char* key : {"1", "2", "3", "4", "5", "6", "x", "²"}) {
            s.model->press(QString::fromUtf8(key));
        }
        QCOMPARE(s.model->input(), "12345");
        s.model->press(text::backspaceKey);
        QCOMPARE(s.model->input(), "1234");
    }

    // A wrong answer flashes red for 0.35 s, shakes the box, costs 5 s and keeps the problem.
    void aWrongAnswerFlashesShakesAndCostsTime() {
        Screen s;
        s.showWake();
        QSignalSpy succeeded(s.model.get(), &ChallengeScreenModel::succeeded);
        QSignalSpy failed(s.model.get(), &ChallengeScreenModel::failed);
        s.answerRight();
        s.h.advance(10);
        s.model->tick();
        const double before = s.model->challenge().progress;
        const QString prompt = s.model->prompt();
        s.answerWrong();
        QCOMPARE(s.model->flash(), ChallengeScreenModel::Flash::Wrong);
        QCOMPARE(s.model->shakes(), 1);
        QCOMPARE(s.model->prompt(), prompt);
        QCOMPARE(s.model->challenge().progress, before - 5);
        s.h.advance(0.3);
        QCOMPARE(s.model->flash(), ChallengeScreenModel::Flash::Wrong);
        s.h.advance(0.1);
        QCOMPARE(s.model->flash(), ChallengeScreenModel::Flash::None);
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(failed.count(), 1);
    }

    // The ring reads 60 at the start of a minute, counts down only while running, and shows 1
    // with 0.2 s left; completing reports once, whatever tick follows.
    void theRingCountsDownAndCompletionIsReportedOnce() {
        Screen s;
        s.showWake();
        QCOMPARE(s.model->remainingSeconds(), 60);
        QVERIFY(!s.model->isRunning());
        QCOMPARE(s.model->status(), text::firstAnswer);
        s.h.advance(3);
        QCOMPARE(s.model->remainingSeconds(), 60);

        // The screen's last tick may lie a hair before the clock's time.
        s.answerRight();
        s.h.advance(10);
        s.model->tick();
        QCOMPARE(s.model->remainingSeconds(), 50);
        QCOMPARE(s.model->status(), text::keepGoing);
        s.h.advance(6);
        s.model->tick();
        QCOMPARE(s.model->remainingSeconds(), 45);
        QCOMPARE(s.model->status(), text::answerToResume);
        QVERIFY(s.model->statusIsWarning());

        // Keep answering until 0.2 s remain.
        while (s.model->challenge().remaining() > 10) {
            s.answerRight();
            s.h.advance(5);
        }
        s.answerRight();
        s.h.advance(s.model->challenge().remaining() - 0.2);
        s.model->tick();
        QCOMPARE(s.model->remainingSeconds(), 1);
        QVERIFY(!s.model->isFinished());

        s.h.advance(0.2);
        s.answerRight();
        s.h.advance(1);
        QVERIFY(s.model->isFinished());
        QCOMPARE(s.c.state().history.size(), 1u);
        QCOMPARE(s.model->finishedTitle(), text::wakeDoneTitle);
        QCOMPARE(s.model->finishedSymbol(), "sun.max.fill");
        QCOMPARE(s.model->finishedMessage(),
                 text::wakeDoneMessage(s.model->solved(), s.model->mistakes()));
        s.model->press("1");
        QCOMPARE(s.model->input(), QString());
        s.model->done();
        QVERIFY(!s.c.challenge());
    }

    // The dismissal's finished view names the day and time in the user's locale.
    void theDismissalSaysWhichAlarmWillNotRing() {
        Screen s;
        s.h.enableWeekdays(7, 0);
        s.h.advanceTo(mondaySeven - 3600);
        s.c.requestDismissInAdvance();
        s.show();
        QCOMPARE(
            s.model->subtitle(),
            text::subtitle(QString::fromStdString(longLabel(s.model->request().duration)),
                           QString::fromStdString(digitsLabel(s.model->request().difficulty))));
        while (!s.model->isFinished()) {
            s.answerRight();
            s.h.advance(5);
        }
        QCOMPARE(s.model->finishedSymbol(), "moon.zzz.fill");
        QCOMPARE(s.model->finishedMessage(),
                 "Ya no sonará el lunes a las 7:00. Las siguientes alarmas sonarán como siempre.");
    }
};

QTEST_GUILESS_MAIN(ChallengeScreenModelTest)
#include "challenge_screen_model_test.moc"
