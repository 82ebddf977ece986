#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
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
    // xMax and whose bottom and top for yMin and yMax. An empty range gives no positions.
    Q_INVOKABLE QList<QPointF> positions(const QVariantList& points, const QRectF& area,
                                         double xMin, double xMax, double yMin, double yMax) const;
};

} // namespace albrisa
