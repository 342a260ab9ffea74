// The shapes every control is drawn with: rounded rectangles with continuous (smooth) corners,
// capsules, and hairline borders laid inside a shape's edge so they never widen it.
// Pure geometry and painting helpers; no state.
#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace zelk::Shapes {

// A rounded rectangle whose corners ease into the straight edges instead of meeting them with
// a circular arc: each corner is one cubic curve starting about 1.28 × radius from the corner,
// its middle where a circular corner of that radius would be. A radius of half the shorter
// side or more gives a capsule with round ends.
QPainterPath roundedRect(const QRectF &rect, qreal radius);
QPainterPath capsule(const QRectF &rect);
// The chosen segment of a picker: a capsule of `color` over a soft shadow, black at 8 %, one
// point down and softened over two points.
void raisedCapsule(QPainter &painter, const QRectF &box, const QColor &color);

// Fills the rectangle as QPainter::fillRect does, a tall narrow one (a line) more cheaply.
void fillRect(QPainter &painter, const QRectF &rect, const QColor &color);
// Fills the rounded rectangle.
void fill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);
// Strokes a line of `width` lying wholly inside the rounded rectangle's edge.
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color,
                  qreal width = 1.0);

} // namespace zelk::Shapes
