#pragma once

#include "bus/name_owner.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace albrisa::alarmd {

// A desktop notification to show through org.freedesktop.Notifications.
struct Notification {
    QString summary;
    QString body;
    QStringList actions; // key, label, key, label ...
    QVariantMap hints;
};

// The client of the desktop's notification server. Calls never wait: a server that is missing or
// slow does not hold the service up, and a Notify answered however late still gives its id.
// Signals count only from the server that showed our notifications (the owner of the server's name
// when the latest Notify was answered). A server that lets the app come to the front sends
// ActivationToken before ActionInvoked; the token goes with the action.
//
// It keeps the record of what it has on the screen, so that the next process can close what this
// one leaves behind (after a crash) instead of leaving buttons that reach no one.
class NotificationClient : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit NotificationClient(QDBusConnection bus, QObject* parent = nullptr);

    // Shows the notification; `shown` receives its id, or nothing when no server showed it.
    void notify(const Notification& notification, std::function<void(std::optional<uint>)> shown);
    void close(uint id);

    // The notifications on the screen, as text to keep: the server's unique bus name, then the
    // ids; empty when there are none.
    QString onScreenRecord() const;
    // Closes the notifications of an earlier process's record, if the server that showed them
    // still runs.
    void closeLeftovers(const QString& record);

signals:
    // `activationToken` is the one the server sent for this press; empty when it sent none.
    void actionInvoked(uint id, const QString& key, const QString& activationToken);
    void closed(uint id, uint reason);
    // The notification server's bus name has a new owner (or none): the ids of every notification
    // shown so far mean nothing any more, and nothing shown is on the screen.
    void serverChanged();
    // onScreenRecord() changed.
    void onScreenChanged();

private slots:
    void onActivationToken(uint id, const QString& token);
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    bool isFromServer() const;
    void forgetOnScreen(uint id);

    QDBusConnection bus_;
    NameOwner serverOwner_;
    QString server_;                 // unique bus name of the server that answered last
    std::set<uint> onScreen_;        // shown by server_ and not closed since
    std::map<uint, QString> tokens_; // of notifications on screen, until their action comes
    int pendingNotifies_ = 0;
    bool warned_ = false;
};

} // namespace albrisa::alarmd
