// The miniature of a whole diagram, as the diagram cards and the pictures of diagram embeds in
// notes show it: connections as straight runs along their routes, pen drawings, then the nodes
// on top, optionally with their texts, scaled to fit the area less a margin (never above 0.6)
// and centred. Draws no background; a diagram without nodes or drawings draws nothing.
#pragma once

#include "diagram/Diagram.h"

#include <QPainter>
#include <QRectF>
#include <optional>

namespace zelk {

struct DiagramThumbnail
{
    static constexpr qreal margin = 12;
    static constexpr qreal largestScale = 0.6;

    // Where the diagram lands in an area of this size: scale and offset (diagram point p is
    // drawn at p × scale + offset); none for a diagram with nothing to draw.
    struct Placement
    {
        qreal scale = 1;
        QPointF offset;

        QPointF map(QPointF point) const { return point * scale + offset; }
        QRectF map(const QRectF &rect) const;
    };
    static std::optional<Placement> placement(const Diagram &diagram, QSizeF area);

    // Draws into `area` with the colours of the dark or the light appearance.
    static void paint(QPainter &painter, const Diagram &diagram, const QRectF &area, bool showsLabels, bool dark);
};

} // namespace zelk
