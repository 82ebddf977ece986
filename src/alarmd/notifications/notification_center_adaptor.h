#pragma once

#include "bus/caller_check.h"
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>

#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace albrisa {
class SoundLibrary;
}

namespace albrisa::alarmd {

class AuthorizationState;
class NotificationPresenter;
class NotificationScheduler;
class PermissionPrompt;

// app.albrisa.NotificationCenter1 on the service's object, beside (or instead of) the alarm
// manager. An adaptor of its own rather than one generated for a class: both interfaces have an
// Authorization property and an AuthorizationChanged signal with different meanings, and a
// generated adaptor reads them from the one object it serves. Checks the caller and every
// argument; a refused call changes nothing; a change is stored before the reply. Every call is
// answered by hand once the bus has told the caller's user (CallerGate).
class NotificationCenterAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.albrisa.NotificationCenter1")
    Q_PROPERTY(QString Authorization READ authorization)
    Q_PROPERTY(uint PlatformVersion READ platformVersion)
public:
    struct Parts {
        NotificationScheduler& scheduler;
        AuthorizationState& authorization;
        PermissionPrompt& prompt;
        NotificationPresenter& presenter;
        const SoundLibrary& sounds;
    };

    // `object` is the registered object at the service's path; it owns the centre.
    NotificationCenterAdaptor(QObject* object, QDBusConnection bus, Parts parts,
                              uint platformVersion);

    QString authorization() const;
    uint platformVersion() const { return platformVersion_; }

public slots:
    bool RequestAuthorization(const QStringList& options, const QDBusMessage& message);
    void OpenSettings(const QDBusMessage& message);
    void SetCategories(const QList<QVariantMap>& categories, const QDBusMessage& message);
    void AddRequest(const QString& id, const QVariantMap& content, const QVariantMap& trigger,
                    const QDBusMessage& message);
    void RemovePendingRequests(const QStringList& ids, const QDBusMessage& message);
    QList<QVariantMap> PendingRequests(const QDBusMessage& message);
    QList<QVariantMap> DeliveredNotifications(const QDBusMessage& message);
    void RemoveDeliveredNotifications(const QStringList& ids, const QDBusMessage& message);

signals:
    void WillPresent(const QString& id, double deliveredAt);
    void AuthorizationChanged(const QString& authorization);

private:
    // Shows the permission question; the answer becomes the permission and `answered` runs.
    void ask(std::function<void()> answered);

    QDBusConnection bus_;
    Parts parts_;
    uint platformVersion_;
    CallerGate callers_;
};

} // namespace albrisa::alarmd
