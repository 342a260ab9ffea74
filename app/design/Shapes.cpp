#include "design/Shapes.h"

#include <QPainter>
#include <algorithm>

namespace zelk::Shapes {

namespace {

// How far from its corner a continuous corner starts, in radii.
constexpr qreal cornerReach = 1.28195;
// Where a circular corner passes the diagonal, in radii from the corner: 1 − 1/√2.
constexpr qreal circleDepth = 0.29289;

} // namespace

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const qreal half = std::min(r.width(), r.height()) / 2;
    radius = std::clamp(radius, qreal(0), half);
    if (radius <= 0) {
        path.addRect(r);
        return path;
    }
    // reach: where the corner curve meets the edge; control: its two handles. The handles are
    // chosen so that the curve's middle lies where the circular corner's would.
    const qreal reach = std::min(radius * cornerReach, half);
    const qreal control = std::clamp((8 * circleDepth * radius - reach) / 3, qreal(0), reach);
    const qreal x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();

    path.moveTo(x0 + reach, y0);
    path.lineTo(x1 - reach, y0);
    path.cubicTo(x1 - control, y0, x1, y0 + control, x1, y0 + reach);
    path.lineTo(x1, y1 - reach);
    path.cubicTo(x1, y1 - control, x1 - control, y1, x1 - reach, y1);
    path.lineTo(x0 + reach, y1);
    path.cubicTo(x0 + control, y1, x0, y1 - control, x0, y1 - reach);
    path.lineTo(x0, y0 + reach);
    path.cubicTo(x0, y0 + control, x0 + control, y0, x0 + reach, y0);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF &rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void fill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(roundedRect(rect, radius));
    painter.restore();
}

void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width)
{
    // The ring between the outline and the outline moved in by `width`, filled: the same line
    // as a pen of that width along the middle, at a fraction of a stroke's cost.
    QPainterPath ring = roundedRect(rect, radius);
    const QRectF inner = rect.normalized().adjusted(width, width, -width, -width);
    // A line as wide as the shape fills it.
    if (inner.width() > 0 && inner.height() > 0)
        ring.addPath(roundedRect(inner, std::max(radius - width, qreal(0))));
    ring.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(ring);
    painter.restore();
}

} // namespace zelk::Shapes
