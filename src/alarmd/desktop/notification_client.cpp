#include "alarmd/desktop/notification_client.h"

#include "bus/bus_daemon.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QtDebug>

#include <limits>
#include <vector>

namespace albrisa::alarmd {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString applicationName = QStringLiteral("Albrisa");
// A server may hang for a long while before it answers (a frozen desktop): the answer still
// names the notification whose buttons must reach us, so a Notify never times out.
constexpr int noTimeout = std::numeric_limits<int>::max();
// Tokens are short (a startup id, an xdg-activation token); a longer one is not kept.
constexpr qsizetype maximumTokenLength = 1024;

} // namespace

NotificationClient::NotificationClient(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), serverOwner_(bus_, service) {
    connect(&serverOwner_, &NameOwner::changed, this,
            [this](const QString& oldOwner, const QString&) {
                // A server that our own Notify is starting will answer it.
                if (oldOwner.isEmpty() && pendingNotifies_ > 0) {
                    return;
                }
                server_.clear();
                const bool hadOnScreen = !onScreen_.empty();
                onScreen_.clear();
                tokens_.clear();
                emit serverChanged();
                if (hadOnScreen) {
                    emit onScreenChanged();
                }
            });
    // Matched by path and interface rather than by the well-known name, so that no signal is
    // missed while the name's owner is still being looked up; isFromServer() filters.
    bus_.connect(QString(), path, interface, QStringLiteral("ActivationToken"), this,
                 SLOT(onActivationToken(uint, QString)));
    bus_.connect(QString(), path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(QString(), path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

void NotificationClient::notify(const Notification& notification,
                                std::function<void(std::optional<uint>)> shown) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    call << applicationName << uint(0) << QStringLiteral("alarm-symbolic") << notification.summary
         << notification.body << notification.actions << notification.hints << int(0);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, noTimeout), this);
    ++pendingNotifies_;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, shown = std::move(shown)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                --pendingNotifies_;
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    if (!warned_) {
                        warned_ = true;
                        qWarning("albrisa-alarmd: no notification server answered (%s); alarms "
                                 "ring without a notification",
                                 qPrintable(reply.error().name()));
                    }
                    shown(std::nullopt);
                    return;
                }
                // The owner of the name now is the server that answered: one that left before
                // its answer came has cleared what it showed already.
                const QString server = serverOwner_.current();
                if (server != server_) {
                    onScreen_.clear();
                    tokens_.clear();
                }
                server_ = server;
                onScreen_.insert(reply.value());
                emit onScreenChanged();
                shown(reply.value());
            });
}

void NotificationClient::close(uint id) {
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    bus_.send(call);
    forgetOnScreen(id);
}

void NotificationClient::forgetOnScreen(uint id) {
    tokens_.erase(id);
    if (onScreen_.erase(id) > 0) {
        emit onScreenChanged();
    }
}

QString NotificationClient::onScreenRecord() const {
    if (onScreen_.empty()) {
        return {};
    }
    QStringList words{server_};
    for (const uint id : onScreen_) {
        words.append(QString::number(id));
    }
    return words.join(u' ');
}

void NotificationClient::closeLeftovers(const QString& record) {
    QStringList words = record.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2) {
        return;
    }
    const QString server = words.takeFirst();
    std::vector<uint> ids;
    for (const QString& word : words) {
        bool number = false;
        if (const uint id = word.toUInt(&number); number) {
            ids.push_back(id);
        }
    }
    // Ids are the server's own: only the server that gave them may be asked to close them.
    QDBusMessage ask = busDaemonCall(QStringLiteral("GetNameOwner"));
    ask << service;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, server, ids = std::move(ids)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QString> owner = *finished;
                if (owner.isError() || owner.value() != server) {
                    return;
                }
                for (const uint id : ids) {
                    if (!onScreen_.contains(id)) {
                        close(id);
                    }
                }
                qInfo("albrisa-alarmd: closed %zu notifications an earlier run left on the screen",
                      ids.size());
            });
}

bool NotificationClient::isFromServer() const {
    return calledFromDBus() && !server_.isEmpty() && message().service() == server_;
}

void NotificationClient::onActivationToken(uint id, const QString& token) {
    if (isFromServer() && onScreen_.contains(id) && token.size() <= maximumTokenLength) {
        tokens_[id] = token;
    }
}

void NotificationClient::onActionInvoked(uint id, const QString& key) {
    if (!isFromServer()) {
        return;
    }
    QString token;
    if (const auto held = tokens_.find(id); held != tokens_.end()) {
        token = held->second;
        tokens_.erase(held);
    }
    emit actionInvoked(id, key, token);
}

void NotificationClient::onClosed(uint id, uint reason) {
    if (isFromServer()) {
        forgetOnScreen(id);
        emit closed(id, reason);
    }
}

} // namespace albrisa::alarmd
