#include "player/system_volume.h"

#include "audio/output_volume.h"
#include "audio/sound_output.h"
#include "platform/cancellation.h"
#include "platform/clock.h"

#include <QMetaObject>

#include <algorithm>

namespace albrisa {

namespace {

constexpr float fullLevel = 1.0f;
// A level below this counts as lowered and is raised again.
constexpr float loweredBelow = 0.99f;
constexpr double setAgainAfter = 0.1; // seconds
constexpr double releaseAfter = 1.0;  // seconds

} // namespace

SystemVolume::SystemVolume(const SoundOutput& output, const Clock& clock,
                           std::chrono::milliseconds serverTimeout, QObject* parent)
    : QObject(parent), output_(output), clock_(clock), serverTimeout_(serverTimeout),
      lifetime_(std::make_shared<Cancellation>()) {}

SystemVolume::~SystemVolume() {
    // A delayed release may keep the control alive; no report may reach this object.
    if (control_ && watching_) {
        control_->unwatch();
    }
    lifetime_->cancel();
}

void SystemVolume::startHolding() {
    // Again while holding, the watch is renewed and the level raised: the sound server may have
    // gone and come back since (a new server forgets the watch and has its own level).
    isHolding_ = true;
    if (!control_) {
        control_ = std::make_shared<OutputVolume>(serverTimeout_);
    }
    // The report comes on the audio thread; the raise is done here. Reports stop at unwatch(),
    // which the destructor calls, so `this` is alive when one is posted.
    const auto watched = control_->watch(
        [this](float level) {
            if (level < loweredBelow) {
                QMetaObject::invokeMethod(
                    this, [this] { raiseOnSpeaker(); }, Qt::QueuedConnection);
            }
        },
        outputSink());
    watching_ = watched.has_value();
    raiseOnSpeaker();
}

void SystemVolume::stopHolding() {
    if (!isHolding_) {
        return;
    }
    isHolding_ = false;
    if (control_ && watching_) {
        control_->unwatch();
    }
    watching_ = false;
    if (restoreTo_ && builtInSpeakerActive()) {
        setSystemVolume(*restoreTo_);
    }
    restoreTo_.reset();
    // The control stays a second longer, so that the restore's second set still goes through.
    if (control_) {
        keep(releaseLater(std::move(control_)));
    }
}

void SystemVolume::setSystemVolume(float level) {
    if (!control_) {
        return;
    }
    std::string sink = outputSink();
    (void)control_->setVolume(level, sink);
    keep(setAgainLater(control_, std::move(sink), level));
}

bool SystemVolume::builtInSpeakerActive() {
    const std::string sink = outputSink();
    if (control_) {
        return control_->builtInSpeakerActive(sink).value_or(false);
    }
    OutputVolume probe(serverTimeout_);
    return probe.builtInSpeakerActive(sink).value_or(false);
}

std::string SystemVolume::outputSink() const {
    return output_.sinkName().value_or(std::string());
}

void SystemVolume::raiseOnSpeaker() {
    if (!isHolding_ || !builtInSpeakerActive()) {
        return;
    }
    if (!restoreTo_ && control_) {
        if (const auto level = control_->volume(outputSink())) {
            restoreTo_ = *level;
        }
    }
    setSystemVolume(fullLevel);
}

void SystemVolume::keep(QCoro::Task<> task) {
    std::erase_if(delayed_, [](const QCoro::Task<>& pending) { return pending.isReady(); });
    if (!task.isReady()) {
        delayed_.push_back(std::move(task));
    }
}

// Neither coroutine touches `this` after its sleep: the lifetime cancels them first.
QCoro::Task<> SystemVolume::setAgainLater(std::shared_ptr<OutputVolume> control, std::string sink,
                                          float level) {
    // Not inside the condition: g++ 12 then resumes a broken frame.
    const bool elapsed = co_await clock_.sleep(setAgainAfter, lifetime_);
    if (elapsed) {
        (void)control->setVolume(level, sink);
    }
}

QCoro::Task<> SystemVolume::releaseLater(std::shared_ptr<OutputVolume> control) {
    co_await clock_.sleep(releaseAfter, lifetime_);
    control.reset();
}

} // namespace albrisa
