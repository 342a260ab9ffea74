/*
 * Fits a diagram into a rectangle and paints it in layers. placement() works out one scale and
 * offset from the diagram's bounds, and paint() sends edges, strokes, node frames and labels
 * through that same mapping, so the layers stay aligned. The painter itself is never scaled, so
 * line widths and font sizes are given in the painter's own units. The drawing order decides what
 * covers what: a node hides the ends of the edges that run under it.
 */
#include "design/DiagramThumbnail.h"

#include "design/DiagramPrimitives.h"
#include "design/Theme.h"

#include "diagram/DiagramGeometry.h"

#include <QFontMetricsF>
#include <algorithm>

namespace zelk {

QRectF DiagramThumbnail::Placement::map(const QRectF &rect) const
{
    return QRectF(map(rect.topLeft()), rect.size() * scale);
}

std::optional<DiagramThumbnail::Placement> DiagramThumbnail::placement(const Diagram &diagram, QSizeF area)
{
    const std::optional<QRectF> box = DiagramGeometry::bounds(diagram);
    if (!box)
        return std::nullopt;
    // The tighter side wins, so neither overflows, and the floor of 1 keeps a flat box from
    // dividing by zero. For a 1000 by 400 box in a 560 by 240 area: min(0.6, 536 / 1000, 216 /
    // 400) = 0.536.
    const qreal scale = std::min({largestScale, (area.width() - 2 * margin) / std::max(1.0, box->width()),
                                  (area.height() - 2 * margin) / std::max(1.0, box->height())});
    // Solves centre × scale + offset = middle of the area.
    return Placement{scale, QPointF(area.width() / 2, area.height() / 2) - box->center() * scale};
}

void DiagramThumbnail::paint(QPainter &painter, const Diagram &diagram, const QRectF &area, bool showsLabels, bool dark)
{
    std::optional<Placement> place = placement(diagram, area.size());
    if (!place)
        return;
    // placement() knows only the area's size, so its origin is added here.
    place->offset += area.topLeft();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    painter.setPen(QPen(Theme::ink3.resolved(dark), 1));
    for (const DiagramEdge &edge : diagram.edges) {
        const std::optional<std::vector<QPointF>> route = DiagramGeometry::route(diagram, edge);
        if (!route || route->empty())
            continue;
        QPolygonF line;
        for (const QPointF &point : *route)
            line << place->map(point);
        painter.drawPolyline(line);
    }

    for (const DiagramStroke &stroke : diagram.strokes) {
        std::vector<QPointF> points = DiagramGeometry::points(stroke);
        for (QPointF &point : points)
            point = place->map(point);
        const QColor colour = stroke.color ? DiagramPalette::colors(stroke.color).stroke : Theme::ink.resolved(dark);
        painter.strokePath(smoothPath(points), QPen(colour, 1));
    }

    for (const DiagramNode &node : diagram.nodes) {
        const QPainterPath outline = NodeOutline{node.shape}.path(place->map(node.frame()));
        const DiagramColors colours = DiagramPalette::colors(node.color);
        painter.fillPath(outline, colours.fill.resolved(dark));
        painter.strokePath(outline, QPen(colours.stroke, 1));
    }

    if (showsLabels) {
        // The text shrinks with the diagram but stops at 8: at scale 0.5, 14 would give 7.
        const QFont font = Theme::font(std::max(8.0, 14 * place->scale), QFont::Medium);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(Theme::ink.resolved(dark));
        constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
        for (const DiagramNode &node : diagram.nodes) {
            if (!node.text || node.text->isEmpty())
                continue;
            const QRectF frame = place->map(node.frame());
            const QRectF room = frame.adjusted(3, 2, -3, -2);
            if (room.width() <= 0 || room.height() <= 0)
                continue;
            // Measured within the node, drawn in a box of that size centred on the node.
            QSizeF measured = metrics.boundingRect(room, flags, *node.text).size();
            measured = measured.boundedTo(room.size());
            QRectF box(QPointF(), measured);
            box.moveCenter(frame.center());
            painter.save();
            // A text too tall for its node is cut at the node's inner room instead of running over
            // its neighbours.
            painter.setClipRect(box);
            painter.drawText(box, flags, *node.text);
            painter.restore();
        }
    }
    painter.restore();
}

} // namespace zelk
