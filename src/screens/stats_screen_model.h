#pragma once

#include "model/weekday.h"
#include "stats/stats_grouping.h"
#include "stats/stats_metric.h"
#include "stats/stats_period.h"
#include "stats/wake_sample.h"
#include "stats/wake_trend.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <set>
#include <vector>

namespace albrisa {

class AlarmController;
class Clock;
class KeyValueStore;
class WeekdayPickerModel;

// Keys of the statistics screen's three choices in the app's key-value store.
inline constexpr std::string_view statsMetricKey = "stats.metric";
inline constexpr std::string_view statsGroupingKey = "stats.grouping";
inline constexpr std::string_view statsPeriodKey = "stats.period";

// The statistics screen ("Estadísticas"): its three stored choices, and everything it shows,
// recomputed from the controller's history and clock on each of their changes and on each
// choice. The sections are plain lists of maps the view draws as they come:
//   summary:   { count, countLabel, footer, measures: [measure section], helpTitle, help }
//   measure:   { title, symbol, description, average, averageCaption,
//                percentiles: [{ title, caption, value }] }
//   weekdays:  { header, footer, rows: [{ weekday, name, detail, hasData, values }] }
//   values:    [{ label, value }] (short measure label and formatted value)
//   evolution: { pickerVisible, pickerHeader, noWakes, noWakesText, charts: [chart],
//                dataTitle, dataFooter, dataRows: [{ label, detail, values }] } (rows only
//                while dataExpanded)
//   chart:     { title, symbol, footer, locale, series: [{ name, color, darkColor, symbol,
//                points: [{ x, y }] }], showSymbols, legendVisible, averageVisible, average,
//                averageText, lower, upper, step, marks: [{ value, label }], firstDate,
//                lastDate }
// Chart dates (x) are milliseconds since the Unix epoch; chart values (y) are minutes, unfolded
// for clock measures.
class StatsScreenModel : public QObject {
    Q_OBJECT

public:
    // What the screen shows: no wakes yet, the week's summary, the weekdays' rows, or the
    // evolution's charts.
    enum class Content { Empty, Summary, Weekdays, Evolution };
    Q_ENUM(Content)

    Q_PROPERTY(QString title READ title CONSTANT)

    // The three segmented choices: { title, labels, index }, in the order metric, grouping,
    // period.
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed)

    // "empty", "summary", "weekdays" or "evolution".
    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptySymbol READ emptySymbol CONSTANT)
    Q_PROPERTY(QString emptyDescription READ emptyDescription NOTIFY changed)

    Q_PROPERTY(QVariantMap summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantMap weekdays READ weekdays NOTIFY changed)
    Q_PROPERTY(QVariantMap evolution READ evolution NOTIFY changed)
    // The weekdays drawn in the charts, split by weekday.
    Q_PROPERTY(QObject* weekdayPicker READ weekdayPicker CONSTANT)
    // "Ver datos" is open: only then are the data rows built. Closed each time the screen opens.
    Q_PROPERTY(bool dataExpanded READ dataExpanded WRITE setDataExpanded NOTIFY changed)

public:
    StatsScreenModel(AlarmController& controller, const Clock& clock, KeyValueStore& store,
                     QObject* parent = nullptr);
    ~StatsScreenModel() override;

    QString title() const;
    QVariantList choices() const;
    Content content() const;
    QString emptyTitle() const;
    QString emptySymbol() const { return QStringLiteral("chart.xyaxis.line"); }
    QString emptyDescription() const;
    QVariantMap summary() const { return summary_; }
    QVariantMap weekdays() const { return weekdays_; }
    QVariantMap evolution() const { return evolution_; }
    QObject* weekdayPicker() const;
    bool dataExpanded() const { return dataExpanded_; }
    void setDataExpanded(bool expanded);

    StatsMetric metric() const { return metric_; }
    StatsGrouping grouping() const { return grouping_; }
    StatsPeriod period() const { return period_; }
    const std::set<Weekday>& shownWeekdays() const { return shownWeekdays_; }
    const std::vector<WakeSample>& samples() const { return samples_; }

    // A segment was chosen: `choice` 0 metric, 1 grouping, 2 period; `option` in display order.
    // Stored at once.
    Q_INVOKABLE void choose(int choice, int option);
    // The home screen opens the screen: every weekday is shown again and the choices are read
    // from the store.
    Q_INVOKABLE void open();
    // The summary of one weekday's wakes, for the form pushed from its row:
    // { title, summary }.
    Q_INVOKABLE QVariantMap weekdaySummary(int weekday) const;
    // The selection card of chart `chart` (index in evolution.charts) for the date under the
    // finger, in ms since the Unix epoch: { visible, x, dateLabel, rows: [{ value, color,
    // weekdayName }] }.
    Q_INVOKABLE QVariantMap selection(int chart, double dateMs) const;

signals:
    void changed();

private:
    void readChoices();
    void refresh();
    QVariantMap summaryOf(const std::vector<WakeSample>& samples) const;
    QVariantMap weekdaysOf() const;
    QVariantMap evolutionOf();
    QVariantMap chartOf(const WakeTrend& trend, WakeMeasure measure, bool first) const;

    AlarmController& controller_;
    const Clock& clock_;
    KeyValueStore& store_;
    WeekdayPickerModel* weekdayPicker_;

    StatsMetric metric_ = StatsMetric::average;
    StatsGrouping grouping_ = StatsGrouping::wholeWeek;
    StatsPeriod period_ = StatsPeriod::month;
    std::set<Weekday> shownWeekdays_{1, 2, 3, 4, 5, 6, 7};
    bool dataExpanded_ = false;

    std::vector<WakeSample> samples_; // the period's window
    std::vector<WakeTrend> trends_;   // per measure, of the shown weekdays' samples
    // The shown content's sections, built on each refresh.
    QVariantMap summary_;
    QVariantMap weekdays_;
    QVariantMap evolution_;
};

} // namespace albrisa
