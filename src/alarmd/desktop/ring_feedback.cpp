/*
 * Starts a looping feedback when ringing begins and ends it when ringing stops, although the id
 * needed to end it comes only with a later reply. ring() numbers each change of state, and the
 * reply handler compares its own number with the current one to decide whether to keep the id or
 * end the feedback at once.
 */
#include "alarmd/desktop/ring_feedback.h"

#include "bus/app_bus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#include <QtDebug>

namespace albrisa::alarmd {

namespace {

const QString service = QStringLiteral("org.sigxcpu.Feedback");
const QString path = QStringLiteral("/org/sigxcpu/Feedback");
const QString interface = QStringLiteral("org.sigxcpu.Feedback");
const QString alarmEvent = QStringLiteral("alarm-clock-elapsed");
// Vibration and LED, no sound: the ring is already playing.
const QString quietProfile = QStringLiteral("quiet");
constexpr int untilEnded = 0; // a timeout of 0 loops the event until EndFeedback

QDBusMessage feedbackCall(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

RingFeedback::RingFeedback(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void RingFeedback::ring(bool ringing) {
    // A repeated true would start a second loop and overwrite the id of the first, which could
    // then not be ended.
    if (ringing == ringing_) {
        return;
    }
    ringing_ = ringing;
    // Stops count too: a start numbered 1 and stopped as number 2 before its reply finds 1 != 2
    // and ends what it began.
    const std::uint64_t ringNumber = ++rings_;
    if (!ringing) {
        // Empty if the reply has not come or was an error; there is then no id to send.
        if (const auto id = std::exchange(id_, std::nullopt)) {
            end(*id);
        }
        return;
    }
    QDBusMessage call = feedbackCall(QStringLiteral("TriggerFeedback"));
    // As the app, so that the phone's per-app feedback settings for Albrisa apply.
    call << app_bus::name << alarmEvent << QVariantMap{{QStringLiteral("profile"), quietProfile}}
         << untilEnded;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, ringNumber](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    if (!warned_) {
                        warned_ = true;
                        qInfo("albrisa-alarmd: no feedback daemon vibrates for the alarm (%s)",
                              qPrintable(reply.error().name()));
                    }
                    // id_ stays empty and nothing is retried during this ring; the next one asks
                    // again.
                    return;
                }
                // The ring ended (or another began) before the answer came.
                if (ringNumber != rings_) {
                    end(reply.value());
                    return;
                }
                id_ = reply.value();
            });
}

void RingFeedback::end(std::uint32_t id) {
    QDBusMessage call = feedbackCall(QStringLiteral("EndFeedback"));
    call << uint(id);
    bus_.send(call);
}

} // namespace albrisa::alarmd
