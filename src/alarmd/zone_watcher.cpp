#include "alarmd/zone_watcher.h"

namespace albrisa::alarmd {

ZoneWatcher::ZoneWatcher(QObject* parent) : QObject(parent) {
    watcher_.addPath(QStringLiteral("/etc"));
    watcher_.addPath(QStringLiteral("/etc/localtime"));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ZoneWatcher::zoneChanged);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A replaced file is no longer watched; follow the new one.
        if (!watcher_.files().contains(path)) {
            watcher_.addPath(path);
        }
        emit zoneChanged();
    });
}

} // namespace albrisa::alarmd
