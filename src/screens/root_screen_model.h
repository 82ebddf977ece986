#pragma once

#include "screens/scene_phase.h"

#include "screens/challenge_screen_model.h"

#include "model/uuid.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>

namespace albrisa {

class AlarmAudioPlayer;
class AlarmController;
class Clock;

// The window's content: the home screen under a challenge cover that follows the controller's
// request, and the driving of the controller by the scene phase. A new request identifier gets a
// fresh challenge screen; an absent request removes it. Nothing else can take the cover away.
class RootScreenModel : public QObject {
    Q_OBJECT
    // The challenge screen on the cover; null when there is no cover.
    Q_PROPERTY(albrisa::ChallengeScreenModel* challengeScreen READ challengeScreen NOTIFY
                   challengeScreenChanged)
    // A challenge is on screen: the display must not dim or lock.
    Q_PROPERTY(bool keepsScreenAwake READ keepsScreenAwake NOTIFY keepsScreenAwakeChanged)

public:
    RootScreenModel(AlarmController& controller, AlarmAudioPlayer& player, const Clock& clock,
                    std::function<std::uint64_t()> drawSeed, QObject* parent = nullptr);
    ~RootScreenModel() override;

    ChallengeScreenModel* challengeScreen() const { return challenge_; }
    bool keepsScreenAwake() const;

    // The scene's phase, first when the window is shown and then at every change: each
    // change to active activates the controller; leaving for the background restarts a
    // running challenge.
    void setScenePhase(ScenePhase phase);

signals:
    void challengeScreenChanged();
    void keepsScreenAwakeChanged();
    // Haptics of the challenge on screen: a correct answer, a wrong one.
    void succeeded();
    void failed();

private:
    void followRequest();

    AlarmController& controller_;
    AlarmAudioPlayer& player_;
    const Clock& clock_;
    std::function<std::uint64_t()> drawSeed_;
    std::optional<ScenePhase> phase_;
    QPointer<ChallengeScreenModel> challenge_;
};

} // namespace albrisa
