#pragma once

#include "model/calendar.h"
#include "model/timestamp.h"
#include "model/weekday.h"

#include <optional>
#include <vector>

namespace albrisa {

// Local days, weekdays, minutes of day and day, week and month starts of many instants in one
// calendar, at the cost of a table lookup each instead of a full calendar computation. The
// zone's offset transitions around `from` ... `to` are read once; every answer is the
// calendar's own. Instants outside that span, days next to a transition and zones the table
// cannot read are answered by the calendar itself.
//
// Borrows the calendar: it must outlive the table. Like the calendar, not for concurrent use.
class LocalTimeTable {
public:
    LocalTimeTable(const Calendar& calendar, Timestamp from, Timestamp to);

    // hour * 60 + minute + second / 60; 0 for an instant that is not a number.
    double minuteOfDay(Timestamp instant) const;
    long long localDayNumber(Timestamp instant) const; // as Calendar::localDayNumber
    Weekday weekday(Timestamp instant) const;
    Timestamp startOfDay(Timestamp instant) const;
    Timestamp startOfWeek(Timestamp instant) const;
    Timestamp startOfMonth(Timestamp instant) const;

    // False when every answer comes from the calendar.
    bool isFast() const { return !offsets_.empty(); }

private:
    struct LocalTime {
        long long day;   // local days since 1970-01-01
        int millisInDay; // milliseconds after local midnight
    };

    std::optional<int> offsetMillis(double unixMillis) const;
    std::optional<LocalTime> local(Timestamp instant) const;
    // First instant of a local day, when no offset change comes near it.
    std::optional<Timestamp> midnight(long long day, Timestamp near) const;

    const Calendar& calendar_;
    Weekday firstWeekday_ = 1;
    double firstMillis_ = 0; // unix milliseconds the table covers
    double lastMillis_ = 0;
    std::vector<double> transitions_; // unix milliseconds, ascending
    std::vector<int> offsets_; // milliseconds; [i] holds before transitions_[i], the last after
    // Index into offsets_ of the last lookup: instants mostly come in order.
    mutable std::size_t lastSpan_ = 0;
};

} // namespace albrisa
