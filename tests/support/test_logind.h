#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace albrisa::test {

// logind's sleep inhibitors (org.freedesktop.login1.Manager): hands out delay and block locks,
// tells whether they are still held, and announces sleeps and resumes as logind does.
class TestLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~TestLogind() override;

    bool registerOn(QDBusConnection bus);
    void unregisterFrom(QDBusConnection bus);

    // The locks of the mode ("delay" or "block") handed out whose other end is still open.
    int heldLocks(const QString& mode = QStringLiteral("delay")) const;
    int locksTaken(const QString& mode = QStringLiteral("delay")) const;
    // What the block locks handed out inhibit ("sleep:idle"), in order.
    QStringList blocked() const;
    // PrepareForSleep(true) or (false).
    void announce(bool sleeping);

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

signals:
    void PrepareForSleep(bool start);

private:
    struct Lock {
        int fd = -1; // our end of the pipe handed out
        QString what;
        QString mode;
    };
    std::vector<Lock> locks_;
};

} // namespace albrisa::test
