#pragma once

#include "challenge/challenge_state.h"
#include "controller/challenge_request.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace albrisa {

class AlarmAudioPlayer;
class AlarmController;
class Cancellation;
class Clock;

// What the challenge screen shows and does for one request; the QML view only draws it and
// forwards the user's presses. Time comes from the clock: the screen's 0.2 s tick and the
// 0.35 s answer flash are sleeps on it, so tests drive them with a virtual clock.
class ChallengeScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(bool cancellable READ isCancellable CONSTANT)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    // Seconds still to earn, rounded up to a whole second.
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY changed)
    Q_PROPERTY(bool running READ isRunning NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // The status line is a warning (drawn in orange).
    Q_PROPERTY(bool statusIsWarning READ statusIsWarning NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    Q_PROPERTY(QString input READ input NOTIFY changed)
    // "", "correct" or "wrong".
    Q_PROPERTY(Flash flash READ flash NOTIFY changed)
    // Wrong answers shown so far; each one shakes the input box once.
    Q_PROPERTY(int shakes READ shakes NOTIFY changed)
    Q_PROPERTY(int solved READ solved NOTIFY changed)
    Q_PROPERTY(int mistakes READ mistakes NOTIFY changed)
    Q_PROPERTY(QString tally READ tally NOTIFY changed)
    Q_PROPERTY(bool finished READ isFinished NOTIFY changed)
    // Symbol name, title and message of the finished view.
    Q_PROPERTY(QString finishedSymbol READ finishedSymbol CONSTANT)
    Q_PROPERTY(QString finishedTitle READ finishedTitle CONSTANT)
    Q_PROPERTY(QString finishedMessage READ finishedMessage NOTIFY changed)
    // From the first appearance to the disappearance: the screen must not dim or lock.
    Q_PROPERTY(bool keepsScreenAwake READ keepsScreenAwake NOTIFY keepsScreenAwakeChanged)

public:
    // The answer box's colour for a moment after an answer.
    enum class Flash { None, Correct, Wrong };
    Q_ENUM(Flash)

    // `drawSeed` gives each fresh challenge its problems' seed.
    ChallengeScreenModel(ChallengeRequest request, AlarmController& controller,
                         AlarmAudioPlayer& player, const Clock& clock,
                         std::function<std::uint64_t()> drawSeed, QObject* parent = nullptr);
    ~ChallengeScreenModel() override;

    const ChallengeRequest& request() const { return request_; }
    const ChallengeState& challenge() const { return challenge_; }
    Flash flash() const { return flash_; }

    QString title() const;
    QString subtitle() const;
    bool isCancellable() const;
    double fraction() const { return challenge_.fraction(); }
    int remainingSeconds() const;
    bool isRunning() const { return challenge_.isRunning(now_); }
    QString status() const;
    bool statusIsWarning() const;
    QString prompt() const { return QString::fromStdString(challenge_.problem.prompt); }
    QString input() const { return input_; }
    int shakes() const { return shakes_; }
    int solved() const { return challenge_.solved; }
    int mistakes() const { return challenge_.mistakes; }
    QString tally() const;
    bool isFinished() const { return finished_; }
    QString finishedSymbol() const;
    QString finishedTitle() const;
    QString finishedMessage() const;
    bool keepsScreenAwake() const { return keepsScreenAwake_; }

    // The screen was shown: the first call starts the challenge; every call after a
    // disappearance (its view made again) starts the tick again, and the challenge goes on.
    Q_INVOKABLE void appear();
    // The screen went away: the tick and the flash wait end, the in-app sound stops.
    Q_INVOKABLE void disappear();
    // The app went to the background (true) or came back.
    Q_INVOKABLE void setInBackground(bool background);
    // A keypad key or typed key: a digit, "⌫" or "OK".
    Q_INVOKABLE void press(const QString& key);
    Q_INVOKABLE void skip();
    // "Cancelar": leaves a challenge other than a wake without completing it.
    Q_INVOKABLE void cancel();
    // "Listo" on the finished view.
    Q_INVOKABLE void done();
    // One tick of the screen's timer at the clock's time; the running tick calls it.
    void tick();

signals:
    void changed();
    void keepsScreenAwakeChanged();
    // Haptics: a correct answer, a wrong one.
    void succeeded();
    void failed();

private:
    void submit();
    void finish();
    void clearFlashLater();
    void feedBack(int solvedBefore, int mistakesBefore);
    void setKeepsScreenAwake(bool awake);
    const ChallengeRequest::Wake* wake() const;

    ChallengeRequest request_;
    AlarmController& controller_;
    AlarmAudioPlayer& player_;
    const Clock& clock_;
    std::function<std::uint64_t()> drawSeed_;

    ChallengeState challenge_;
    QString input_; // at most five digits
    Timestamp now_; // the latest tick
    bool started_ = false;
    bool onScreen_ = false; // between appear() and disappear(): the tick runs
    bool finished_ = false;
    bool inBackground_ = false;
    Flash flash_ = Flash::None;
    int shakes_ = 0;
    std::optional<QString> notice_;
    bool keepsScreenAwake_ = false;
    // Fired when the screen goes: ends the tick and the flash waits.
    std::shared_ptr<Cancellation> shown_;
};

} // namespace albrisa
