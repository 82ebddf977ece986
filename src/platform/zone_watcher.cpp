#include "platform/zone_watcher.h"

#include <QFileInfo>

namespace albrisa {

ZoneWatcher::ZoneWatcher(const QString& localtime, QObject* parent) : QObject(parent) {
    watcher_.addPath(QFileInfo(localtime).absolutePath());
    watcher_.addPath(localtime);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ZoneWatcher::zoneChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A replaced file is no longer watched; follow the new one.
        if (!watcher_.files().contains(path)) {
            watcher_.addPath(path);
        }
        emit zoneChanged();
    });
}

} // namespace albrisa
