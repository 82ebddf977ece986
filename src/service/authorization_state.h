#pragma once

#include <QObject>
#include <QString>

#include <expected>
#include <string>

namespace albrisa {

class AlarmDatabase;

// The user's permission for the app's alarms: "notDetermined" (never asked), "denied" or
// "authorized", kept in the database.
class AuthorizationState : public QObject {
    Q_OBJECT
public:
    explicit AuthorizationState(AlarmDatabase& database, QObject* parent = nullptr);

    static bool isKnown(const QString& value);

    QString value() const { return value_; }
    bool isAuthorized() const;
    // Stores a known value; changed() follows when it differs from the old one.
    std::expected<void, std::string> set(const QString& value);

signals:
    void changed(const QString& value);

private:
    AlarmDatabase& database_;
    QString value_;
};

} // namespace albrisa
