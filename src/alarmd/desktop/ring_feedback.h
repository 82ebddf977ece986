#pragma once

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <optional>

namespace albrisa::alarmd {

// The ringing alarm felt as well as heard: while an alarm rings, feedbackd
// (org.sigxcpu.Feedback) plays its "alarm-clock-elapsed" event in a loop, with the profile that
// vibrates and lights the LED without a sound of its own (the service's ring is the sound), and
// the feedback ends with the ring. Calls never wait; without feedbackd the service says so once
// and rings as before.
class RingFeedback : public QObject {
    Q_OBJECT
public:
    explicit RingFeedback(QDBusConnection bus, QObject* parent = nullptr);

public slots:
    // Starts the feedback (true) or ends it (false).
    void ring(bool ringing);

private:
    void end(std::uint32_t id);

    QDBusConnection bus_;
    bool ringing_ = false;
    std::uint64_t rings_ = 0;         // an answer for an earlier ring ends what it started
    std::optional<std::uint32_t> id_; // feedbackd's id of the running feedback
    bool warned_ = false;
};

} // namespace albrisa::alarmd
