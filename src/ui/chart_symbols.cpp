/*
 * Draws chart point symbols in two ways that share one painting routine, so a legend and its plot
 * look alike. The legend item paints straight through QPainter, while the series item paints one
 * texture and lets a scene graph node per point show it. Changes of look or of window mark that
 * texture for repainting; changes of position only move, add or remove nodes.
 */
#include "ui/chart_symbols.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace albrisa {

namespace {

// The corners of a regular polygon around `centre`, the first straight up.
QPolygonF regularPolygon(QPointF centre, qreal radius, int corners) {
    // Angles start at -90 degrees, which is up because y grows downwards; five corners then follow
    // in steps of 72 degrees, at -90, -18, 54, 126 and 198.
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
            // A flat cap's corners lie half a stroke to either side of the line's end, which on a
            // diagonal is stroke / (2 * sqrt 2) along each axis. A box 10 wide has a stroke of 2.8
            // and so an inset of about 0.99.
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
        // The side becomes 0.88 of the box, an area of about 0.774 against the circle's 0.785.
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
        // The flat side lies only cos 36° = 0.809 radii below the centre, so the drop is about
        // 0.095 radii and both top and bottom end up about 0.905 radii from the middle of the box.
        painter.drawPolygon(regularPolygon(centre + QPointF(0, drop), radius, 5));
    }
}

// Half a pixel in, so the antialiased edge stays inside.
QRectF symbolBox(qreal width, qreal height) {
    // The square is centred along the longer side: an item of 10 by 6 gives x from 2.5 to 7.5 and
    // y from 0.5 to 5.5.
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

// The symbol drawn once, and one image node a point showing it.
class SymbolStampNode : public QSGNode {
public:
    // Shared by all child image nodes and owned here alone, so it has to be replaced in step with
    // their texture pointers.
    std::unique_ptr<QSGTexture> stamp;
    qreal side = 0; // the stamp's side in item units: the symbol and a pixel around it
};

PointSymbols::PointSymbols(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag the scene graph would not call updatePaintNode().
    setFlag(ItemHasContents);
    connect(this, &PointSymbols::appearanceChanged, this, [this] {
        appearanceDirty_ = true;
        update();
    });
}

void PointSymbols::setPositions(const QPolygonF& positions) {
    if (positions == positions_) {
        return;
    }
    // The appearance is not marked dirty, so the next frame keeps the texture and only adjusts the
    // nodes.
    positions_ = positions;
    emit positionsChanged();
    update();
}

void PointSymbols::itemChange(ItemChange change, const ItemChangeData& value) {
    // A texture belongs to the window that made it and its pixel size depends on the device pixel
    // ratio, so either change calls for a new one.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        appearanceDirty_ = true;
        update();
    }
    QQuickItem::itemChange(change, value);
}

QSGNode* PointSymbols::updatePaintNode(QSGNode* node, UpdatePaintNodeData*) {
    QQuickWindow* shown = window();
    if (symbol_.isEmpty() || symbolSize_ < 1 || positions_.isEmpty() || !shown) {
        // Deleting the root takes the point nodes and the texture with it; the next call then gets
        // a null node and builds everything anew.
        delete node;
        return nullptr;
    }
    auto* root = static_cast<SymbolStampNode*>(node);
    if (!root) {
        root = new SymbolStampNode;
        // A new root has no texture, even if an earlier root had already cleared the flag.
        appearanceDirty_ = true;
    }
    const qreal ratio = shown->effectiveDevicePixelRatio();
    if (appearanceDirty_) {
        appearanceDirty_ = false;
        // One unit of margin on each side: a symbol of size 8 gives a side of 10, which at a ratio
        // of 1.5 is an image of 15 pixels.
        root->side = symbolSize_ + 2;
        const int pixels = int(std::ceil(root->side * ratio));
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is made into a texture.
            QPainter painter(&image);
            painter.scale(ratio, ratio);
            paintSymbol(painter, symbolBox(symbolSize_, symbolSize_).translated(1, 1), symbol_,
                        color_);
        }
        // This frees the old texture, so the existing nodes must be given the new one before the
        // frame is drawn.
        root->stamp.reset(shown->createTextureFromImage(image));
        for (QSGNode* child = root->firstChild(); child; child = child->nextSibling()) {
            static_cast<QSGImageNode*>(child)->setTexture(root->stamp.get());
        }
    }
    int points = root->childCount();
    // Nodes are interchangeable until placed, so only the difference in number is removed or added
    // at the end: going from 10 points to 7 deletes three nodes and reuses the rest.
    for (; points > int(positions_.size()); --points) {
        QSGNode* last = root->lastChild();
        root->removeChildNode(last);
        delete last;
    }
    for (; points < int(positions_.size()); ++points) {
        QSGImageNode* point = shown->createImageNode();
        point->setOwnsTexture(false);
        point->setFiltering(QSGTexture::Linear);
        point->setTexture(root->stamp.get());
        root->appendChildNode(point);
    }
    // Whole device pixels, so that the stamp is shown as drawn.
    const qreal half = root->side / 2;
    QSGNode* child = root->firstChild();
    // The two loops above made the number of children equal to the number of positions, so child
    // is not null inside this loop.
    for (const QPointF& position : positions_) {
        // At a ratio of 2 and a side of 10, x = 10.3 gives 5.3 * 2 = 10.6, rounded to 11 device
        // pixels, so the corner is at 5.5.
        const QPointF corner(std::round((position.x() - half) * ratio) / ratio,
                             std::round((position.y() - half) * ratio) / ratio);
        static_cast<QSGImageNode*>(child)->setRect(QRectF(corner, QSizeF(root->side, root->side)));
        child = child->nextSibling();
    }
    return root;
}

} // namespace albrisa
