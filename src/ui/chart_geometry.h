#pragma once

#include <QObject>
#include <QPolygonF>
#include <QRectF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace albrisa {

// Where a series' values fall on a plot.
class ChartGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // `points` (a list of QPointF, or a list of { x, y }) placed in `area`, whose left and right
    // edges stand for xMin and xMax and whose bottom and top for yMin and yMax; an empty range
    // gives no positions. A QPolygonF, which QML hands on to a PathPolyline or PointSymbols
    // without converting it.
    Q_INVOKABLE QPolygonF positions(const QVariant& points, const QRectF& area, double xMin,
                                    double xMax, double yMin, double yMax) const;
    // How many points `points` holds.
    Q_INVOKABLE int count(const QVariant& points) const;
};

} // namespace albrisa
