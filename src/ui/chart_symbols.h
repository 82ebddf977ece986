#pragma once

#include <QColor>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace albrisa {

// Symbols: "circle", "square", "triangle", "diamond", "pentagon" (filled), "cross", "plus"
// (thick strokes); an unknown or empty name draws nothing.

// One point symbol filling its square, for a legend.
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

// A series' symbol centred on each of its points, all painted in one item.
class PointSymbols : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPolygonF positions MEMBER positions_ NOTIFY appearanceChanged)
    Q_PROPERTY(QString symbol MEMBER symbol_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
    Q_PROPERTY(int symbolSize MEMBER symbolSize_ NOTIFY appearanceChanged)
public:
    explicit PointSymbols(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;

signals:
    void appearanceChanged();

private:
    QPolygonF positions_;
    QString symbol_;
    QColor color_;
    int symbolSize_ = 8;
};

} // namespace albrisa
