#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>

namespace albrisa {

// What the statistics screen draws, as plain values built on each change of its model. Dates
// are milliseconds since the Unix epoch; chart values are minutes, unfolded for clock measures.

// One segmented choice: metric, grouping or period.
struct StatsChoice {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QStringList labels MEMBER labels)
    Q_PROPERTY(int index MEMBER index)

public:
    QString title;
    QStringList labels;
    int index = 0;
    bool operator==(const StatsChoice&) const = default;
};

// A measure's short label and formatted value: "Sonó" "7:02".
struct MeasureValue {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)

public:
    QString label;
    QString value;
    bool operator==(const MeasureValue&) const = default;
};

struct StatsPercentile {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QString value MEMBER value)

public:
    QString title;
    QString caption;
    QString value;
    bool operator==(const StatsPercentile&) const = default;
};

// One measure's section of a summary: its average and three percentiles.
struct StatsMeasure {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString average MEMBER average)
    Q_PROPERTY(QString averageCaption MEMBER averageCaption)
    Q_PROPERTY(QList<albrisa::StatsPercentile> percentiles MEMBER percentiles)

public:
    QString title;
    QString symbol;
    QString description;
    QString average;
    QString averageCaption;
    QList<StatsPercentile> percentiles;
    bool operator==(const StatsMeasure&) const = default;
};

// A set of wakes summed up: their count and one section per measure present.
struct StatsSummary {
    Q_GADGET
    Q_PROPERTY(QString count MEMBER count)
    Q_PROPERTY(QString countLabel MEMBER countLabel)
    Q_PROPERTY(QString footer MEMBER footer)
    Q_PROPERTY(QList<albrisa::StatsMeasure> measures MEMBER measures)
    Q_PROPERTY(QString helpTitle MEMBER helpTitle)
    Q_PROPERTY(QString help MEMBER help)

public:
    QString count;
    QString countLabel;
    QString footer;
    QList<StatsMeasure> measures;
    QString helpTitle;
    QString help;
    bool operator==(const StatsSummary&) const = default;
};

// One weekday's summary, for the form pushed from its row; an empty title for no weekday.
struct WeekdaySummary {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(albrisa::StatsSummary summary MEMBER summary)

public:
    QString title;
    StatsSummary summary;
    bool operator==(const WeekdaySummary&) const = default;
};

struct WeekdayRow {
    Q_GADGET
    Q_PROPERTY(int weekday MEMBER weekday)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(bool hasData MEMBER hasData)
    Q_PROPERTY(QList<albrisa::MeasureValue> values MEMBER values)

public:
    int weekday = 0;
    QString name;
    QString detail;
    bool hasData = false;
    QList<MeasureValue> values; // the averages
    bool operator==(const WeekdayRow&) const = default;
};

// The weekdays' rows, Monday first.
struct StatsWeekdays {
    Q_GADGET
    Q_PROPERTY(QString header MEMBER header)
    Q_PROPERTY(QString footer MEMBER footer)
    Q_PROPERTY(QList<albrisa::WeekdayRow> rows MEMBER rows)

public:
    QString header;
    QString footer;
    QList<WeekdayRow> rows;
    bool operator==(const StatsWeekdays&) const = default;
};

// One line of a chart: a weekday's points, or the whole week's.
struct ChartSeries {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString darkColor MEMBER darkColor)
    Q_PROPERTY(QString symbol MEMBER symbol)
    // A list of QPointF reaches the plot as one value: QML does not turn it into objects.
    Q_PROPERTY(QList<QPointF> points MEMBER points)

public:
    QString name;
    QString color;
    QString darkColor;
    QString symbol;
    QList<QPointF> points;
    bool operator==(const ChartSeries&) const = default;
};

// A labelled mark on a chart's value axis.
struct ChartMark {
    Q_GADGET
    Q_PROPERTY(double value MEMBER value)
    Q_PROPERTY(QString label MEMBER label)

public:
    double value = 0;
    QString label;
    bool operator==(const ChartMark&) const = default;
};

// One measure's trend chart.
struct TrendChartData {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString footer MEMBER footer)
    Q_PROPERTY(QString locale MEMBER locale)
    Q_PROPERTY(QList<albrisa::ChartSeries> series MEMBER series)
    Q_PROPERTY(bool showSymbols MEMBER showSymbols)
    Q_PROPERTY(bool legendVisible MEMBER legendVisible)
    Q_PROPERTY(bool averageVisible MEMBER averageVisible)
    Q_PROPERTY(double average MEMBER average)
    Q_PROPERTY(QString averageText MEMBER averageText)
    Q_PROPERTY(double lower MEMBER lower)
    Q_PROPERTY(double upper MEMBER upper)
    Q_PROPERTY(double step MEMBER step)
    Q_PROPERTY(QList<albrisa::ChartMark> marks MEMBER marks)
    Q_PROPERTY(double firstDate MEMBER firstDate)
    Q_PROPERTY(double lastDate MEMBER lastDate)

public:
    QString title;
    QString symbol;
    QString footer;
    QString locale; // the calendar's locale, for the date labels
    QList<ChartSeries> series;
    bool showSymbols = false;
    bool legendVisible = false;
    bool averageVisible = false;
    double average = 0;
    QString averageText;
    double lower = 0;
    double upper = 1;
    double step = 0;
    QList<ChartMark> marks;
    double firstDate = 0;
    double lastDate = 0;
    bool operator==(const TrendChartData&) const = default;
};

// A row of "Ver datos": a bucket's label and its values.
struct DataRow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(QList<albrisa::MeasureValue> values MEMBER values)

public:
    QString label;
    QString detail;
    QList<MeasureValue> values;
    bool operator==(const DataRow&) const = default;
};

// The evolution's sections: the weekdays picker, the charts and the data rows (only while
// "Ver datos" is open).
struct StatsEvolution {
    Q_GADGET
    Q_PROPERTY(bool pickerVisible MEMBER pickerVisible)
    Q_PROPERTY(QString pickerHeader MEMBER pickerHeader)
    Q_PROPERTY(bool noWakes MEMBER noWakes)
    Q_PROPERTY(QString noWakesText MEMBER noWakesText)
    Q_PROPERTY(QList<albrisa::TrendChartData> charts MEMBER charts)
    Q_PROPERTY(QString dataTitle MEMBER dataTitle)
    Q_PROPERTY(QString dataFooter MEMBER dataFooter)
    Q_PROPERTY(QList<albrisa::DataRow> dataRows MEMBER dataRows)

public:
    bool pickerVisible = false;
    QString pickerHeader;
    bool noWakes = false;
    QString noWakesText;
    QList<TrendChartData> charts;
    QString dataTitle;
    QString dataFooter;
    QList<DataRow> dataRows;
    bool operator==(const StatsEvolution&) const = default;
};

// A value under the finger, with its weekday's colour and name when split by weekday.
struct SelectionRow {
    Q_GADGET
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(QString weekdayName MEMBER weekdayName)

public:
    QString value;
    QString color;
    QString weekdayName;
    bool operator==(const SelectionRow&) const = default;
};

// The card over a chart for the date under the finger; not visible where it has no points.
struct ChartSelection {
    Q_GADGET
    Q_PROPERTY(bool visible MEMBER visible)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(QString dateLabel MEMBER dateLabel)
    Q_PROPERTY(QList<albrisa::SelectionRow> rows MEMBER rows)

public:
    bool visible = false;
    double x = 0;
    QString dateLabel;
    QList<SelectionRow> rows;
    bool operator==(const ChartSelection&) const = default;
};

} // namespace albrisa
