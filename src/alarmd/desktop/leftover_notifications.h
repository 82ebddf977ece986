#pragma once

#include <QObject>

namespace albrisa::alarmd {

class NotificationClient;
class SqliteDatabase;

// Keeps the record of the notifications this run has on the screen in the service's settings, so
// that the next run closes them: after a crash their buttons would reach no one. A record the disk
// refuses is said once in the log, until one is kept again.
class LeftoverNotifications : public QObject {
    Q_OBJECT
public:
    LeftoverNotifications(NotificationClient& notifications, SqliteDatabase& settings,
                          QObject* parent = nullptr);

    // Closes what the last run left on the screen, then keeps this run's record.
    void start();

private:
    void keep();

    NotificationClient& notifications_;
    SqliteDatabase& settings_;
    bool warned_ = false;
};

} // namespace albrisa::alarmd
