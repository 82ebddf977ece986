/*
 * Lets plain JavaScript objects and variant maps be converted to TrendChartData and
 * ChartSelection. Functions build the structs field by field from a map, with a helper for the
 * nested lists, and registerLiteral() installs them as QMetaType converters.
 * registerChartLiterals() must run before the first such conversion. A missing key raises no error
 * but gives the field an empty, zero or false value, apart from the upper bound.
 */
#include "chart_literals.h"

#include "screens/stats_sections.h"

#include <QJSValue>
#include <QMetaType>
#include <QVariantMap>

namespace albrisa {

namespace {

// Item appears only in the return type, so callers must name it, while Convert is deduced. A value
// that is missing or not a list gives an empty list, and an entry that is not a map is converted
// as an empty one.
template <typename Item, typename Convert>
QList<Item> listOf(const QVariant& value, Convert convert) {
    QList<Item> items;
    for (const QVariant& entry : value.toList()) {
        items.append(convert(entry.toMap()));
    }
    return items;
}

ChartSeries seriesOf(const QVariantMap& map) {
    return {.name = map.value("name").toString(),
            .color = map.value("color").toString(),
            .darkColor = map.value("darkColor").toString(),
            .symbol = map.value("symbol").toString(),
            .points = listOf<QPointF>(map.value("points"), [](const QVariantMap& point) {
                return QPointF(point.value("x").toDouble(), point.value("y").toDouble());
            })};
}

// A literal without bounds gets a scale from 0 to 1, since 0 to 0 would have no height; a missing
// step stays 0.
TrendChartData chartOf(const QVariantMap& map) {
    return {.title = map.value("title").toString(),
            .symbol = map.value("symbol").toString(),
            .footer = map.value("footer").toString(),
            .locale = map.value("locale").toString(),
            .series = listOf<ChartSeries>(map.value("series"), seriesOf),
            .showSymbols = map.value("showSymbols").toBool(),
            .legendVisible = map.value("legendVisible").toBool(),
            .averageVisible = map.value("averageVisible").toBool(),
            .average = map.value("average").toDouble(),
            .averageText = map.value("averageText").toString(),
            .lower = map.value("lower", 0.0).toDouble(),
            .upper = map.value("upper", 1.0).toDouble(),
            .step = map.value("step").toDouble(),
            .marks = listOf<ChartMark>(map.value("marks"),
                                       [](const QVariantMap& mark) {
                                           return ChartMark{.value = mark.value("value").toDouble(),
                                                            .label =
                                                                mark.value("label").toString()};
                                       }),
            .firstDate = map.value("firstDate").toDouble(),
            .lastDate = map.value("lastDate").toDouble()};
}

// An empty object gives a selection that is not visible and has no rows.
ChartSelection selectionOf(const QVariantMap& map) {
    return {.visible = map.value("visible").toBool(),
            .x = map.value("x").toDouble(),
            .dateLabel = map.value("dateLabel").toString(),
            .rows = listOf<SelectionRow>(map.value("rows"), [](const QVariantMap& row) {
                return SelectionRow{.value = row.value("value").toString(),
                                    .color = row.value("color").toString(),
                                    .weekdayName = row.value("weekdayName").toString()};
            })};
}

// Value is deduced from the function passed in, so the target type cannot differ from what it
// builds.
template <typename Value> void registerLiteral(Value (*convert)(const QVariantMap&)) {
    QMetaType::registerConverter<QVariantMap, Value>(convert);
    // A JavaScript object turns into a QVariantMap and its arrays into lists on the way, so both
    // sources share one conversion function.
    QMetaType::registerConverter<QJSValue, Value>(
        [convert](const QJSValue& value) { return convert(value.toVariant().toMap()); });
}

} // namespace

void registerChartLiterals() {
    // Each test file's engine asks again; a type converts one way only once.
    static const bool registered = [] {
        // Runs on the first call only: a static local is initialised once, even when threads
        // arrive together.
        registerLiteral(chartOf);
        registerLiteral(selectionOf);
        return true;
    }();
    (void)registered;
}

} // namespace albrisa
