#include "player/system_volume.h"

#include "audio/output_volume.h"
#include "audio/sound_output.h"
#include "platform/cancellation.h"
#include "platform/clock.h"
#include "platform/worker_thread.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace albrisa {

namespace {

constexpr float fullLevel = 1.0f;
// A level below this counts as lowered and is raised again.
constexpr float loweredBelow = 0.99f;
constexpr double setAgainAfter = 0.1; // seconds
constexpr double releaseAfter = 1.0;  // seconds

// The sink the alarm's stream plays on; empty for the default sink.
std::string outputSink(const SoundOutput& output) {
    return output.sinkName().value_or(std::string());
}

// On the worker: when `sink` is the built-in speaker, remembers its level (the first time) and
// raises it to full. Returns whether it set the level.
bool raiseIfSpeaker(OutputVolume& control, const std::string& sink, bool holding,
                    std::optional<float>& restoreTo) {
    if (!holding || !control.builtInSpeakerActive(sink).value_or(false)) {
        return false;
    }
    if (!restoreTo) {
        if (const auto level = control.volume(sink)) {
            restoreTo = *level;
        }
    }
    return control.setVolume(fullLevel, sink).has_value();
}

} // namespace

SystemVolume::SystemVolume(const SoundOutput& output, WorkerThread& worker, const Clock& clock,
                           std::chrono::milliseconds serverTimeout, QObject* parent)
    : QObject(parent), output_(output), worker_(worker), clock_(clock),
      serverTimeout_(serverTimeout), held_(std::make_shared<Held>()),
      lifetime_(std::make_shared<Cancellation>()) {}

SystemVolume::~SystemVolume() {
    // The worker is done by now. A report already posted dies with this object, and none comes
    // after the unwatch.
    if (control_) {
        control_->unwatch();
    }
    lifetime_->cancel();
}

void SystemVolume::startHolding() {
    if (!isHolding_) {
        isHolding_ = true;
        held_->holding = true;
        ++phase_;
    }
    if (!control_) {
        control_ = std::make_shared<OutputVolume>(serverTimeout_);
    }
    // Again while holding, the watch is renewed and the level raised: the sound server may have
    // gone and come back since (a new server forgets the watch and has its own level).
    queueRaise(true);
}

void SystemVolume::stopHolding() {
    if (!isHolding_) {
        return;
    }
    isHolding_ = false;
    held_->holding = false;
    ++phase_;
    if (!control_) {
        return;
    }
    // The sink now: the stream is about to go.
    std::string sink = outputSink(output_);
    const std::uint64_t phase = phase_;
    worker_.run(
        this,
        [control = control_, held = held_, sink]() -> std::optional<float> {
            control->unwatch();
            const auto restoreTo = std::exchange(held->restoreTo, std::nullopt);
            if (!restoreTo || !control->builtInSpeakerActive(sink).value_or(false) ||
                !control->setVolume(*restoreTo, sink)) {
                return std::nullopt;
            }
            return restoreTo;
        },
        [this, control = control_, sink, phase](std::optional<float> restored) {
            if (restored) {
                keep(setAgain(control, sink, *restored, phase));
            }
            // The control stays a second longer, so that the second set still goes through.
            keep(releaseLater(control));
        });
    control_.reset();
}

void SystemVolume::raiseOnSpeaker() {
    if (isHolding_ && control_) {
        queueRaise(false);
    }
}

void SystemVolume::queueRaise(bool renewWatch) {
    if (raiseQueued_) {
        return;
    }
    raiseQueued_ = true;
    worker_.run(
        this,
        [this, control = control_, held = held_, renewWatch] {
            const std::string sink = outputSink(output_);
            if (renewWatch) {
                // The report comes on the audio thread; the raise is asked for here. Reports
                // stop at unwatch(), which the destructor calls, so `this` is alive when one is
                // posted.
                (void)control->watch(
                    [this](float level) {
                        if (level < loweredBelow) {
                            QMetaObject::invokeMethod(
                                this, [this] { raiseOnSpeaker(); }, Qt::QueuedConnection);
                        }
                    },
                    sink);
            }
            return raiseIfSpeaker(*control, sink, held->holding, held->restoreTo)
                       ? std::optional(sink)
                       : std::nullopt;
        },
        [this](std::optional<std::string> raised) {
            raiseQueued_ = false;
            if (raised) {
                setAgainLater(std::move(*raised), fullLevel);
            }
        });
}

void SystemVolume::setAgainLater(std::string sink, float level) {
    if (isHolding_ && control_) {
        keep(setAgain(control_, std::move(sink), level, phase_));
    }
}

void SystemVolume::keep(QCoro::Task<> task) {
    std::erase_if(delayed_, [](const QCoro::Task<>& pending) { return pending.isReady(); });
    if (!task.isReady()) {
        delayed_.push_back(std::move(task));
    }
}

// Neither coroutine touches `this` after its sleep unless the sleep elapsed: the lifetime
// cancels them first.
QCoro::Task<> SystemVolume::setAgain(std::shared_ptr<OutputVolume> control, std::string sink,
                                     float level, std::uint64_t phase) {
    // Not inside the condition: g++ 12 then resumes a broken frame.
    const bool elapsed = co_await clock_.sleep(setAgainAfter, lifetime_);
    if (elapsed && phase == phase_) {
        worker_.run([control, sink, level] { (void)control->setVolume(level, sink); });
    }
}

QCoro::Task<> SystemVolume::releaseLater(std::shared_ptr<OutputVolume> control) {
    co_await clock_.sleep(releaseAfter, lifetime_);
    control.reset();
}

} // namespace albrisa
