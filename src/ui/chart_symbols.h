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

// A series' symbol centred on each of its points: the symbol is drawn once into a small
// texture, and each point shows it at its place, so that no plot-sized image is painted.
class PointSymbols : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPolygonF positions READ positions WRITE setPositions NOTIFY positionsChanged)
    Q_PROPERTY(QString symbol MEMBER symbol_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY appearanceChanged)
    Q_PROPERTY(int symbolSize MEMBER symbolSize_ NOTIFY appearanceChanged)
public:
    explicit PointSymbols(QQuickItem* parent = nullptr);

    QPolygonF positions() const { return positions_; }
    void setPositions(const QPolygonF& positions);

signals:
    void positionsChanged();
    void appearanceChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    QPolygonF positions_;
    QString symbol_;
    QColor color_;
    int symbolSize_ = 8;
    bool appearanceDirty_ = true; // the drawn symbol must be made again
};

} // namespace albrisa
