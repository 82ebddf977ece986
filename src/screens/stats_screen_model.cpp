/*
 * Turns the alarm history into the values the statistics screen draws. Changes from the
 * controller, the weekday picker or the user's choices end in refresh(), which takes a new sample
 * window, asks content() which section applies, builds that one and emits changed(). Metric,
 * grouping and period persist in the key-value store, while the shown weekdays and the expanded
 * data rows live in memory and are reset by open(). In the evolution view, trends_ is kept
 * alongside the drawn charts so that selection() can later look up the points under a finger.
 */
#include "screens/stats_screen_model.h"

#include "screens/trend_series.h"
#include "screens/weekday_picker_model.h"

#include "controller/alarm_controller.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "screens/screen_texts.h"
#include "stats/chart_scale.h"
#include "stats/clock_text.h"
#include "stats/duration_text.h"
#include "stats/wake_statistics.h"

#include <QDebug>
#include <QList>
#include <QPointF>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <map>

namespace albrisa {

namespace {

namespace text = texts::stats;

// Trend charts draw point symbols up to this many points.
constexpr std::size_t maxPointsWithSymbols = 60;

// Weekday numbers start with Sunday as 1, so Monday-first order begins at 2 and ends with 1.
constexpr std::array<Weekday, 7> mondayFirst{2, 3, 4, 5, 6, 7, 1};

// The result subscripts both the text tables and trends_, so the enum's values must stay in step
// with the order of allWakeMeasures, in which trends_ is filled.
int index(WakeMeasure measure) {
    return static_cast<int>(measure);
}

QString symbolOf(WakeMeasure measure) {
    switch (measure) {
    case WakeMeasure::alarmTime:
        return QStringLiteral("alarm");
    case WakeMeasure::offTime:
        return QStringLiteral("checkmark.circle");
    case WakeMeasure::timeToOff:
        return QStringLiteral("timer");
    }
    return {};
}

// Clock measures become a time of day that depends on the calendar; the others become a duration.
// NaN gives an empty string rather than a bogus time.
QString formatted(double value, WakeMeasure measure, const Calendar& calendar) {
    if (std::isnan(value)) {
        return {};
    }
    return QString::fromStdString(isClockMeasure(measure) ? clockText(value, calendar)
                                                          : durationText(value));
}

// The charts count in milliseconds while Timestamp counts in seconds: 1.5 s becomes 1500.
// selection() divides by 1000 to go back.
double msSinceEpoch(Timestamp instant) {
    return instant.toUnix() * 1000;
}

QString countFooter(StatsPeriod period) {
    return text::countFooter(text::periodPhrases[static_cast<int>(period)]);
}

// The short labels and formatted values of the measures present, in measure order.
QList<MeasureValue> measureValues(const std::map<WakeMeasure, double>& values,
                                  const Calendar& calendar) {
    QList<MeasureValue> lines;
    for (WakeMeasure measure : allWakeMeasures) {
        // Walking allWakeMeasures instead of the map fixes the display order, and a measure
        // without a value gets no line at all rather than a blank one.
        if (const auto found = values.find(measure); found != values.end()) {
            lines.append({.label = text::measureShortLabels[index(measure)],
                          .value = formatted(found->second, measure, calendar)});
        }
    }
    return lines;
}

// The fallback covers three cases: the read failed, nothing is stored under the key, or the stored
// text is not one that fromRaw recognises.
template <typename Choice>
Choice readChoice(KeyValueStore& store, std::string_view key, Choice fallback,
                  std::optional<Choice> (*fromRaw)(std::string_view)) {
    const auto stored = store.read(key);
    // The read result has two layers, and both must hold a value before the double dereference
    // below.
    if (!stored || !*stored) {
        return fallback;
    }
    return fromRaw(**stored).value_or(fallback);
}

} // namespace

StatsScreenModel::StatsScreenModel(AlarmController& controller, const Clock& clock,
                                   KeyValueStore& store, QObject* parent)
    : QObject(parent), controller_(controller), clock_(clock), store_(store),
      weekdayPicker_(new WeekdayPickerModel(this)) {
    weekdayPicker_->setSelection(shownWeekdays_);
    // The picker only reports the days; this model owns the set and hands it back so both agree
    // before the charts are rebuilt. The days are not written to the store. An empty pick is
    // accepted and leads to the evolution's "no wakes" text.
    connect(weekdayPicker_, &WeekdayPickerModel::picked, this, [this](const QList<int>& days) {
        shownWeekdays_ = std::set<Weekday>(days.begin(), days.end());
        weekdayPicker_->setSelection(shownWeekdays_);
        refresh();
    });
    for (const auto signal : {&AlarmController::stateChanged, &AlarmController::nowChanged}) {
        connect(&controller_, signal, this, &StatsScreenModel::refresh);
    }
    // The choices have to be read before the first refresh, because the period decides which
    // samples are taken.
    readChoices();
    refresh();
}

StatsScreenModel::~StatsScreenModel() = default;

// The order of the three entries is the one choose() switches on, and each index is the enum's
// numeric value, so enum values, labels and the allStats lists must be in the same order.
QList<StatsChoice> StatsScreenModel::choices() const {
    const auto labels = [](const auto& texts) {
        QStringList list;
        for (const QString& label : texts) {
            list.append(label);
        }
        return list;
    };
    return {
        {.title = text::metricTitle,
         .labels = labels(text::metricLabels),
         .index = static_cast<int>(metric_)},
        {.title = text::groupingTitle,
         .labels = labels(text::groupingLabels),
         .index = static_cast<int>(grouping_)},
        {.title = text::periodTitle,
         .labels = labels(text::periodLabels),
         .index = static_cast<int>(period_)},
    };
}

// Derived on each call from the samples and choices, never stored. Having no samples wins over any
// choice. Under evolution the grouping does not pick another section; it decides whether the
// trends are split by weekday.
StatsScreenModel::Content StatsScreenModel::content() const {
    if (samples_.empty()) {
        return Content::Empty;
    }
    if (metric_ == StatsMetric::evolution) {
        return Content::Evolution;
    }
    return grouping_ == StatsGrouping::wholeWeek ? Content::Summary : Content::Weekdays;
}

QString StatsScreenModel::emptyDescription() const {
    return text::emptyDescriptions[static_cast<int>(period_)];
}

WeekdayPickerModel* StatsScreenModel::weekdayPicker() const {
    return weekdayPicker_;
}

// The choice takes effect in memory first, then is stored. If the write fails, only a warning is
// logged and the screen still follows the choice, until open() reads the store again. An unknown
// choice or an option out of range returns before anything changes.
void StatsScreenModel::choose(int choice, int option) {
    const auto write = [this](std::string_view key, std::string_view raw) {
        if (const auto written = store_.write(key, raw); !written) {
            // A string_view need not end in a null character, so the length is passed along with
            // the pointer.
            qWarning("albrisa: could not store the statistics choice %.*s",
                     static_cast<int>(key.size()), key.data());
        }
    };
    switch (choice) {
    case 0:
        if (option < 0 || option >= int(allStatsMetrics.size())) {
            return;
        }
        metric_ = allStatsMetrics[option];
        write(statsMetricKey, rawText(metric_));
        break;
    case 1:
        if (option < 0 || option >= int(allStatsGroupings.size())) {
            return;
        }
        grouping_ = allStatsGroupings[option];
        write(statsGroupingKey, rawText(grouping_));
        break;
    case 2:
        if (option < 0 || option >= int(allStatsPeriods.size())) {
            return;
        }
        period_ = allStatsPeriods[option];
        write(statsPeriodKey, rawText(period_));
        break;
    default:
        return;
    }
    refresh();
}

void StatsScreenModel::setDataExpanded(bool expanded) {
    // Setting the same value again must not rebuild the sections or emit changed().
    if (expanded != dataExpanded_) {
        dataExpanded_ = expanded;
        refresh();
    }
}

void StatsScreenModel::open() {
    // All state is reset before the single refresh() at the end, so views never see the new
    // choices combined with the old weekdays.
    shownWeekdays_ = {1, 2, 3, 4, 5, 6, 7};
    dataExpanded_ = false;
    weekdayPicker_->setSelection(shownWeekdays_);
    readChoices();
    refresh();
}

void StatsScreenModel::readChoices() {
    metric_ =
        readChoice<StatsMetric>(store_, statsMetricKey, StatsMetric::average, &statsMetricFromRaw);
    grouping_ = readChoice<StatsGrouping>(store_, statsGroupingKey, StatsGrouping::wholeWeek,
                                          &statsGroupingFromRaw);
    period_ =
        readChoice<StatsPeriod>(store_, statsPeriodKey, StatsPeriod::month, &statsPeriodFromRaw);
}

// Rebuilds everything from scratch. changed() is emitted once at the end, even if the values came
// out the same.
void StatsScreenModel::refresh() {
    const Calendar calendar = clock_.calendar();
    // This must come before the switch, since content() looks at samples_ to decide whether there
    // is anything to show.
    samples_ =
        WakeStatistics::samples(controller_.state().history, period_, controller_.now(), calendar);
    summary_ = {};
    weekdays_ = {};
    evolution_ = {};
    // evolutionOf() appends to this list, so it has to start empty. Clearing it also makes
    // selection() answer "not visible" while another section is shown.
    trends_.clear();
    switch (content()) {
    case Content::Summary:
        summary_ = summaryOf(samples_);
        break;
    case Content::Weekdays:
        weekdays_ = weekdaysOf();
        break;
    case Content::Evolution:
        evolution_ = evolutionOf();
        break;
    case Content::Empty:
        break;
    }
    emit changed();
}

// Serves both the whole window and a single weekday. A measure for which no summary can be made is
// left out, while the count is that of all samples passed in.
StatsSummary StatsScreenModel::summaryOf(const std::vector<WakeSample>& samples) const {
    const Calendar calendar = clock_.calendar();
    QList<StatsMeasure> measures;
    for (WakeMeasure measure : allWakeMeasures) {
        const auto summary = WakeStatistics::summary(samples, measure);
        if (!summary) {
            continue;
        }
        const int m = index(measure);
        // The order must match percentileTitles and percentileShares, which are indexed by the
        // same p.
        const double values[3] = {summary->p10, summary->p50, summary->p90};
        QList<StatsPercentile> percentiles;
        for (int p = 0; p < 3; ++p) {
            percentiles.append({.title = text::percentileTitles[p],
                                .caption = text::percentileShares[p] + QLatin1Char(' ') +
                                           text::measurePhrases[m] + QLatin1Char('.'),
                                .value = formatted(values[p], measure, calendar)});
        }
        measures.append({.title = text::measureTitles[m],
                         .symbol = symbolOf(measure),
                         .description = text::measureDescriptions[m],
                         .average = formatted(summary->average, measure, calendar),
                         .averageCaption = text::onAverage,
                         .percentiles = percentiles});
    }
    return {.count = QString::number(samples.size()),
            .countLabel = text::wakes,
            .footer = countFooter(period_),
            .measures = measures,
            .helpTitle = text::percentileHelpTitle,
            .help = text::percentileHelp};
}

StatsWeekdays StatsScreenModel::weekdaysOf() const {
    const Calendar calendar = clock_.calendar();
    QList<WeekdayRow> rows;
    // There are always seven rows: a weekday without wakes keeps its place with the "no data" text
    // and hasData false.
    for (Weekday weekday : mondayFirst) {
        std::vector<WakeSample> ofDay;
        std::ranges::copy_if(samples_, std::back_inserter(ofDay),
                             [&](const WakeSample& sample) { return sample.weekday == weekday; });
        std::map<WakeMeasure, double> averages;
        for (WakeMeasure measure : allWakeMeasures) {
            if (const auto summary = WakeStatistics::summary(ofDay, measure)) {
                averages[measure] = summary->average;
            }
        }
        rows.append({.weekday = weekday,
                     .name = texts::pickers::weekdayTitle(weekday),
                     .detail = ofDay.empty() ? text::noData : text::wakeCount(int(ofDay.size())),
                     .hasData = !ofDay.empty(),
                     .values = measureValues(averages, calendar)});
    }
    return {.header = text::byWeekdayHeader,
            .footer = text::byWeekdayFooterStart + countFooter(period_),
            .rows = rows};
}

// Computed on demand from the current window, whichever section is shown. An invalid number gives
// an empty title; a valid weekday without wakes gives its title and a count of "0".
WeekdaySummary StatsScreenModel::weekdaySummary(int weekday) const {
    if (!isValidWeekday(weekday)) {
        return {};
    }
    std::vector<WakeSample> ofDay;
    std::ranges::copy_if(samples_, std::back_inserter(ofDay),
                         [&](const WakeSample& sample) { return sample.weekday == weekday; });
    return {.title = texts::pickers::weekdayTitle(weekday), .summary = summaryOf(ofDay)};
}

// Besides returning the section it fills trends_, which is why it is not const and why refresh()
// clears that list first.
StatsEvolution StatsScreenModel::evolutionOf() {
    const Calendar calendar = clock_.calendar();
    std::vector<WakeSample> used;
    // The picker's days filter the samples only when split by weekday; for the whole week they are
    // ignored.
    if (grouping_ == StatsGrouping::byWeekday) {
        std::ranges::copy_if(samples_, std::back_inserter(used), [&](const WakeSample& sample) {
            return shownWeekdays_.contains(sample.weekday);
        });
    } else {
        used = samples_;
    }
    // One trend is added per measure, even without samples, so that a measure's index always finds
    // its own trend.
    for (WakeMeasure measure : allWakeMeasures) {
        trends_.push_back(WakeStatistics::trend(used, measure, grouping_, calendar));
    }

    QList<TrendChartData> charts;
    QList<DataRow> rows;
    if (!used.empty()) {
        for (WakeMeasure measure : allWakeMeasures) {
            // charts.isEmpty() is true only for the first chart, which alone carries the
            // resolution and reading hint in its footer.
            charts.append(chartOf(trends_[index(measure)], measure, charts.isEmpty()));
        }
    }
    if (!used.empty() && dataExpanded_) {
        // Every trend has the same buckets; the rows follow the first, newest first.
        std::map<std::string, std::map<WakeMeasure, double>> table;
        // Gathers the separate trends into one table, from bucket to measure to value, so that
        // each row can show all its measures together.
        for (WakeMeasure measure : allWakeMeasures) {
            for (const WakePoint& point : trends_[index(measure)].points) {
                table[point.identity()][measure] = point.minute;
            }
        }
        const WakeTrend& first = trends_.front();
        for (auto point = first.points.rbegin(); point != first.points.rend(); ++point) {
            const auto entry = table.find(point->identity());
            // The detail mentions an average only from two wakes up; the value of a single wake is
            // no average.
            rows.append({.label = TrendSeries::rowLabel(*point, first.resolution, calendar),
                         .detail = point->count >= 2 ? text::averageOf(point->count) : QString(),
                         .values = measureValues(
                             entry != table.end() ? entry->second : std::map<WakeMeasure, double>{},
                             calendar)});
        }
    }
    return {.pickerVisible = grouping_ == StatsGrouping::byWeekday,
            .pickerHeader = text::chartWeekdaysHeader,
            .noWakes = used.empty(),
            .noWakesText = text::noWakesOnChosenDays,
            .charts = charts,
            .dataTitle = text::showData,
            .dataFooter = countFooter(period_),
            .dataRows = rows};
}

TrendChartData StatsScreenModel::chartOf(const WakeTrend& trend, WakeMeasure measure,
                                         bool first) const {
    const Calendar calendar = clock_.calendar();
    const int m = index(measure);

    QList<ChartSeries> series;
    const auto lines = TrendSeries::seriesOf(trend.points);
    for (const auto& weekday : lines) {
        const SeriesStyle style = TrendSeries::style(weekday);
        QList<QPointF> points;
        // The weekdays are optionals, and two empty ones compare equal, so the whole-week line
        // collects exactly the points without a weekday.
        for (const WakePoint& point : trend.points) {
            if (point.weekday == weekday) {
                points.append(QPointF(msSinceEpoch(point.date), point.minute));
            }
        }
        series.append({.name = style.name,
                       .color = style.lightColor,
                       .darkColor = style.darkColor,
                       .symbol = style.symbol,
                       .points = points});
    }

    std::vector<double> minutes;
    minutes.reserve(trend.points.size());
    for (const WakePoint& point : trend.points) {
        minutes.push_back(point.minute);
    }
    // The scale is taken from the points of all lines together, since they share one value axis.
    const ChartScale scale = WakeStatistics::chartScale(minutes, measure);
    QList<ChartMark> marks;
    QSet<QString> labels;
    // A step of zero would never reach the upper bound, hence the first test. Each value is
    // computed from the step number so rounding errors do not add up, and the small tolerance
    // keeps the last mark: from 0 to 0.3 by 0.1, the third step gives slightly more than 0.3 and
    // still counts. From 420 to 450 by 15 the marks are 420, 435 and 450.
    for (int step = 0; scale.step > 0 && scale.lower + step * scale.step <= scale.upper + 1e-9;
         ++step) {
        const double value = scale.lower + step * scale.step;
        QString label = formatted(value, measure, calendar);
        // The axis needs distinct labels; a scale wider than a day repeats clock times.
        while (labels.contains(label)) {
            // A zero-width space makes the text distinct without showing. The second occurrence of
            // a label gets one, the third gets two.
            label += QChar(0x200B);
        }
        labels.insert(label);
        marks.append({.value = value, .label = label});
    }

    // A single line that belongs to a weekday does not count as the whole week: it keeps its
    // legend and shows no average.
    const bool wholeWeekOnly = lines.size() == 1 && !lines.front();
    const bool averageVisible = wholeWeekOnly && trend.average.has_value();
    QString footer = text::measureDescriptions[m];
    if (first) {
        footer += QLatin1Char(' ') + text::resolutionPhrases[static_cast<int>(trend.resolution)] +
                  text::holdToRead;
    }
    // The average falls back to 0 when there is none, so averageVisible must be checked before
    // using it. The symbol limit applies to the points of all lines added up.
    return {
        .title = text::measureTitles[m],
        .symbol = symbolOf(measure),
        .footer = footer,
        .locale = QString::fromStdString(calendar.localeId()),
        .series = series,
        .showSymbols = trend.points.size() <= maxPointsWithSymbols,
        .legendVisible = !wholeWeekOnly,
        .averageVisible = averageVisible,
        .average = trend.average.value_or(0),
        .averageText = averageVisible
                           ? text::averagePrefix + formatted(*trend.average, measure, calendar)
                           : QString(),
        .lower = scale.lower,
        .upper = scale.upper,
        .step = scale.step,
        .marks = marks,
        .firstDate = trend.points.empty() ? 0.0 : msSinceEpoch(trend.points.front().date),
        .lastDate = trend.points.empty() ? 0.0 : msSinceEpoch(trend.points.back().date),
    };
}

// The chart number indexes trends_ and allWakeMeasures alike. An index out of range, a NaN date or
// a date that selects no points gives a card that is not visible.
ChartSelection StatsScreenModel::selection(int chart, double dateMs) const {
    if (chart < 0 || chart >= int(trends_.size()) || std::isnan(dateMs)) {
        return {};
    }
    const WakeTrend& trend = trends_[chart];
    const auto selected =
        TrendSeries::selectedPoints(trend.points, Timestamp::fromUnix(dateMs / 1000));
    if (selected.empty()) {
        return {};
    }
    const Calendar calendar = clock_.calendar();
    const auto measure = allWakeMeasures[chart];
    QList<SelectionRow> rows;
    for (const WakePoint& point : selected) {
        // Checked before the weekday is used as an index into the names; a whole-week point leaves
        // colour and name empty.
        const bool hasWeekday = point.weekday && isValidWeekday(*point.weekday);
        rows.append(
            {.value = formatted(point.minute, measure, calendar),
             .color = hasWeekday ? TrendSeries::style(point.weekday).lightColor : QString(),
             .weekdayName = hasWeekday ? texts::pickers::weekdayNames[*point.weekday] : QString()});
    }
    // The card is placed and labelled at the first selected point's date, not at the exact date
    // under the finger.
    return {.visible = true,
            .x = msSinceEpoch(selected.front().date),
            .dateLabel = TrendSeries::dateLabel(selected.front().date, trend.resolution, calendar),
            .rows = rows};
}

} // namespace albrisa
