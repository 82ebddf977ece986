#pragma once

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace albrisa {

class Cancellation;
class Clock;
class OutputVolume;
class SoundOutput;

// Holds the system volume at full while the alarm rings on the built-in speaker, and puts back
// the user's level when the hold ends. The volume is that of the sink the alarm's stream plays
// on, or of the default sink when nothing plays. With headphones or any other output the level
// is left alone. Failures leave the level as it is.
//
// Lives on one thread (the player's); the server's change reports arrive on the audio thread and
// are posted here.
class SystemVolume : public QObject {
    Q_OBJECT
public:
    SystemVolume(const SoundOutput& output, const Clock& clock,
                 std::chrono::milliseconds serverTimeout, QObject* parent = nullptr);
    ~SystemVolume() override;

    // Begins the hold: raises the level to full now and whenever it drops below full, as long as
    // the built-in speaker plays. Again while holding, it renews the hold on the server.
    void startHolding();
    // Ends the hold and puts back the level found before the first raise (only on the speaker).
    // Does nothing while not holding.
    void stopHolding();
    // Sets the level (0…1) of the output, and once more a tenth of a second later so that a
    // change that came too early sticks. Does nothing without the volume control, which exists
    // while holding and for a second after.
    void setSystemVolume(float level);
    // Whether the output is the built-in speaker; false when the server cannot tell.
    bool builtInSpeakerActive();

private:
    // The sink the alarm's stream plays on; empty for the default sink.
    std::string outputSink() const;
    // While holding on the speaker: remembers the level to put back, then raises to full.
    void raiseOnSpeaker();
    void keep(QCoro::Task<> task);
    QCoro::Task<> setAgainLater(std::shared_ptr<OutputVolume> control, std::string sink,
                                float level);
    QCoro::Task<> releaseLater(std::shared_ptr<OutputVolume> control);

    const SoundOutput& output_;
    const Clock& clock_;
    std::chrono::milliseconds serverTimeout_;
    // The client that changes the level; present while holding, and kept a second after.
    std::shared_ptr<OutputVolume> control_;
    bool watching_ = false; // the control reports the level's drops
    bool isHolding_ = false;
    std::optional<float> restoreTo_; // 0…1, the level before the first raise
    // Fires when this object goes, so the delayed sets and releases give up.
    std::shared_ptr<Cancellation> lifetime_;
    std::vector<QCoro::Task<>> delayed_; // the pending re-sets and releases
};

} // namespace albrisa
