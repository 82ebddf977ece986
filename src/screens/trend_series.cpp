/*
 * Works out how a trend chart's lines and rows look and read: which series the points form, each
 * series' name, colors and symbol, the labels for dates and rows, and the points a selected date
 * picks out. The functions keep no state and work from their arguments and the constant style
 * tables. An absent weekday stands for the whole week throughout, so what seriesOf() returns can
 * go straight to style().
 */
#include "screens/trend_series.h"

#include "screens/screen_texts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace albrisa::TrendSeries {

namespace {

struct StyleEntry {
    const char* light;
    const char* dark;
    const char* symbol;
};

// Monday to Sunday.
constexpr std::array<StyleEntry, 7> weekdayStyles{{
    {"#2A78D6", "#3987E5", "circle"},
    {"#EB6834", "#D95926", "square"},
    {"#1BAF7A", "#199E70", "triangle"},
    {"#EDA100", "#C98500", "diamond"},
    {"#E87BA4", "#D55181", "pentagon"},
    {"#008300", "#008300", "cross"},
    {"#4A3AA7", "#9085E9", "plus"},
}};
constexpr StyleEntry wholeWeekStyle{"#EB6834", "#D95926", "circle"};

// Monday = 0 … Sunday = 6.
int displayIndex(Weekday weekday) {
    // Sunday is 1, so (1 + 5) % 7 = 6; Monday 2 gives 0 and Saturday 7 gives 5. Adding 5 instead
    // of subtracting 2 keeps Sunday from going negative.
    return (weekday + 5) % 7;
}

// The empty check comes first because first(1) and sliced(1) need at least one character.
QString lowerFirst(const QString& text) {
    return text.isEmpty() ? text : text.first(1).toLower() + text.sliced(1);
}

} // namespace

SeriesStyle style(std::optional<Weekday> weekday) {
    if (!weekday) {
        return {texts::stats::wholeWeekSeries, QString::fromLatin1(wholeWeekStyle.light),
                QString::fromLatin1(wholeWeekStyle.dark),
                QString::fromLatin1(wholeWeekStyle.symbol)};
    }
    // An invalid number borrows Monday's colors and symbol but gets an empty name.
    const StyleEntry& entry =
        isValidWeekday(*weekday) ? weekdayStyles[displayIndex(*weekday)] : weekdayStyles[0];
    const QString name =
        isValidWeekday(*weekday) ? texts::pickers::weekdayTitle(*weekday) : QString();
    return {name, QString::fromLatin1(entry.light), QString::fromLatin1(entry.dark),
            QString::fromLatin1(entry.symbol)};
}

std::vector<std::optional<Weekday>> seriesOf(std::span<const WakePoint> points) {
    std::vector<std::optional<Weekday>> series;
    // One point without a weekday is enough to merge the chart into a single line, even if others
    // have one.
    if (std::ranges::any_of(points, [](const WakePoint& point) { return !point.weekday; })) {
        series.emplace_back(std::nullopt);
        return series;
    }
    // Walking the weekdays in display order, not the points, gives each day one entry however the
    // points are sorted. A weekday outside 1 to 7 adds no line.
    for (Weekday weekday : {2, 3, 4, 5, 6, 7, 1}) {
        if (std::ranges::any_of(points,
                                [&](const WakePoint& point) { return point.weekday == weekday; })) {
            series.emplace_back(weekday);
        }
    }
    return series;
}

QString dateLabel(Timestamp date, WakeTrend::Resolution resolution, const Calendar& calendar) {
    switch (resolution) {
    case WakeTrend::Resolution::day:
        return QString::fromStdString(calendar.format(date, "EEEdMMM"));
    case WakeTrend::Resolution::week:
        return texts::stats::weekOfPrefix + QString::fromStdString(calendar.format(date, "dMMM"));
    case WakeTrend::Resolution::month:
        return QString::fromStdString(calendar.format(date, "MMMMy"));
    }
    return {};
}

QString rowLabel(const WakePoint& point, WakeTrend::Resolution resolution,
                 const Calendar& calendar) {
    const QString label = dateLabel(point.date, resolution, calendar);
    // The daily date label already begins with the weekday, so adding it would say it twice.
    if (!point.weekday || resolution == WakeTrend::Resolution::day ||
        !isValidWeekday(*point.weekday)) {
        return label;
    }
    return texts::pickers::weekdayTitle(*point.weekday) + QStringLiteral(" · ") + lowerFirst(label);
}

std::vector<WakePoint> selectedPoints(std::span<const WakePoint> points,
                                      std::optional<Timestamp> date) {
    std::vector<WakePoint> selected;
    if (!date || points.empty()) {
        return selected;
    }
    // min_element keeps the first of equal distances: with points at 10 and 20 and a date of 15,
    // the one listed first wins.
    const auto nearest =
        std::ranges::min_element(points, [&](const WakePoint& a, const WakePoint& b) {
            return std::fabs(a.date - *date) < std::fabs(b.date - *date);
        });
    for (const WakePoint& point : points) {
        // Exact comparison works here because the nearest date comes from this same list. It
        // gathers the points of several weekdays that share one date.
        if (point.date == nearest->date) {
            selected.push_back(point);
        }
    }
    return selected;
}

} // namespace albrisa::TrendSeries
