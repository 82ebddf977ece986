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

constexpr SystemVolume::Setting full{1.0f, false};
// A level below this counts as lowered and is raised again.
constexpr float loweredBelow = 0.99f;
constexpr double setAgainAfter = 0.1; // seconds
constexpr double releaseAfter = 1.0;  // seconds

// The sink the alarm's stream plays on; empty for the default sink.
std::string outputSink(const SoundOutput& output) {
    return output.sinkName().value_or(std::string());
}

// On the worker: sets the level, then the mute, so that an unmuted sink is never louder than
// meant. Returns whether both were set.
bool apply(OutputVolume& control, const std::string& sink, SystemVolume::Setting setting) {
    const bool level = control.setVolume(setting.level, sink).has_value();
    return control.setMuted(setting.muted, sink).has_value() && level;
}

// On the worker: when `sink` is the built-in speaker, remembers its level and mute (the first
// time) and raises it to full, unmuted. Returns whether it did.
bool raiseIfSpeaker(OutputVolume& control, const std::string& sink, bool holding,
                    std::optional<SystemVolume::Setting>& restoreTo) {
    if (!holding) {
        return false;
    }
    const auto found = control.sink(sink);
    if (!found || !isBuiltInSpeaker(*found)) {
        return false;
    }
    if (!restoreTo) {
        restoreTo = SystemVolume::Setting{found->volume, found->muted};
    }
    return apply(control, sink, full);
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
        [control = control_, held = held_, sink]() -> std::optional<Setting> {
            control->unwatch();
            const auto restoreTo = std::exchange(held->restoreTo, std::nullopt);
            if (!restoreTo || !control->builtInSpeakerActive(sink).value_or(false) ||
                !apply(*control, sink, *restoreTo)) {
                return std::nullopt;
            }
            return restoreTo;
        },
        [this, control = control_, sink, phase](std::optional<Setting> restored) {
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
                    [this](float level, bool muted) {
                        if (level < loweredBelow || muted) {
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
                setAgainLater(std::move(*raised), full);
            }
        });
}

void SystemVolume::setAgainLater(std::string sink, Setting setting) {
    if (isHolding_ && control_) {
        keep(setAgain(control_, std::move(sink), setting, phase_));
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
                                     Setting setting, std::uint64_t phase) {
    // Not inside the condition: g++ 12 then resumes a broken frame.
    const bool elapsed = co_await clock_.sleep(setAgainAfter, lifetime_);
    if (elapsed && phase == phase_) {
        worker_.run([control, sink, setting] { (void)apply(*control, sink, setting); });
    }
}

QCoro::Task<> SystemVolume::releaseLater(std::shared_ptr<OutputVolume> control) {
    co_await clock_.sleep(releaseAfter, lifetime_);
    control.reset();
}

} // namespace albrisa
