#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

namespace albrisa {

// Tells when the system's time zone may have changed: /etc/localtime is replaced inside /etc,
// so the folder is watched too. Nothing runs until either changes.
class ZoneWatcher : public QObject {
    Q_OBJECT
public:
    explicit ZoneWatcher(const QString& localtime = QStringLiteral("/etc/localtime"),
                         QObject* parent = nullptr);

signals:
    void zoneChanged();

private:
    QFileSystemWatcher watcher_;
};

} // namespace albrisa
