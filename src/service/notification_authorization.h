#pragma once

#include <QObject>
#include <QString>

#include <expected>
#include <string>

namespace albrisa {

class NotificationStore;

// The user's permission for the app's notifications: "notDetermined" (never asked), "denied",
// "authorized", "provisional" or "ephemeral", kept in the store.
class NotificationAuthorization : public QObject {
    Q_OBJECT
public:
    explicit NotificationAuthorization(NotificationStore& store, QObject* parent = nullptr);

    static bool isKnown(const QString& value);

    QString value() const { return value_; }
    // Whether requests may be added and delivered: authorized, provisional or ephemeral.
    bool allowsRequests() const;
    // Stores a known value; changed() follows when it differs from the old one.
    std::expected<void, std::string> set(const QString& value);

signals:
    void changed(const QString& value);

private:
    NotificationStore& store_;
    QString value_;
};

} // namespace albrisa
