#pragma once

#include "model/calendar.h"
#include "platform/zone_watcher.h"

#include <QObject>
#include <QString>

#include <optional>

namespace albrisa {

// The system's calendar, made once and made again only after the zone file (`localtime`) or
// its folder changes. zoneChanged comes after the old calendar is dropped, so whoever follows
// it reads the new zone.
class CachedSystemCalendar : public QObject {
    Q_OBJECT
public:
    explicit CachedSystemCalendar(const QString& localtime = QStringLiteral("/etc/localtime"),
                                  QObject* parent = nullptr);

    Calendar calendar() const;

signals:
    void zoneChanged();

private:
    ZoneWatcher zones_;
    mutable std::optional<Calendar> calendar_;
};

} // namespace albrisa
