#include "ui/haptics.h"
#include "bus/app_bus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace albrisa {

namespace {

// Events of the feedback theme whose quiet profile is a short rumble.
const QString successEvent = QStringLiteral("button-released");
const QString errorEvent = QStringLiteral("bell-terminal");
constexpr int playOnce = -1;

} // namespace

Haptics::Haptics(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

void Haptics::success() {
    trigger(successEvent);
}

void Haptics::error() {
    trigger(errorEvent);
}

void Haptics::trigger(const QString& event) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.sigxcpu.Feedback"), QStringLiteral("/org/sigxcpu/Feedback"),
        QStringLiteral("org.sigxcpu.Feedback"), QStringLiteral("TriggerFeedback"));
    call << app_bus::name << event
         << QVariantMap{{QStringLiteral("profile"), QStringLiteral("quiet")}} << playOnce;
    // Not waited for: without feedbackd the call simply fails.
    call.setAutoStartService(false);
    bus_.asyncCall(call);
}

} // namespace albrisa
