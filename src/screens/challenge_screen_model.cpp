/*
 * Runs one arithmetic-style challenge as a screen's model: a repeating timer and the user's key
 * presses both feed the challenge state, and each change is announced through changed() so that
 * the view reads the texts and numbers again. appear() starts the timer and disappear() cancels
 * it, with a shared cancellation object that the delayed flash reset also obeys. Completion is
 * noticed by a tick or by an answer, and both go through finish(), which reports the totals to the
 * controller; closing is a separate step, through done() or cancel().
 */
#include "screens/challenge_screen_model.h"

#include "controller/alarm_controller.h"
#include "platform/cancellation.h"
#include "platform/clock.h"
#include "player/alarm_audio_player.h"
#include "screens/screen_texts.h"

#include <QCoroTask>

#include <cmath>

namespace albrisa {

namespace {

constexpr double tickInterval = 0.2;   // seconds between the screen's ticks
constexpr double flashDuration = 0.35; // seconds an answer's colour stays
constexpr qsizetype maximumInputLength = 5;

namespace text = texts::challenge;

// Runs the screen's timer until the screen goes.
QCoro::Task<> tickUntilGone(QPointer<ChallengeScreenModel> model, const Clock& clock,
                            std::shared_ptr<const Cancellation> shown) {
    // Sleeps before the first tick, so appear() makes one tick itself to avoid showing old values
    // for 0.2 seconds.
    for (;;) {
        const bool slept = co_await clock.sleep(tickInterval, shown);
        // The model may have gone during the sleep, so the pointer is tested again on each round
        // before it is used.
        if (!slept || !model) {
            co_return;
        }
        model->tick();
    }
}

} // namespace

ChallengeScreenModel::ChallengeScreenModel(ChallengeRequest request, AlarmController& controller,
                                           AlarmAudioPlayer& player, const Clock& clock,
                                           std::function<std::uint64_t()> drawSeed, QObject* parent)
    : QObject(parent), request_(std::move(request)), controller_(controller), player_(player),
      clock_(clock), drawSeed_(std::move(drawSeed)),
      challenge_(
          ChallengeState::start(request_.difficulty, request_.duration, clock.now(), drawSeed_())),
      now_(clock.now()), shown_(std::make_shared<Cancellation>()) {}

ChallengeScreenModel::~ChallengeScreenModel() {
    shown_->cancel();
}

// Points into request_, so the result is valid only while this object lives; null for the other
// purposes, which callers use as the test for a wake challenge.
const ChallengeRequest::Wake* ChallengeScreenModel::wake() const {
    return std::get_if<ChallengeRequest::Wake>(&request_.purpose);
}

QString ChallengeScreenModel::title() const {
    if (wake()) {
        return text::wakeTitle;
    }
    return std::holds_alternative<ChallengeRequest::DismissInAdvance>(request_.purpose)
               ? text::dismissTitle
               : text::unlockTitle;
}

QString ChallengeScreenModel::subtitle() const {
    return text::subtitle(QString::fromStdString(longLabel(request_.duration)),
                          QString::fromStdString(digitsLabel(request_.difficulty)));
}

bool ChallengeScreenModel::isCancellable() const {
    return wake() == nullptr;
}

// Rounds up, so 0.2 seconds left still shows as 1 and 0 appears only once nothing remains.
int ChallengeScreenModel::remainingSeconds() const {
    return static_cast<int>(std::ceil(challenge_.remaining()));
}

// A notice comes before the other texts and stays until the next non-empty answer is submitted.
QString ChallengeScreenModel::status() const {
    if (notice_) {
        return *notice_;
    }
    if (!challenge_.lastCorrectAt) {
        return text::firstAnswer;
    }
    return isRunning() ? text::keepGoing : text::answerToResume;
}

bool ChallengeScreenModel::statusIsWarning() const {
    return notice_ || (challenge_.lastCorrectAt && !isRunning());
}

QString ChallengeScreenModel::tally() const {
    return text::tally(challenge_.solved, challenge_.mistakes);
}

QString ChallengeScreenModel::finishedSymbol() const {
    if (wake()) {
        return QStringLiteral("sun.max.fill");
    }
    return std::holds_alternative<ChallengeRequest::DismissInAdvance>(request_.purpose)
               ? QStringLiteral("moon.zzz.fill")
               : QStringLiteral("lock.open.fill");
}

QString ChallengeScreenModel::finishedTitle() const {
    if (wake()) {
        return text::wakeDoneTitle;
    }
    return std::holds_alternative<ChallengeRequest::DismissInAdvance>(request_.purpose)
               ? text::dismissDoneTitle
               : text::unlockDoneTitle;
}

QString ChallengeScreenModel::finishedMessage() const {
    if (wake()) {
        return text::wakeDoneMessage(challenge_.solved, challenge_.mistakes);
    }
    if (const auto* dismissal =
            std::get_if<ChallengeRequest::DismissInAdvance>(&request_.purpose)) {
        const Calendar calendar = clock_.calendar();
        return text::dismissDoneMessage(
            QString::fromStdString(calendar.weekdayName(dismissal->occurrence, TextWidth::wide)),
            QString::fromStdString(calendar.shortTime(dismissal->occurrence)));
    }
    return text::unlockDoneMessage;
}

void ChallengeScreenModel::appear() {
    // A second call without disappear() between would start a second timer loop.
    if (onScreen_) {
        return;
    }
    onScreen_ = true;
    setKeepsScreenAwake(true);
    now_ = clock_.now();
    if (!started_) {
        started_ = true;
        // Started anew on the first showing, so the time between construction and display does not
        // count against the user; this draws another seed.
        challenge_ =
            ChallengeState::start(request_.difficulty, request_.duration, now_, drawSeed_());
        controller_.challengeStarted(request_);
    }
    // A view made again for the same screen goes on with the same challenge and its clock.
    tick();
    (void)tickUntilGone(this, clock_, shown_);
}

void ChallengeScreenModel::disappear() {
    onScreen_ = false;
    shown_->cancel();
    // A cancelled object stays cancelled, so the next appear() needs a fresh one for its timer.
    shown_ = std::make_shared<Cancellation>();
    setKeepsScreenAwake(false);
    player_.stop();
}

void ChallengeScreenModel::tick() {
    now_ = clock_.now();
    if (finished_) {
        emit changed();
        return;
    }
    challenge_.tick(now_);
    if (challenge_.isComplete()) {
        finish();
        emit changed();
        return;
    }
    // Only a wake challenge rings. Once the user has idled for the grace period this asks again on
    // every tick, about five times a second; ring() ignores the calls while the sound plays and
    // spaces out its attempts.
    if (const auto* wakeRequest = wake();
        wakeRequest && now_ - challenge_.idleReference() >= challenge_.rules.graceSeconds) {
        if (const auto sound = controller_.sound(wakeRequest->occurrence)) {
            player_.ring(QString::fromStdString(sound->file));
        }
    }
    emit changed();
}

void ChallengeScreenModel::setInBackground(bool background) {
    if (background == inBackground_) {
        return;
    }
    inBackground_ = background;
    // Going to the background restarts a challenge under way; coming back only records the flag,
    // as does any change before the first showing or after the finish.
    if (!background || finished_ || !started_) {
        return;
    }
    now_ = clock_.now();
    challenge_.restart(now_);
    input_.clear();
    notice_ = text::restarted;
    player_.stop();
    emit changed();
}

void ChallengeScreenModel::press(const QString& key) {
    if (finished_) {
        return;
    }
    if (key == text::backspaceKey) {
        if (!input_.isEmpty()) {
            input_.chop(1);
            emit changed();
        }
    } else if (key == text::okKey) {
        // isDigit() also accepts digits of other scripts, so the code limit keeps the input to
        // 0–9. With 12345 typed, a further 6 is ignored.
        submit();
    } else if (key.size() == 1 && key.front().isDigit() && key.front().unicode() < 128) {
        if (input_.size() < maximumInputLength) {
            input_.append(key);
            emit changed();
        }
    }
}

void ChallengeScreenModel::submit() {
    if (input_.isEmpty()) {
        return;
    }
    const Timestamp t = clock_.now();
    // The totals are taken before the answer so that feedBack() can tell from the difference which
    // signal to send.
    const int solvedBefore = challenge_.solved;
    const int mistakesBefore = challenge_.mistakes;
    const AnswerOutcome outcome = challenge_.submit(input_.toStdString(), t);
    input_.clear();
    notice_.reset();
    if (outcome == AnswerOutcome::wrong) {
        flash_ = Flash::Wrong;
        ++shakes_;
    } else if (outcome == AnswerOutcome::correct) {
        flash_ = Flash::Correct;
        // A correct answer silences the ring at once, even when the challenge goes on.
        player_.stop();
        controller_.answeredCorrectly(request_);
    }
    feedBack(solvedBefore, mistakesBefore);
    if (challenge_.isComplete()) {
        finish();
    }
    clearFlashLater();
    emit changed();
}

void ChallengeScreenModel::clearFlashLater() {
    // The lambda captures nothing because its closure is gone after this statement, while
    // parameters live in the coroutine's frame through the sleep. The clock is held by reference
    // and must outlast it.
    [](QPointer<ChallengeScreenModel> model, const Clock& clock,
       std::shared_ptr<const Cancellation> shown) -> QCoro::Task<> {
        const bool slept = co_await clock.sleep(flashDuration, shown);
        if (slept && model) {
            model->flash_ = Flash::None;
            emit model->changed();
        }
    }(this, clock_, shown_);
}

void ChallengeScreenModel::skip() {
    if (finished_) {
        return;
    }
    const int solvedBefore = challenge_.solved;
    const int mistakesBefore = challenge_.mistakes;
    challenge_.skip(clock_.now());
    input_.clear();
    feedBack(solvedBefore, mistakesBefore);
    emit changed();
}

// Compares totals rather than the outcome, so submit() and skip() share it; when neither total
// moved, no signal is sent.
void ChallengeScreenModel::feedBack(int solvedBefore, int mistakesBefore) {
    if (challenge_.solved != solvedBefore) {
        emit succeeded();
    }
    if (challenge_.mistakes != mistakesBefore) {
        emit failed();
    }
}

void ChallengeScreenModel::finish() {
    if (finished_) {
        return;
    }
    // Set before the controller is called, so a call back into finish() returns early and the
    // result is reported once.
    finished_ = true;
    player_.stop();
    controller_.complete(request_, challenge_.solved, challenge_.mistakes);
}

// Does nothing for a wake challenge, which this class closes only through done() after completion.
void ChallengeScreenModel::cancel() {
    if (isCancellable()) {
        controller_.closeChallenge();
    }
}

void ChallengeScreenModel::done() {
    if (finished_) {
        controller_.closeChallenge();
    }
}

void ChallengeScreenModel::setKeepsScreenAwake(bool awake) {
    if (keepsScreenAwake_ != awake) {
        keepsScreenAwake_ = awake;
        emit keepsScreenAwakeChanged();
    }
}

} // namespace albrisa
