/*
 * Registers the statistics structs with QML in two layers: first each struct as a value type with
 * a lower-case name, then lists of some of them as sequences without a name. The gadgets declared
 * here are empty and serve as carriers for the macros; the data stays in the classes they name. An
 * element type and its list are registered separately, so a new struct that is also shown in a
 * list needs an entry in both layers.
 */
#pragma once

#include "screens/stats_sections.h"

#include <QtQml/qqml.h>

namespace albrisa {

// The statistics screen's sections as QML value types (statsSummary, trendChartData, ...) and
// their lists as sequences, so that the views declare what they draw and the QML tooling
// checks every property they read.

struct StatsChoiceType {
    // The name given to QML_VALUE_TYPE is what a view writes as a property's type, so a rename
    // here has to be made in the views too.
    Q_GADGET
    QML_FOREIGN(albrisa::StatsChoice)
    QML_VALUE_TYPE(statsChoice)
};

struct MeasureValueType {
    Q_GADGET
    QML_FOREIGN(albrisa::MeasureValue)
    QML_VALUE_TYPE(measureValue)
};

struct StatsPercentileType {
    Q_GADGET
    QML_FOREIGN(albrisa::StatsPercentile)
    QML_VALUE_TYPE(statsPercentile)
};

struct StatsMeasureType {
    Q_GADGET
    QML_FOREIGN(albrisa::StatsMeasure)
    QML_VALUE_TYPE(statsMeasure)
};

// Has no list entry below, like WeekdaySummary, StatsWeekdays, StatsEvolution and ChartSelection;
// a QList of one of these would need an entry of its own.
struct StatsSummaryType {
    Q_GADGET
    QML_FOREIGN(albrisa::StatsSummary)
    QML_VALUE_TYPE(statsSummary)
};

struct WeekdaySummaryType {
    Q_GADGET
    QML_FOREIGN(albrisa::WeekdaySummary)
    QML_VALUE_TYPE(weekdaySummary)
};

struct WeekdayRowType {
    Q_GADGET
    QML_FOREIGN(albrisa::WeekdayRow)
    QML_VALUE_TYPE(weekdayRow)
};

struct StatsWeekdaysType {
    Q_GADGET
    QML_FOREIGN(albrisa::StatsWeekdays)
    QML_VALUE_TYPE(statsWeekdays)
};

struct ChartSeriesType {
    Q_GADGET
    QML_FOREIGN(albrisa::ChartSeries)
    QML_VALUE_TYPE(chartSeries)
};

struct ChartMarkType {
    Q_GADGET
    QML_FOREIGN(albrisa::ChartMark)
    QML_VALUE_TYPE(chartMark)
};

struct TrendChartDataType {
    Q_GADGET
    QML_FOREIGN(albrisa::TrendChartData)
    QML_VALUE_TYPE(trendChartData)
};

struct DataRowType {
    Q_GADGET
    QML_FOREIGN(albrisa::DataRow)
    QML_VALUE_TYPE(dataRow)
};

struct StatsEvolutionType {
    Q_GADGET
    QML_FOREIGN(albrisa::StatsEvolution)
    QML_VALUE_TYPE(statsEvolution)
};

struct SelectionRowType {
    Q_GADGET
    QML_FOREIGN(albrisa::SelectionRow)
    QML_VALUE_TYPE(selectionRow)
};

struct ChartSelectionType {
    Q_GADGET
    QML_FOREIGN(albrisa::ChartSelection)
    QML_VALUE_TYPE(chartSelection)
};

// The lists start here. The type in QML_SEQUENTIAL_CONTAINER has to be the element type of the
// QList in QML_FOREIGN, since QML uses it to read and convert the elements.
struct StatsChoiceListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::StatsChoice>)
    QML_SEQUENTIAL_CONTAINER(albrisa::StatsChoice)
};

struct MeasureValueListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::MeasureValue>)
    QML_SEQUENTIAL_CONTAINER(albrisa::MeasureValue)
};

struct StatsPercentileListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::StatsPercentile>)
    QML_SEQUENTIAL_CONTAINER(albrisa::StatsPercentile)
};

struct StatsMeasureListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::StatsMeasure>)
    QML_SEQUENTIAL_CONTAINER(albrisa::StatsMeasure)
};

struct WeekdayRowListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::WeekdayRow>)
    QML_SEQUENTIAL_CONTAINER(albrisa::WeekdayRow)
};

struct ChartSeriesListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::ChartSeries>)
    QML_SEQUENTIAL_CONTAINER(albrisa::ChartSeries)
};

struct ChartMarkListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::ChartMark>)
    QML_SEQUENTIAL_CONTAINER(albrisa::ChartMark)
};

// The elements are values, so copying this list copies the charts' data, unlike a list of model
// pointers, whose copies share the objects.
struct TrendChartDataListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::TrendChartData>)
    QML_SEQUENTIAL_CONTAINER(albrisa::TrendChartData)
};

struct DataRowListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::DataRow>)
    QML_SEQUENTIAL_CONTAINER(albrisa::DataRow)
};

struct SelectionRowListType {
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QList<albrisa::SelectionRow>)
    QML_SEQUENTIAL_CONTAINER(albrisa::SelectionRow)
};

} // namespace albrisa
