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

    // `points` ({ x, y } each) placed in `area`, whose left and right edges stand for xMin and
    // xMax and whose bottom and top for yMin and yMax; an empty range gives no positions. A
    // QPolygonF, which QML hands on to a PathPolyline or PointSymbols without converting it.
    Q_INVOKABLE QPolygonF positions(const QVariantList& points, const QRectF& area, double xMin,
                                    double xMax, double yMin, double yMax) const;
};

} // namespace albrisa
