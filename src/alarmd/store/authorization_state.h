#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <string>

namespace albrisa::alarmd {

class SqliteDatabase;

// The values one half of the service's permission may take, and where it is kept.
struct AuthorizationValues {
    std::string key;     // its setting's key
    QStringList known;   // what may be stored; the first one holds until something is
    QStringList granted; // the values that let the app's requests through
};

// The alarm framework's: "notDetermined" (never asked), "denied" or "authorized".
AuthorizationValues alarmAuthorizationValues();
// The notification centre's: also "provisional" and "ephemeral", which grant as "authorized"
// does.
AuthorizationValues notificationAuthorizationValues();

// The user's permission for one half of the service, kept in that half's database.
class AuthorizationState : public QObject {
    Q_OBJECT
public:
    AuthorizationState(SqliteDatabase& database, AuthorizationValues values,
                       QObject* parent = nullptr);

    bool isKnown(const QString& value) const { return values_.known.contains(value); }

    QString value() const { return value_; }
    // Whether requests may be added (and delivered).
    bool isGranted() const { return values_.granted.contains(value_); }
    // Stores a known value; changed() follows when it differs from the old one.
    std::expected<void, std::string> set(const QString& value);

signals:
    void changed(const QString& value);

private:
    SqliteDatabase& database_;
    const AuthorizationValues values_;
    QString value_;
};

} // namespace albrisa::alarmd
