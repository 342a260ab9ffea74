#include "design/Shapes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zelk::Shapes {

namespace {

// How far from its corner a continuous corner starts, in radii.
constexpr qreal cornerReach = 1.28195;
// Where a circular corner passes the diagonal, in radii from the corner: 1 − 1/√2.
constexpr qreal circleDepth = 0.29289;

} // namespace

namespace {

// A continuous corner's reach along each edge and its handles, for a rectangle and a radius.
struct Corner
{
    qreal radius;
    qreal reach;
    qreal control;
};

Corner cornerOf(const QRectF &r, qreal radius)
{
    const qreal half = std::min(r.width(), r.height()) / 2;
    radius = std::clamp(radius, qreal(0), half);
    // reach: where the corner curve meets the edge; control: its two handles. The handles are
    // chosen so that the curve's middle lies where the circular corner's would.
    const qreal reach = std::min(radius * cornerReach, half);
    const qreal control = std::clamp((8 * circleDepth * radius - reach) / 3, qreal(0), reach);
    return {radius, reach, control};
}

} // namespace

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const QRectF r = rect.normalized();
    const auto [shown, reach, control] = cornerOf(r, radius);
    if (shown <= 0) {
        path.addRect(r);
        return path;
    }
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

namespace {

bool whole(qreal value) { return value == std::floor(value); }

// A rectangle on whole device pixels: its edges cover whole pixels, so only its corners need
// antialiasing. `large` asks for a large one only.
bool onPixels(const QPainter &painter, const QRectF &r, bool large = true)
{
    // A small filled shape is cheaper as one path than as pieces.
    if (large && r.width() * r.height() < 64 * 64)
        return false;
    const QTransform device = painter.deviceTransform();
    return device.type() <= QTransform::TxTranslate && whole(device.dx()) && whole(device.dy()) && whole(r.x())
        && whole(r.y()) && whole(r.width()) && whole(r.height());
}

// The part of the rounded rectangle `r` inside one of its corner squares of side `side` (0 top
// right, 1 bottom right, 2 bottom left, 3 top left): the shape's own corner curve, drawn in the
// direction the whole shape draws it, closed along the square's pixel edges, so each pixel in
// the square is covered as by the whole shape.
void addCornerPiece(QPainterPath &path, const QRectF &r, const Corner &corner, qreal side, int which)
{
    const auto [radius, reach, control] = corner;
    const qreal x0 = r.left(), x1 = r.right(), y0 = r.top(), y1 = r.bottom();
    switch (which) {
    case 0:
        path.moveTo(x1 - side, y0);
        path.lineTo(x1 - reach, y0);
        path.cubicTo(x1 - control, y0, x1, y0 + control, x1, y0 + reach);
        path.lineTo(x1, y0 + side);
        path.lineTo(x1 - side, y0 + side);
        break;
    case 1:
        path.moveTo(x1, y1 - side);
        path.lineTo(x1, y1 - reach);
        path.cubicTo(x1, y1 - control, x1 - control, y1, x1 - reach, y1);
        path.lineTo(x1 - side, y1);
        path.lineTo(x1 - side, y1 - side);
        break;
    case 2:
        path.moveTo(x0 + side, y1);
        path.lineTo(x0 + reach, y1);
        path.cubicTo(x0 + control, y1, x0, y1 - control, x0, y1 - reach);
        path.lineTo(x0, y1 - side);
        path.lineTo(x0 + side, y1 - side);
        break;
    default:
        path.moveTo(x0, y0 + side);
        path.lineTo(x0, y0 + reach);
        path.cubicTo(x0, y0 + control, x0 + control, y0, x0 + reach, y0);
        path.lineTo(x0 + side, y0);
        path.lineTo(x0 + side, y0 + side);
        break;
    }
    path.closeSubpath();
}

// The four corners, each its own path (a path costs by the area it spans, not only its
// edges), then the straight parts as rectangles. `inner` with its corner, when set, is cut out
// of each corner: the squares moved in from `r`'s corners by `inset`.
void paintPieces(QPainter &painter, const QRectF &r, const Corner &corner, qreal side, const QList<QRectF> &rects,
                 const QColor &color, const QRectF &inner = {}, const Corner &innerCorner = {}, qreal inset = 0)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (int which = 0; which < 4; ++which) {
        QPainterPath piece;
        addCornerPiece(piece, r, corner, side, which);
        if (!inner.isNull()) {
            addCornerPiece(piece, inner, innerCorner, side - inset, which);
            piece.setFillRule(Qt::OddEvenFill);
        }
        painter.drawPath(piece);
    }
    for (const QRectF &part : rects)
        if (!part.isEmpty())
            fillRect(painter, part, color);
    painter.restore();
}

} // namespace

void raisedCapsule(QPainter &painter, const QRectF &box, const QColor &color)
{
    for (int step = 2; step >= 1; --step)
        painter.fillPath(capsule(box.translated(0, 1).adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0)),
                         QColor(0, 0, 0, 10 * (3 - step)));
    painter.fillPath(capsule(box), color);
}

void fillRect(QPainter &painter, const QRectF &rect, const QColor &color)
{
    // A rectangle is blended one span per row, and past about a hundred spans the painter
    // shares them out to other threads: for a narrow one that costs far more than the blending,
    // so a narrow one on whole pixels is filled in runs of rows it keeps on its own thread.
    constexpr int run = 64;
    const QTransform device = painter.deviceTransform();
    if (rect.width() > 8 || rect.height() <= run || device.type() > QTransform::TxTranslate || !whole(device.dx())
        || !whole(device.dy()) || !whole(rect.y()) || !whole(rect.height())) {
        painter.fillRect(rect, color);
        return;
    }
    for (qreal top = rect.top(); top < rect.bottom(); top += run)
        painter.fillRect(QRectF(rect.left(), top, rect.width(), std::min<qreal>(run, rect.bottom() - top)), color);
}

void fill(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    const QRectF r = rect.normalized();
    const Corner corner = cornerOf(r, radius);
    const qreal side = std::ceil(corner.reach);
    // On whole pixels the straight middle is plain rectangles and only the corners are drawn
    // as a path: the same pixels at far less cost for a large shape.
    if (corner.radius > 0 && 2 * side <= r.width() && 2 * side <= r.height() && onPixels(painter, r)) {
        paintPieces(painter, r, corner, side,
                    {QRectF(r.left() + side, r.top(), r.width() - 2 * side, r.height()),
                     QRectF(r.left(), r.top() + side, side, r.height() - 2 * side),
                     QRectF(r.right() - side, r.top() + side, side, r.height() - 2 * side)},
                    color);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(roundedRect(rect, radius));
    painter.restore();
}

void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width)
{
    const QRectF r = rect.normalized();
    const QRectF inner = r.adjusted(width, width, -width, -width);
    const Corner corner = cornerOf(r, radius);
    // As `roundedRect(inner, …)` takes it.
    const Corner innerCorner = inner.width() > 0 && inner.height() > 0 ? cornerOf(inner, std::max(radius - width, qreal(0)))
                                                                       : Corner{0, 0, 0};
    const qreal side = std::ceil(std::max(corner.reach, width + innerCorner.reach));
    // On whole pixels a line of whole pixels is plain rectangles along the edges, and only
    // the corners of the ring are drawn as a path, however small the shape: a ring as one path
    // gives the painter so many spans that it hands them to other threads, which costs more
    // than the pieces.
    if (corner.radius > 0 && innerCorner.radius > 0 && whole(width) && 2 * side <= r.width() && 2 * side <= r.height()
        && onPixels(painter, r, false)) {
        const qreal across = r.width() - 2 * side, down = r.height() - 2 * side;
        paintPieces(painter, r, corner, side,
                    {QRectF(r.left() + side, r.top(), across, width), QRectF(r.left() + side, r.bottom() - width, across, width),
                     QRectF(r.left(), r.top() + side, width, down), QRectF(r.right() - width, r.top() + side, width, down)},
                    color, inner, innerCorner, width);
        return;
    }
    // The ring between the outline and the outline moved in by `width`, filled: the same line
    // as a pen of that width along the middle, at a fraction of a stroke's cost.
    QPainterPath ring = roundedRect(rect, radius);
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
