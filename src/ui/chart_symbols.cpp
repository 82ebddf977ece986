#include "ui/chart_symbols.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace albrisa {

namespace {

// The corners of a regular polygon around `centre`, the first straight up.
QPolygonF regularPolygon(QPointF centre, qreal radius, int corners) {
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const qreal angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / corners;
        polygon << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return polygon;
}

// Paints `symbol` into `box`, a square.
void paintSymbol(QPainter& painter, const QRectF& box, const QString& symbol, const QColor& color) {
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = box.center();
    const qreal radius = box.width() / 2;
    if (symbol == QLatin1String("cross") || symbol == QLatin1String("plus")) {
        const qreal stroke = box.width() * 0.28;
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::FlatCap));
        if (symbol == QLatin1String("plus")) {
            painter.drawLine(QPointF(centre.x(), box.top()), QPointF(centre.x(), box.bottom()));
            painter.drawLine(QPointF(box.left(), centre.y()), QPointF(box.right(), centre.y()));
        } else {
            // The ends' corners stay inside the box.
            const qreal inset = stroke / (2 * std::numbers::sqrt2);
            const QRectF ends = box.adjusted(inset, inset, -inset, -inset);
            painter.drawLine(ends.topLeft(), ends.bottomRight());
            painter.drawLine(ends.bottomLeft(), ends.topRight());
        }
        return;
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (symbol == QLatin1String("circle")) {
        painter.drawEllipse(box);
    } else if (symbol == QLatin1String("square")) {
        // As much ink as the circle.
        const qreal inset = box.width() * 0.06;
        painter.drawRect(box.adjusted(inset, inset, -inset, -inset));
    } else if (symbol == QLatin1String("triangle")) {
        painter.drawPolygon(
            QPolygonF{QPointF(centre.x(), box.top()), box.bottomRight(), box.bottomLeft()});
    } else if (symbol == QLatin1String("diamond")) {
        painter.drawPolygon(
            QPolygonF{QPointF(centre.x(), box.top()), QPointF(box.right(), centre.y()),
                      QPointF(centre.x(), box.bottom()), QPointF(box.left(), centre.y())});
    } else if (symbol == QLatin1String("pentagon")) {
        // Lowered so that the flat bottom sits as low as the top point is high.
        const qreal drop = radius * (1 - std::cos(std::numbers::pi / 5)) / 2;
        painter.drawPolygon(regularPolygon(centre + QPointF(0, drop), radius, 5));
    }
}

// Half a pixel in, so the antialiased edge stays inside.
QRectF symbolBox(qreal width, qreal height) {
    const qreal side = std::min(width, height);
    return QRectF((width - side) / 2, (height - side) / 2, side, side)
        .adjusted(0.5, 0.5, -0.5, -0.5);
}

} // namespace

ChartSymbol::ChartSymbol(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &ChartSymbol::appearanceChanged, this, [this] { update(); });
}

void ChartSymbol::paint(QPainter* painter) {
    paintSymbol(*painter, symbolBox(width(), height()), symbol_, color_);
}

PointSymbols::PointSymbols(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &PointSymbols::appearanceChanged, this, [this] { update(); });
}

void PointSymbols::paint(QPainter* painter) {
    if (symbol_.isEmpty() || symbolSize_ < 1) {
        return;
    }
    const QRectF box = symbolBox(symbolSize_, symbolSize_);
    const QPointF half(symbolSize_ / 2.0, symbolSize_ / 2.0);
    for (const QPointF& position : positions_) {
        paintSymbol(*painter, box.translated(position - half), symbol_, color_);
    }
}

} // namespace albrisa
