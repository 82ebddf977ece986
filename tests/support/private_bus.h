#pragma once

#include "support/temporary_directory.h"

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <filesystem>

namespace albrisa::test {

// A session bus of the test's own: a dbus-daemon child process, gone with the object. With a
// folder of service files it starts those services on demand.
class PrivateBus {
public:
    explicit PrivateBus(const std::filesystem::path& activationDirectory = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return address_; }
    QDBusConnection connection() const;
    // Ends the bus daemon, as when a session's bus goes away; the object stays.
    void stop();

private:
    TemporaryDirectory configuration_;
    QProcess daemon_;
    QString address_;
    QString connectionName_;
};

} // namespace albrisa::test
