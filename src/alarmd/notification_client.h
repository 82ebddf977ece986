#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace albrisa::alarmd {

// A desktop notification to show through org.freedesktop.Notifications.
struct Notification {
    QString summary;
    QString body;
    QStringList actions; // key, label, key, label ...
    QVariantMap hints;
};

// The client of the desktop's notification server. Calls never wait: a server that is missing or
// slow does not hold the service up. Signals count only from the server that showed our
// notifications (the sender of the latest Notify reply).
class NotificationClient : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit NotificationClient(QDBusConnection bus, QObject* parent = nullptr);

    // Shows the notification; `shown` receives its id, or nothing when no server showed it.
    void notify(const Notification& notification, std::function<void(std::optional<uint>)> shown);
    void close(uint id);

signals:
    void actionInvoked(uint id, const QString& key);
    void closed(uint id, uint reason);
    // The notification server's bus name has a new owner (or none): the ids of every notification
    // shown so far mean nothing any more, and nothing shown is on the screen.
    void serverChanged();

private slots:
    void onActionInvoked(uint id, const QString& key);
    void onClosed(uint id, uint reason);

private:
    bool isFromServer() const;

    QDBusConnection bus_;
    QDBusServiceWatcher serverWatcher_;
    QString server_; // unique bus name of the server that answered last
    int pendingNotifies_ = 0;
    bool warned_ = false;
};

} // namespace albrisa::alarmd
