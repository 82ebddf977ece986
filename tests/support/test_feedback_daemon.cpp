/*
 * Stands in for the feedback service on the bus: TriggerFeedback stores each request as running,
 * and EndFeedback marks it ended and signals that back. No timer ends a feedback, so whatever its
 * timeout, it counts as running until it is ended by a call or unregisterFrom() empties the
 * record.
 */
#include "support/test_feedback_daemon.h"

#include <algorithm>

namespace albrisa::test {

namespace {

const QString name = QStringLiteral("org.sigxcpu.Feedback");
const QString path = QStringLiteral("/org/sigxcpu/Feedback");
constexpr uint endedByCall = 1; // FeedbackEnded's reason for EndFeedback

} // namespace

bool TestFeedbackDaemon::registerOn(QDBusConnection bus) {
    return bus.registerObject(
               path, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(name);
}

void TestFeedbackDaemon::unregisterFrom(QDBusConnection bus) {
    bus.unregisterService(name);
    bus.unregisterObject(path);
    triggered_.clear();
}

int TestFeedbackDaemon::running() const {
    return static_cast<int>(
        std::ranges::count_if(triggered_, [](const Feedback& f) { return !f.ended; }));
}

uint TestFeedbackDaemon::TriggerFeedback(const QString& appId, const QString& event,
                                         const QVariantMap& hints, int timeout) {
    // Ids follow the record's size, so they start at 1 again after unregisterFrom().
    const uint id = static_cast<uint>(triggered_.size()) + 1;
    triggered_.push_back({id, appId, event, hints, timeout, false});
    return id;
}

void TestFeedbackDaemon::EndFeedback(uint id) {
    for (Feedback& feedback : triggered_) {
        // Ending the same feedback twice emits the signal once.
        if (feedback.id == id && !feedback.ended) {
            feedback.ended = true;
            emit FeedbackEnded(id, endedByCall);
        }
    }
}

} // namespace albrisa::test
