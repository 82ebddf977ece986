#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <optional>

namespace albrisa::test {

// A notification server for tests: records what it is asked to show and close, and presses
// buttons or closes notifications like a user would.
class TestNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    // Registers itself as org.freedesktop.Notifications on the bus.
    bool registerOn(QDBusConnection bus);
    void unregisterFrom(QDBusConnection bus);

    const QVector<Shown>& shown() const { return shown_; }
    const QVector<uint>& closedByClient() const { return closedByClient_; }
    // The latest notification with this summary.
    std::optional<Shown> latest(const QString& summary) const;
    // The latest notification whose hint `key` is `value`, and how many there were.
    std::optional<Shown> latestWithHint(const QString& key, const QString& value) const;
    int countWithHint(const QString& key, const QString& value) const;
    void clear();

    void press(uint id, const QString& actionKey);
    // A press as a server that hands the app a token to come to the front with: ActivationToken,
    // then ActionInvoked.
    void pressWithToken(uint id, const QString& actionKey, const QString& token);
    void dismiss(uint id);
    // NotificationClosed with any reason: 1 expired, 2 dismissed by the user, 3 closed by a call,
    // 4 undefined.
    void close(uint id, uint reason);
    // Answers every Notify from now on only `milliseconds` later, as a server that hangs; the
    // notification is recorded at once.
    void answerLate(int milliseconds) { answerDelay_ = milliseconds; }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void ActivationToken(uint id, const QString& activationToken);
    void NotificationClosed(uint id, uint reason);

private:
    QVector<Shown> shown_;
    QVector<uint> closedByClient_;
    uint lastId_ = 0;
    int answerDelay_ = 0; // milliseconds
};

// The app's org.freedesktop.Application object, recording the actions it is asked to run.
class FakeApp : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    struct Action {
        QString name;
        QVariantList parameters;
        QVariantMap platformData;
    };

    bool registerOn(QDBusConnection bus);
    const QVector<Action>& actions() const { return actions_; }
    void clear() { actions_.clear(); }

public slots:
    void Activate(const QVariantMap& platformData);
    void ActivateAction(const QString& name, const QVariantList& parameters,
                        const QVariantMap& platformData);

private:
    QVector<Action> actions_;
};

} // namespace albrisa::test
