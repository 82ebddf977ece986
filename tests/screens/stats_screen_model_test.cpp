// The statistics screen's model over the controller (fake alarm service, virtual clock in
// Madrid, in-memory store). Histories are seeded as stored documents.
#include "support/controller_harness.h"

#include "screens/screen_texts.h"
#include "screens/stats_screen_model.h"
#include "screens/trend_series.h"
#include "screens/weekday_picker_model.h"

#include <QPointF>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

using namespace albrisa;

namespace {

namespace text = texts::stats;

// The harness starts on Monday 2 March 2026 at 06:00 in Madrid.
const Timestamp start = ControllerHarness::at(2026, 3, 2, 6, 0);

// A single seeded history entry. The defaults let a test give just the time, as {time}: such a
// wake was switched off after 120 seconds and was not a test.
struct Wake {
    Timestamp occurrence;
    double secondsToOff = 120;
    bool isTest = false;
};

// One wake a day at 07:00 for `days` days ending yesterday.
std::vector<Wake> dailyWakes(const Calendar& calendar, int days) {
    std::vector<Wake> wakes;
    const Timestamp yesterday = ControllerHarness::at(2026, 3, 1, 7, 0);
    // Counts down so the list runs from oldest to newest and ends with yesterday: 2 days give 28
    // February and 1 March. Zero days give an empty list.
    for (int day = days - 1; day >= 0; --day) {
        wakes.push_back({calendar.addingDays(yesterday, -day)});
    }
    return wakes;
}

// The controller with a seeded history and stored choices, and the screen's model over them.
struct Stats {
    // Declared before the model so that it is destroyed after it: the model is built over the
    // harness's clock and store and over the controller that c points to.
    ControllerHarness h;
    AlarmController* c = nullptr;
    std::unique_ptr<StatsScreenModel> model;

    // The order matters. The history and the stored choices go in first, then the controller is
    // created and activated, and the model is built last, so both start from the seeded data. The
    // stored pairs are raw keys and texts, which lets a test seed values the screen does not know.
    explicit Stats(const std::vector<Wake>& history = {},
                   const std::vector<std::pair<std::string, std::string>>& stored = {}) {
        AlbrisaState state;
        for (const Wake& wake : history) {
            WakeRecord record;
            record.occurrence = wake.occurrence;
            // The switch-off time is derived, so a ring at 7:00 with 150 seconds is completed at
            // 7:02:30.
            record.completedAt = wake.occurrence + wake.secondsToOff;
            record.isTest = wake.isTest;
            state.history.push_back(record);
        }
        h.seed(state);
        for (const auto& [key, value] : stored) {
            QVERIFY(h.store.write(key, value));
        }
        c = &h.create();
        c->activate();
        h.settle();
        model = std::make_unique<StatsScreenModel>(*c, h.clock, h.store);
    }

    StatsScreenModel& m() { return *model; }
    // The selected option of each choice, in the order metric, grouping, period. With nothing
    // stored this is 0, 1, 2: average, whole week, one month.
    QList<int> choiceIndexes() const {
        QList<int> indexes;
        for (const StatsChoice& choice : model->choices()) {
            indexes << choice.index;
        }
        return indexes;
    }
    // Asks the model again on each call, so a test sees the effect of whatever it changed just
    // before.
    QList<TrendChartData> charts() const { return model->evolution().charts; }
    // The index must be below the number of charts, as QList::at does not accept one out of range.
    TrendChartData chart(int index) const { return charts().at(index); }
    QStringList dataRowLabels() const {
        QStringList labels;
        for (const DataRow& row : model->evolution().dataRows) {
            labels << row.label;
        }
        return labels;
    }
};

// Joins label and value, as in "Sonó 5:00", so one comparison checks the texts, their pairing and
// their order.
QStringList valuesOf(const QList<MeasureValue>& lines) {
    QStringList values;
    for (const MeasureValue& line : lines) {
        values << line.label + QLatin1Char(' ') + line.value;
    }
    return values;
}

// The points share the same value, so tests tell them apart by date, weekday and count. Without a
// weekday the point belongs to the series of the whole week.
WakePoint point(Timestamp date, std::optional<Weekday> weekday = std::nullopt, int count = 1) {
    return WakePoint{date, 420, weekday, count};
}

} // namespace

// Lets QtTest carry this type as a data column, which selectedPoints needs. The macro has to stand
// at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::vector<int>)

class StatsScreenModelTest : public QObject {
    Q_OBJECT
private slots:
    // Missing or unknown stored texts read as the defaults; known ones are taken.
    void storedChoicesAndDefaults_data() {
        QTest::addColumn<QString>("metric");
        QTest::addColumn<QString>("grouping");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QList<int>>("indexes");
        // A default QString is null, which the test body takes as "write nothing for this key".
        QTest::newRow("nothing stored") << QString() << QString() << QString() << QList{0, 1, 2};
        // These texts match no current option, so they must give the same indexes as an empty
        // store.
        QTest::newRow("old values") << "chart"
                                    << "weekday"
                                    << "quarter" << QList{0, 1, 2};
        // Index 0 is a real choice here and not a fallback: the defaults for grouping and period
        // are 1 and 2, so this row fails if the stored texts are ignored.
        QTest::newRow("all stored") << "evolution"
                                    << "byWeekday"
                                    << "always" << QList{1, 0, 0};
        QTest::newRow("week") << "average"
                              << "wholeWeek"
                              << "week" << QList{0, 1, 3};
    }
    void storedChoicesAndDefaults() {
        QFETCH(QString, metric);
        QFETCH(QString, grouping);
        QFETCH(QString, period);
        QFETCH(QList<int>, indexes);
        std::vector<std::pair<std::string, std::string>> stored;
        for (const auto& [key, value] :
             {std::pair{statsMetricKey, metric}, std::pair{statsGroupingKey, grouping},
              std::pair{statsPeriodKey, period}}) {
            // Tests for null and not for empty, because an empty text would still be a stored
            // value.
            if (!value.isNull()) {
                stored.emplace_back(std::string(key), value.toStdString());
            }
        }
        Stats s({}, stored);
        QCOMPARE(s.choiceIndexes(), indexes);
    }

    // A choice is written at once as its raw text and read back by the next screen.
    void choicesAreStoredAtOnce() {
        Stats s;
        s.m().choose(0, 1);
        s.m().choose(1, 0);
        s.m().choose(2, 3);
        // The period has four options, 0 to 3, so 9 must leave the week chosen on the line before,
        // both in the model and in the store.
        s.m().choose(2, 9); // no such option: nothing changes
        QCOMPARE(s.h.store.read(statsMetricKey)->value(), "evolution");
        QCOMPARE(s.h.store.read(statsGroupingKey)->value(), "byWeekday");
        QCOMPARE(s.h.store.read(statsPeriodKey)->value(), "week");
        // A second model over the same store. It shares no state with the first one's choices
        // except what was written, so it proves the round trip.
        StatsScreenModel again(*s.c, s.h.clock, s.h.store);
        QCOMPARE(again.metric(), StatsMetric::evolution);
        QCOMPARE(again.grouping(), StatsGrouping::byWeekday);
        QCOMPARE(again.period(), StatsPeriod::week);
        // The order of the labels is the order of the indexes that choose takes: option 3 is "1
        // semana", stored as "week".
        const StatsChoice period = again.choices().at(2);
        QCOMPARE(period.title, QStringLiteral("Contando"));
        QCOMPARE(period.labels, (QStringList{"Siempre", "1 año", "1 mes", "1 semana"}));
    }

    // Test wakes never count: the empty state names the period.
    void onlyTestWakesShowTheEmptyState_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("description");
        QTest::newRow("week") << "week"
                              << "No apagaste ninguna alarma en los últimos 7 días.";
        QTest::newRow("month") << "month"
                               << "No apagaste ninguna alarma en el último mes.";
        QTest::newRow("year") << "year"
                              << "No apagaste ninguna alarma en el último año.";
        QTest::newRow("always") << "always"
                                << "Todavía no has apagado ninguna alarma con el reto. Las "
                                   "pruebas no cuentan.";
    }
    void onlyTestWakesShowTheEmptyState() {
        QFETCH(QString, period);
        QFETCH(QString, description);
        // The two wakes are one hour and one day old, so they lie inside even the shortest period.
        // Only their test flag can keep them out of the statistics.
        Stats s({{start - 3600, 60, true}, {start - 86400, 60, true}},
                {{std::string(statsPeriodKey), period.toStdString()}});
        QCOMPARE(s.m().content(), StatsScreenModel::Content::Empty);
        QCOMPARE(text::emptyTitle, QStringLiteral("Sin despertares"));
        QCOMPARE(s.m().emptyDescription(), description);
    }

    // One wake: every percentile is the average; the count row and its footer.
    void oneWakeSummary() {
        Stats s({{ControllerHarness::at(2026, 3, 1, 7, 0), 150}},
                {{std::string(statsPeriodKey), "always"}});
        QCOMPARE(s.m().content(), StatsScreenModel::Content::Summary);
        const StatsSummary summary = s.m().summary();
        QCOMPARE(summary.countLabel, QStringLiteral("Despertares"));
        QCOMPARE(summary.count, QStringLiteral("1"));
        QCOMPARE(summary.footer,
                 QStringLiteral("Cuenta las alarmas que apagaste con el reto desde el primer "
                                "despertar registrado. Las pruebas no cuentan."));
        const QList<StatsMeasure> measures = summary.measures;
        QCOMPARE(measures.size(), 3);
        // One text per measure: ring time, switch-off time and time taken. Clock times are shown
        // to the minute, while the duration keeps its seconds, so the same 150 seconds read as
        // 7:03 and as 2 min 30 s.
        const QStringList averages{"7:00", "7:03", "2 min 30 s"}; // 7:02:30 rounds up
        for (int m = 0; m < 3; ++m) {
            const StatsMeasure& measure = measures[m];
            QCOMPARE(measure.title, text::measureTitles[m]);
            QCOMPARE(measure.average, averages[m]);
            for (const StatsPercentile& percentile : measure.percentiles) {
                QCOMPARE(percentile.value, averages[m]);
            }
        }
        const StatsPercentile first = measures[0].percentiles[0];
        QCOMPARE(first.title, QStringLiteral("Percentil 10"));
        QCOMPARE(first.caption, QStringLiteral("1 de cada 10 días sonó a esta hora o antes."));
    }

    // Rings at 23:50 and 00:10 average to midnight, not noon.
    void midnightRingsAverageToMidnight() {
        // As minutes of the day these are 1430 and 10, whose plain mean is 720, or 12:00. The
        // average has to treat them as 20 minutes apart across midnight. Both fall within the
        // default period of one month.
        Stats s({{ControllerHarness::at(2026, 2, 27, 23, 50)},
                 {ControllerHarness::at(2026, 2, 28, 0, 10)}});
        const StatsMeasure ring = s.m().summary().measures[0];
        QCOMPARE(ring.average, QStringLiteral("0:00"));
    }

    // Wakes only on Mondays: one navigation row and six rows without data.
    void weekdayRows() {
        const Calendar calendar = Calendar::fixed("Europe/Madrid");
        std::vector<Wake> mondays;
        // Starts at 1 to leave out today, itself a Monday. The wakes fall on 23, 16 and 9 February
        // at 5:00, inside the default month, and 540 seconds to switch off give the 5:09 and 9 min
        // below.
        for (int week = 1; week <= 3; ++week) {
            mondays.push_back(
                {calendar.addingDays(ControllerHarness::at(2026, 3, 2, 5, 0), -7 * week), 540});
        }
        // The metric is left at its default, the average, because grouping by weekday shows this
        // list only there; with the evolution metric it splits the charts instead.
        Stats s(mondays, {{std::string(statsGroupingKey), "byWeekday"}});
        QCOMPARE(s.m().content(), StatsScreenModel::Content::Weekdays);
        const StatsWeekdays section = s.m().weekdays();
        QCOMPARE(section.header, QStringLiteral("Promedio por día"));
        QCOMPARE(section.footer,
                 QStringLiteral("Toca un día para ver sus percentiles. Cuenta las alarmas que "
                                "apagaste con el reto en el último mes. Las pruebas no cuentan."));
        const QList<WeekdayRow> rows = section.rows;
        QCOMPARE(rows.size(), 7);
        const WeekdayRow monday = rows[0];
        QCOMPARE(monday.name, QStringLiteral("Lunes"));
        QVERIFY(monday.hasData);
        QCOMPARE(monday.detail, QStringLiteral("3 despertares"));
        QCOMPARE(valuesOf(monday.values),
                 (QStringList{"Sonó 5:00", "Apagada 5:09", "Tardaste 9 min"}));
        // Rows run from Monday to Sunday, and days without wakes keep their row, so the list has
        // seven entries whatever the history holds.
        for (int row = 1; row < 7; ++row) {
            QVERIFY(!rows[row].hasData);
            QCOMPARE(rows[row].detail, QStringLiteral("Sin datos"));
        }
        QCOMPARE(rows[6].name, QStringLiteral("Domingo"));
        // Takes a weekday number and not a row index: 1 is Sunday and 2 is Monday, so row 0
        // corresponds to weekday 2.
        const WeekdaySummary detail = s.m().weekdaySummary(2);
        QCOMPARE(detail.title, QStringLiteral("Lunes"));
        QCOMPARE(detail.summary.count, QStringLiteral("3"));
    }

    // Symbols up to 60 points; the legend and the average guide by grouping; the first footer.
    void chartShapes_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("grouping");
        QTest::addColumn<bool>("symbols");
        QTest::addColumn<bool>("legend");
        QTest::addColumn<int>("seriesCount");
        QTest::addColumn<QString>("phrase");
        // The last count that still draws symbols, with one point per wake.
        QTest::newRow("60 days") << 60 << "wholeWeek" << true << false << 1
                                 << "Cada punto es un despertar.";
        QTest::newRow("61 days") << 61 << "wholeWeek" << false << false << 1
                                 << "Cada punto es un despertar.";
        // Split over seven series, each has only eight or nine points, yet the symbols stay off:
        // the limit counts the points of the whole chart and not those of one series.
        QTest::newRow("61 days by weekday")
            << 61 << "byWeekday" << false << true << 7 << "Cada punto es un despertar.";
        // The wakes now reach back 70 days, to 21 December, and are averaged by week. That leaves
        // 11 points, well under 60, so the symbols come back.
        QTest::newRow("71 days, weekly") << 71 << "wholeWeek" << true << false << 1
                                         << "Cada punto es el promedio de una semana.";
    }
    void chartShapes() {
        QFETCH(int, days);
        QFETCH(QString, grouping);
        QFETCH(bool, symbols);
        QFETCH(bool, legend);
        QFETCH(int, seriesCount);
        QFETCH(QString, phrase);
        Stats s(dailyWakes(Calendar::fixed("Europe/Madrid"), days),
                {{std::string(statsMetricKey), "evolution"},
                 {std::string(statsGroupingKey), grouping.toStdString()},
                 {std::string(statsPeriodKey), "always"}});
        QCOMPARE(s.m().content(), StatsScreenModel::Content::Evolution);
        QCOMPARE(s.charts().size(), 3);
        const TrendChartData first = s.chart(0);
        QCOMPARE(first.showSymbols, symbols);
        QCOMPARE(first.legendVisible, legend);
        // The average guide and the legend exclude each other: a single series gets the guide, a
        // chart split by weekday gets the legend.
        QCOMPARE(first.averageVisible, !legend);
        QCOMPARE(first.series.size(), seriesCount);
        // Only the first chart explains what a point is and how to read values. The second,
        // checked below, has just the description of its measure.
        QCOMPARE(first.footer,
                 text::measureDescriptions[0] + QLatin1Char(' ') + phrase +
                     QStringLiteral(" Mantén el dedo sobre una gráfica para ver cada valor."));
        QCOMPARE(s.chart(1).footer, text::measureDescriptions[1]);
        if (!legend) {
            QCOMPARE(first.averageText, QStringLiteral("Promedio 7:00"));
        }
        QCOMPARE(s.m().evolution().pickerVisible, grouping == "byWeekday");
    }

    // Rings on both sides of midnight stay next to each other, labelled as clock times.
    void midnightChartScale() {
        Stats s({{ControllerHarness::at(2026, 2, 27, 23, 50)},
                 {ControllerHarness::at(2026, 2, 28, 0, 10)}},
                {{std::string(statsMetricKey), "evolution"}});
        const TrendChartData chart = s.chart(0);
        const QList<QPointF> points = chart.series[0].points;
        QCOMPARE(points.size(), 2);
        // The vertical axis is in minutes and continues past midnight. With plain minutes of the
        // day the difference would be 10 - 1430 = -1420, and the line would drop across the whole
        // chart.
        QCOMPARE(points[1].y() - points[0].y(), 20.0);
        QStringList labels;
        for (const ChartMark& mark : chart.marks) {
            labels << mark.label;
        }
        // The marks are 15 minutes apart and enclose both points. Their positions run on past
        // midnight, but the labels start again at 0:00.
        QCOMPARE(labels, (QStringList{"23:45", "0:00", "0:15"}));
    }

    // Only Sunday shown and no Sunday wakes: the picker and the notice, nothing else. Sunday
    // cannot be taken away as the last day.
    void noWakesOnTheChosenDays() {
        // Six days ending yesterday, so from Tuesday 24 February to Sunday 1 March: the history
        // holds exactly one Sunday.
        Stats s(dailyWakes(Calendar::fixed("Europe/Madrid"), 6),
                {{std::string(statsMetricKey), "evolution"},
                 {std::string(statsGroupingKey), "byWeekday"}});
        WeekdayPickerModel* picker = s.m().weekdayPicker();
        // The seven days start out shown, so toggling 2 to 7 hides them and leaves Sunday, day 1.
        for (Weekday day : {2, 3, 4, 5, 6, 7}) {
            picker->toggle(day);
        }
        // Sunday is now the last day shown, so this toggle must have no effect; the set is never
        // left empty.
        picker->toggle(1);
        QCOMPARE(s.m().shownWeekdays(), (std::set<Weekday>{1}));
        QVERIFY(!s.m().evolution().noWakes); // yesterday was a Sunday
        // The only wake is on Monday 23 February. It is inside the default month, so the notice
        // below comes from the chosen days and not from the period.
        Stats mondayOnly({{ControllerHarness::at(2026, 2, 23, 7, 0)}},
                         {{std::string(statsMetricKey), "evolution"},
                          {std::string(statsGroupingKey), "byWeekday"}});
        WeekdayPickerModel* days = mondayOnly.m().weekdayPicker();
        for (Weekday day : {2, 3, 4, 5, 6, 7}) {
            days->toggle(day);
        }
        const StatsEvolution evolution = mondayOnly.m().evolution();
        // The picker has to remain although there are no charts, or the hidden days could not be
        // brought back from this state.
        QVERIFY(evolution.pickerVisible);
        QVERIFY(evolution.noWakes);
        QCOMPARE(evolution.noWakesText, QStringLiteral("No hay despertares en los días elegidos."));
        QVERIFY(evolution.charts.isEmpty());
        // Opening the screen again shows the seven days once more, so the chosen weekdays last for
        // one visit, unlike the three stored choices. The Monday wake then brings the charts back.
        mondayOnly.m().open();
        QCOMPARE(mondayOnly.m().shownWeekdays().size(), 7u);
        QCOMPARE(mondayOnly.m().evolution().charts.size(), 3);
    }

    // Weekly buckets by weekday are labelled weekday first, newest first, with their counts.
    void dataRows() {
        const Calendar calendar = Calendar::fixed("Europe/Madrid");
        // Tuesdays 70 days apart make weekly points; three wakes in the last week.
        const Timestamp lastTuesday = ControllerHarness::at(2026, 2, 24, 7, 0);
        // The old wake falls on 16 December, in the week that starts on Monday 15. The others ring
        // at 7:00, 8:00 and 9:00 on one day, so their bucket averages 8:00, and the default 120
        // seconds make it 8:02 when switched off.
        Stats s({{calendar.addingDays(lastTuesday, -70)},
                 {lastTuesday},
                 {lastTuesday + 3600},
                 {lastTuesday + 7200}},
                {{std::string(statsMetricKey), "evolution"},
                 {std::string(statsGroupingKey), "byWeekday"},
                 {std::string(statsPeriodKey), "always"}});
        QVERIFY(s.dataRowLabels().isEmpty()); // built once "Ver datos" opens
        s.m().setDataExpanded(true);
        QCOMPARE(s.dataRowLabels(),
                 (QStringList{"Martes · semana del 23 feb", "Martes · semana del 15 dic"}));
        const QList<DataRow> rows = s.m().evolution().dataRows;
        QCOMPARE(rows[0].detail, QStringLiteral("promedio de 3"));
        // A bucket with a single wake has no detail, since there is nothing to average.
        QCOMPARE(rows[1].detail, QString());
        QCOMPARE(valuesOf(rows[0].values),
                 (QStringList{"Sonó 8:00", "Apagada 8:02", "Tardaste 2 min"}));

        // Two wakes a day apart stay as daily points. Their labels are the short date alone, even
        // when grouped by weekday, because the date already names the day.
        Stats daily(dailyWakes(calendar, 2), {{std::string(statsMetricKey), "evolution"},
                                              {std::string(statsGroupingKey), "byWeekday"}});
        daily.m().setDataExpanded(true);
        QCOMPARE(daily.dataRowLabels(), (QStringList{"dom, 1 mar", "sáb, 28 feb"}));
    }

    // The nearest date wins, the earlier on a tie, with every series of that date.
    void selectedPoints_data() {
        QTest::addColumn<double>("offset"); // seconds after the first date
        QTest::addColumn<std::vector<int>>("expected");
        // The expected numbers are positions in the test's list of points. Points 0 and 1 share
        // the first date, so they are picked together.
        QTest::newRow("on the first") << 0.0 << std::vector{0, 1};
        QTest::newRow("nearer the first") << 3.0 * 86400 << std::vector{0, 1};
        // The dates are 7 days apart, so 3.5 days is exactly halfway.
        QTest::newRow("tie") << 3.5 * 86400 << std::vector{0, 1};
        QTest::newRow("nearer the second") << 4.0 * 86400 << std::vector{2};
        // This is 33 days past the second date: there is no distance beyond which nothing is
        // selected.
        QTest::newRow("far after") << 40.0 * 86400 << std::vector{2};
    }
    void selectedPoints() {
        QFETCH(double, offset);
        QFETCH(std::vector<int>, expected);
        const Timestamp week = ControllerHarness::at(2026, 2, 16, 0, 0);
        const std::vector<WakePoint> points{point(week, 2), point(week, 3),
                                            point(week + 7 * 86400, 2)};
        std::vector<WakePoint> wanted;
        for (int i : expected) {
            wanted.push_back(points[i]);
        }
        QCOMPARE(TrendSeries::selectedPoints(points, week + offset), wanted);
        // Without a position on the chart there is no selection, even though there are points.
        QVERIFY(TrendSeries::selectedPoints(points, std::nullopt).empty());
    }

    // The card of a chart split by weekday: one row per weekday of the nearest date.
    void selectionCard() {
        const Timestamp monday = ControllerHarness::at(2026, 2, 23, 7, 0);
        // The second wake is on Tuesday at 7:10, which gives the chart two dates and two series.
        Stats s({{monday}, {monday + 86400 + 600}}, {{std::string(statsMetricKey), "evolution"},
                                                     {std::string(statsGroupingKey), "byWeekday"}});
        // The chart's horizontal axis is in milliseconds and places a daily point at local
        // midnight of its day, so the seven hours are taken off the Monday wake before converting.
        const double mondayMs = (monday.toUnix() - 7 * 3600) * 1000;
        // Three hours after Monday's midnight is 21 hours before Tuesday's, so Monday is nearest.
        // Tuesday's series has no point on that date and adds no row.
        const ChartSelection card = s.m().selection(0, mondayMs + 3 * 3600 * 1000);
        QVERIFY(card.visible);
        QCOMPARE(card.dateLabel, QStringLiteral("lun, 23 feb"));
        const QList<SelectionRow> rows = card.rows;
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value, QStringLiteral("7:00"));
        QCOMPARE(rows[0].color, QStringLiteral("#2A78D6"));
        QCOMPARE(rows[0].weekdayName, QStringLiteral("lunes"));
        // There are three charts, so index 7 names none of them and must give a hidden card.
        QVERIFY(!s.m().selection(7, mondayMs).visible);
    }

    // Series styles by weekday; a number outside the week looks like Monday.
    void seriesStyles() {
        QCOMPARE(TrendSeries::style(std::nullopt).name, QStringLiteral("Toda la semana"));
        QCOMPARE(TrendSeries::style(std::nullopt).lightColor, QStringLiteral("#EB6834"));
        QCOMPARE(TrendSeries::style(1).symbol, QStringLiteral("plus"));
        QCOMPARE(TrendSeries::style(1).darkColor, QStringLiteral("#9085E9"));
        QCOMPARE(TrendSeries::style(4).name, QStringLiteral("Miércoles"));
        // Weekdays go from 1 to 7, so 9 falls back to the style of 2, Monday.
        QCOMPARE(TrendSeries::style(9).lightColor, TrendSeries::style(2).lightColor);
        const Timestamp day = ControllerHarness::at(2026, 2, 16, 0, 0);
        // The series come in week order, Monday first and Sunday last, whatever the order of the
        // points: 1, 3, 2 becomes 2, 3, 1.
        QCOMPARE(TrendSeries::seriesOf(std::vector{point(day, 1), point(day, 3), point(day, 2)}),
                 (std::vector<std::optional<Weekday>>{2, 3, 1}));
        // One point without a weekday is enough to make the whole set a single series, with no
        // split by day.
        QCOMPARE(TrendSeries::seriesOf(std::vector{point(day, 1), point(day)}),
                 (std::vector<std::optional<Weekday>>{std::nullopt}));
    }

    // The screen follows the controller: a wake completed while it is open shows at once.
    void followsTheHistory() {
        Stats s;
        QCOMPARE(s.m().content(), StatsScreenModel::Content::Empty);
        s.h.enableWeekdays(7, 0);
        const Timestamp seven = ControllerHarness::at(2026, 3, 2, 7, 0);
        // The clock moves first, so that the ring two seconds after 7:00 is reported at the
        // current time. Today is Monday, hence the alarm of weekday 2.
        s.h.advanceTo(seven + 2);
        s.h.backend.ring(s.h.mainFor(2)->id, seven + 2);
        s.h.settle();
        // Stops the test here if the ring started no challenge, because the next line dereferences
        // it.
        QVERIFY(s.c->challenge().has_value());
        s.c->complete(*s.c->challenge(), 10, 0);
        s.h.settle();
        // The same model as at the start, neither rebuilt nor reopened, has to leave the empty
        // state.
        QCOMPARE(s.m().content(), StatsScreenModel::Content::Summary);
        QCOMPARE(s.m().summary().count, QStringLiteral("1"));
    }
};

// Runs the tests with a QCoreApplication and no graphical session, as the models and chart data
// are checked without drawing anything. The moc include after it is needed because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(StatsScreenModelTest)
#include "stats_screen_model_test.moc"
