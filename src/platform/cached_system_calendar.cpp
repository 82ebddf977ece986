/*
 * Makes the calendar on the first calendar() call after construction or a zone change, and returns
 * it by value, so a caller's copy outlives the reset.
 */
#include "platform/cached_system_calendar.h"

#include "platform/system_calendar.h"

namespace albrisa {

CachedSystemCalendar::CachedSystemCalendar(const QString& localtime, QObject* parent)
    : QObject(parent), zones_(localtime) {
    connect(&zones_, &ZoneWatcher::zoneChanged, this, [this] {
        calendar_.reset();
        emit zoneChanged();
    });
}

Calendar CachedSystemCalendar::calendar() const {
    if (!calendar_) {
        calendar_ = currentCalendar();
    }
    return *calendar_;
}

} // namespace albrisa
