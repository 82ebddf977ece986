#pragma once

#include "model/weekday.h"
#include "screens/stats_sections.h"
#include "screens/weekday_picker_model.h"
#include "stats/stats_grouping.h"
#include "stats/stats_metric.h"
#include "stats/stats_period.h"
#include "stats/wake_sample.h"
#include "stats/wake_trend.h"

#include <QList>
#include <QObject>
#include <QString>

#include <set>
#include <vector>

namespace albrisa {

class AlarmController;
class Clock;
class KeyValueStore;

// Keys of the statistics screen's three choices in the app's key-value store.
inline constexpr std::string_view statsMetricKey = "stats.metric";
inline constexpr std::string_view statsGroupingKey = "stats.grouping";
inline constexpr std::string_view statsPeriodKey = "stats.period";

// The statistics screen ("Estadísticas"): its three stored choices, and everything it shows,
// recomputed from the controller's history and clock on each of their changes and on each
// choice. The sections are values (stats_sections.h) the view draws as they come; only the
// shown content's section is filled.
class StatsScreenModel : public QObject {
    Q_OBJECT

public:
    // What the screen shows: no wakes yet, the week's summary, the weekdays' rows, or the
    // evolution's charts.
    enum class Content { Empty, Summary, Weekdays, Evolution };
    Q_ENUM(Content)

    // The three segmented choices, in the order metric, grouping, period.
    Q_PROPERTY(QList<albrisa::StatsChoice> choices READ choices NOTIFY changed)

    Q_PROPERTY(Content content READ content NOTIFY changed)
    Q_PROPERTY(QString emptyDescription READ emptyDescription NOTIFY changed)

    Q_PROPERTY(albrisa::StatsSummary summary READ summary NOTIFY changed)
    Q_PROPERTY(albrisa::StatsWeekdays weekdays READ weekdays NOTIFY changed)
    Q_PROPERTY(albrisa::StatsEvolution evolution READ evolution NOTIFY changed)
    // The weekdays drawn in the charts, split by weekday.
    Q_PROPERTY(albrisa::WeekdayPickerModel* weekdayPicker READ weekdayPicker CONSTANT)
    // "Ver datos" is open: only then are the data rows built. Closed each time the screen opens.
    Q_PROPERTY(bool dataExpanded READ dataExpanded WRITE setDataExpanded NOTIFY changed)

public:
    StatsScreenModel(AlarmController& controller, const Clock& clock, KeyValueStore& store,
                     QObject* parent = nullptr);
    ~StatsScreenModel() override;

    QList<StatsChoice> choices() const;
    Content content() const;
    QString emptyDescription() const;
    StatsSummary summary() const { return summary_; }
    StatsWeekdays weekdays() const { return weekdays_; }
    StatsEvolution evolution() const { return evolution_; }
    WeekdayPickerModel* weekdayPicker() const;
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
    // The summary of one weekday's wakes, for the form pushed from its row.
    Q_INVOKABLE albrisa::WeekdaySummary weekdaySummary(int weekday) const;
    // The selection card of chart `chart` (index in evolution.charts) for the date under the
    // finger, in ms since the Unix epoch.
    Q_INVOKABLE albrisa::ChartSelection selection(int chart, double dateMs) const;

signals:
    void changed();

private:
    void readChoices();
    void refresh();
    StatsSummary summaryOf(const std::vector<WakeSample>& samples) const;
    StatsWeekdays weekdaysOf() const;
    StatsEvolution evolutionOf();
    TrendChartData chartOf(const WakeTrend& trend, WakeMeasure measure, bool first) const;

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
    StatsSummary summary_;
    StatsWeekdays weekdays_;
    StatsEvolution evolution_;
};

} // namespace albrisa
