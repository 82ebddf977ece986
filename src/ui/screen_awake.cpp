/*
 * Keeps the display on over D-Bus, asking the desktop portal first and the screen saver service if
 * that fails. Calls are asynchronous, so the wish can change while an answer is under way; a
 * generation number taken with each call tells whether its answer is still current. What was
 * granted is remembered as a request path or a cookie, and release() needs these to give it back.
 */
#include "ui/screen_awake.h"

#include "screens/screen_texts.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace albrisa {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
constexpr std::uint32_t inhibitIdle = 8;

} // namespace

ScreenAwake::ScreenAwake(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

ScreenAwake::~ScreenAwake() {
    release();
}

// Empty also while an answer is still awaited, so it shows what has been granted rather than what
// was asked for.
QString ScreenAwake::holder() const {
    if (!portalRequest_.isEmpty()) {
        return QStringLiteral("portal");
    }
    return screenSaverCookie_ ? QStringLiteral("screensaver") : QString();
}

void ScreenAwake::setHeld(bool held) {
    if (held == held_) {
        return;
    }
    held_ = held;
    // Holding, dropping and holding again gives generations 1, 2 and 3; an answer to the first
    // call carries 1 and is recognised as out of date.
    ++generation_;
    if (held) {
        inhibitThroughPortal();
    } else {
        release();
    }
}

void ScreenAwake::inhibitThroughPortal() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.portal.Inhibit"),
        QStringLiteral("Inhibit"));
    call << QString() << inhibitIdle
         << QVariantMap{{QStringLiteral("reason"), texts::challenge::keepAwakeReason}};
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // The generation is copied into the lambda at the time of the call, while generation_ in its
    // body is the value when the answer arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, generation = generation_] {
                watcher->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
                if (reply.isError()) {
                    // An outdated failure needs no fallback: either the hold is no longer wanted,
                    // or a newer setHeld(true) has sent its own request.
                    if (generation == generation_) {
                        inhibitThroughScreenSaver();
                    }
                    return;
                }
                // Stored before the check because release() closes the request by this path; a
                // grant that comes too late would otherwise keep the display on with nobody to end
                // it.
                portalRequest_ = reply.value().path();
                if (generation != generation_) {
                    release();
                }
            });
}

void ScreenAwake::inhibitThroughScreenSaver() {
    QDBusMessage call = QDBusMessage::createMethodCall(
        screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("Inhibit"));
    call << QStringLiteral("Albrisa") << texts::challenge::keepAwakeReason;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, generation = generation_] {
                watcher->deleteLater();
                const QDBusPendingReply<std::uint32_t> reply = *watcher;
                if (reply.isError()) {
                    return; // nothing to keep the display awake with
                }
                // As with the portal, the cookie is kept first so that release() can hand back a
                // late grant.
                screenSaverCookie_ = reply.value();
                if (generation != generation_) {
                    release();
                }
            });
}

// Gives back whatever is recorded and forgets it at once, without waiting for the answers. With
// nothing recorded it sends nothing, so it can run repeatedly, from setHeld(), from a late answer
// and from the destructor.
void ScreenAwake::release() {
    if (!portalRequest_.isEmpty()) {
        bus_.asyncCall(QDBusMessage::createMethodCall(
            portalService, portalRequest_, QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Close")));
        portalRequest_.clear();
    }
    if (screenSaverCookie_) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("UnInhibit"));
        call << *screenSaverCookie_;
        bus_.asyncCall(call);
        screenSaverCookie_.reset();
    }
}

} // namespace albrisa
