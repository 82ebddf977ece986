#include "ui/chart_geometry.h"

#include <QVariantMap>

namespace albrisa {

QPolygonF ChartGeometry::positions(const QVariantList& points, const QRectF& area, double xMin,
                                   double xMax, double yMin, double yMax) const {
    QPolygonF placed;
    if (!(xMax > xMin) || !(yMax > yMin)) {
        return placed;
    }
    const double xScale = area.width() / (xMax - xMin);
    const double yScale = area.height() / (yMax - yMin);
    const QString x = QStringLiteral("x");
    const QString y = QStringLiteral("y");
    placed.reserve(points.size());
    for (const QVariant& point : points) {
        const QVariantMap map = point.toMap();
        placed.append(QPointF(area.left() + (map.value(x).toDouble() - xMin) * xScale,
                              area.top() + (yMax - map.value(y).toDouble()) * yScale));
    }
    return placed;
}

} // namespace albrisa
