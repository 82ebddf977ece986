#pragma once

#include <QFileSystemWatcher>
#include <QObject>

namespace albrisa::alarmd {

// Tells when the system's time zone may have changed: /etc/localtime is replaced inside /etc,
// so the folder is watched. Nothing runs until the folder changes.
class ZoneWatcher : public QObject {
    Q_OBJECT
public:
    explicit ZoneWatcher(QObject* parent = nullptr);

signals:
    void zoneChanged();

private:
    QFileSystemWatcher watcher_;
};

} // namespace albrisa::alarmd
