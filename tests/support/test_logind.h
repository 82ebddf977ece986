#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <vector>

namespace albrisa::test {

// logind's sleep inhibitors (org.freedesktop.login1.Manager): hands out delay locks, tells
// whether they are still held, and announces sleeps and resumes as logind does.
class TestLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~TestLogind() override;

    bool registerOn(QDBusConnection bus);
    void unregisterFrom(QDBusConnection bus);

    // The delay locks handed out whose other end is still open.
    int heldLocks() const;
    int locksTaken() const { return int(locks_.size()); }
    // PrepareForSleep(true) or (false).
    void announce(bool sleeping);

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

signals:
    void PrepareForSleep(bool start);

private:
    std::vector<int> locks_; // our ends of the pipes handed out
};

} // namespace albrisa::test
