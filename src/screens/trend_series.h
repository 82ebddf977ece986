#pragma once

#include "model/calendar.h"
#include "model/weekday.h"
#include "stats/wake_point.h"
#include "stats/wake_trend.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace albrisa {

// How one line of a trend chart looks: the whole week, or one weekday.
struct SeriesStyle {
    QString name;       // "Toda la semana", "Lunes"
    QString lightColor; // "#RRGGBB"
    QString darkColor;  // "#RRGGBB"
    QString symbol;     // "circle", "square", "triangle", "diamond", "pentagon", "cross", "plus"
};

namespace TrendSeries {

// The whole week's style when the weekday is absent; a number outside 1 to 7 looks like Monday.
SeriesStyle style(std::optional<Weekday> weekday);

// The lines of a trend: the whole week alone when any point has no weekday, else the weekdays
// present, Monday first.
std::vector<std::optional<Weekday>> seriesOf(std::span<const WakePoint> points);

// "lun, 3 mar" by day, "Semana del 3 mar" by week, "marzo de 2025" by month.
QString dateLabel(Timestamp date, WakeTrend::Resolution resolution, const Calendar& calendar);

// A data row's label: the date label, with the weekday first for weekly and monthly buckets of
// one weekday ("Martes · semana del 3 mar").
QString rowLabel(const WakePoint& point, WakeTrend::Resolution resolution,
                 const Calendar& calendar);

// The point nearest to `date` (the earlier one in the list on a tie) and every other point of
// the same date; none without a date.
std::vector<WakePoint> selectedPoints(std::span<const WakePoint> points,
                                      std::optional<Timestamp> date);

} // namespace TrendSeries

} // namespace albrisa
