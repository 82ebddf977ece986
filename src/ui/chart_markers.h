#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace albrisa {

// Point symbols for the charts' line series, painted as light-marker images: Qt Charts draws
// only circles and rectangles itself.
class ChartMarkers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // "circle", "square", "triangle", "diamond", "pentagon" (filled), "cross", "plus" (thick
    // strokes), antialiased on a transparent square of `size` pixels; an unknown name gives a
    // transparent image, a size below 1 a null one.
    Q_INVOKABLE QImage marker(const QString& symbol, const QColor& color, int size) const;

    // Draws `symbol` at every point of `series` (an XYSeries), `size` pixels wide; an empty
    // symbol removes the markers. QML cannot reach a series' light marker in Qt 6.4.
    Q_INVOKABLE void setMarker(QObject* series, const QString& symbol, const QColor& color,
                               int size) const;

    // Replaces the points of `series` (an XYSeries) at once: `points` is a list of { x, y }.
    // Appending them one by one from QML redraws the series for each.
    Q_INVOKABLE void setPoints(QObject* series, const QVariantList& points) const;
};

// One point symbol as an item filling its square, for a legend drawn in QML.
class ChartSymbol : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol MEMBER symbol_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
public:
    explicit ChartSymbol(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

signals:
    void appearanceChanged();

private:
    QString symbol_;
    QColor color_;
};

} // namespace albrisa
