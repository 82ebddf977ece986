/*
 * Keeps at most one challenge screen, matched to the controller's request by its id, and passes
 * scene phases on. Each challengeChanged signal leads to followRequest, which keeps, removes or
 * replaces the screen.
 */
#include "screens/root_screen_model.h"

#include "screens/challenge_screen_model.h"

#include "controller/alarm_controller.h"

namespace albrisa {

RootScreenModel::RootScreenModel(AlarmController& controller, AlarmAudioPlayer& player,
                                 const Clock& clock, std::function<std::uint64_t()> drawSeed,
                                 QObject* parent)
    : QObject(parent), controller_(controller), player_(player), clock_(clock),
      drawSeed_(std::move(drawSeed)) {
    connect(&controller_, &AlarmController::challengeChanged, this,
            &RootScreenModel::followRequest);
    // The signal reports only later changes; a request that already exists is picked up here.
    followRequest();
}

RootScreenModel::~RootScreenModel() {
    // QObject would delete this child only after the members here, such as drawSeed_, are
    // destroyed.
    delete challenge_;
}

bool RootScreenModel::keepsScreenAwake() const {
    return challenge_ && challenge_->keepsScreenAwake();
}

void RootScreenModel::followRequest() {
    const auto& request = controller_.challenge();
    if (request && challenge_ && challenge_->request().id == request->id) {
        return;
    }
    if (!request && !challenge_) {
        return;
    }
    // The old screen goes first, so its sound stops before a new one may ring.
    if (ChallengeScreenModel* old = challenge_) {
        challenge_ = nullptr;
        old->disappear();
        // The change may come from a call made by the old screen itself, so it is freed later,
        // from the event loop.
        old->deleteLater();
    }
    if (request) {
        auto* screen =
            new ChallengeScreenModel(*request, controller_, player_, clock_, drawSeed_, this);
        connect(screen, &ChallengeScreenModel::keepsScreenAwakeChanged, this,
                &RootScreenModel::keepsScreenAwakeChanged);
        connect(screen, &ChallengeScreenModel::succeeded, this, &RootScreenModel::succeeded);
        connect(screen, &ChallengeScreenModel::failed, this, &RootScreenModel::failed);
        challenge_ = screen;
        // A screen created in the background has missed the phase change, so it is told here.
        if (phase_ == ScenePhase::background) {
            screen->setInBackground(true);
        }
    }
    emit challengeScreenChanged();
    emit keepsScreenAwakeChanged();
}

void RootScreenModel::setScenePhase(ScenePhase phase) {
    const auto previous = phase_;
    phase_ = phase;
    if (challenge_) {
        challenge_->setInBackground(phase == ScenePhase::background);
    }
    // phase_ starts empty, which differs from active, so a first phase of active activates the
    // controller too.
    if (phase == ScenePhase::active && previous != ScenePhase::active) {
        controller_.activate();
    }
}

} // namespace albrisa
