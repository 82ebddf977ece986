/*
 * Converts a chart series from value units to item coordinates with one linear scale per axis.
 * Both entry points read their input through the same helper, so the count and the placed points
 * agree on what a list holds.
 */
#include "ui/chart_geometry.h"

#include <QVariantMap>

namespace albrisa {

namespace {

QPolygonF polygonOf(const QVariant& points) {
    if (points.metaType() == QMetaType::fromType<QList<QPointF>>()) {
        return QPolygonF(points.value<QList<QPointF>>()); // shares the list's data
    }
    const QVariantList list = points.toList();
    const QString x = QStringLiteral("x");
    const QString y = QStringLiteral("y");
    QPolygonF polygon;
    polygon.reserve(list.size());
    for (const QVariant& point : list) {
        const QVariantMap map = point.toMap();
        polygon.append(QPointF(map.value(x).toDouble(), map.value(y).toDouble()));
    }
    return polygon;
}

} // namespace

QPolygonF ChartGeometry::positions(const QVariant& points, const QRectF& area, double xMin,
                                   double xMax, double yMin, double yMax) const {
    // Written as negations so that a NaN bound is turned away too, before the divisions below.
    if (!(xMax > xMin) || !(yMax > yMin)) {
        return {};
    }
    const double xScale = area.width() / (xMax - xMin);
    const double yScale = area.height() / (yMax - yMin);
    QPolygonF placed = polygonOf(points);
    for (QPointF& point : placed) {
        // Item y grows downwards, hence yMax minus the value: with top 10, height 100 and a range
        // of 0 to 50, the value 20 lands at 10 + 30 * 2 = 70.
        point = QPointF(area.left() + (point.x() - xMin) * xScale,
                        area.top() + (yMax - point.y()) * yScale);
    }
    return placed;
}

int ChartGeometry::count(const QVariant& points) const {
    return int(polygonOf(points).size());
}

} // namespace albrisa
