// Where things are on a diagram: lookups by id and by position, removal of nodes with their
// connections, bounds, anchors, facing sides and the curve and elbow routes of connections.
// Pure functions of their inputs; they return points and never draw.
#pragma once

#include "diagram/Diagram.h"

#include <QSet>
#include <utility>

namespace zelk {

struct DiagramGeometry
{
    // Elbow lines run this far straight out of a side before they turn.
    static constexpr double elbowStub = 24;
    static constexpr int curveSegments = 32;

    // The first node with this id; null when there is none. Valid until `diagram.nodes` changes.
    static const DiagramNode *node(const Diagram &diagram, QStringView id);
    static DiagramNode *node(Diagram &diagram, QStringView id);
    // The topmost (last) node whose frame holds the point; left and top edges are inside,
    // right and bottom edges outside.
    static const DiagramNode *node(const Diagram &diagram, QPointF at);
    // The node a dragged connection end would attach to: one holding the point (topmost),
    // else the nearest within `margin` (the earliest among equals).
    static const DiagramNode *node(const Diagram &diagram, QPointF near, double margin,
                                   const std::optional<QString> &excluding = std::nullopt);

    // Removes the nodes and every connection that starts or ends at one; strokes stay.
    static void remove(Diagram &diagram, const QSet<QString> &nodes);

    // Every node frame and every stroke's bounds; none when there is nothing to hold.
    static std::optional<QRectF> bounds(const Diagram &diagram);

    // The middle of that side of the node's frame.
    static QPointF anchor(const DiagramNode &node, DiagramSide side);
    // The side of `a` facing `b` and the side of `b` facing `a`.
    static std::pair<DiagramSide, DiagramSide> facingSides(const DiagramNode &a, const DiagramNode &b);
    static QPointF direction(DiagramSide side);

    // The drawn path of a connection; none when either of its nodes is missing.
    static std::optional<std::vector<QPointF>> route(const Diagram &diagram, const DiagramEdge &edge);
    // The same between the connection's two nodes, for callers that have looked them up.
    static std::vector<QPointF> route(const DiagramNode &start, const DiagramNode &end, const DiagramEdge &edge);
    // A cubic curve leaving `from` straight out of `fromSide` and arriving straight into `toSide`:
    // always 33 points.
    static std::vector<QPointF> curve(QPointF from, DiagramSide fromSide, QPointF to, DiagramSide toSide);
    // Horizontal and vertical segments with a stub out of each side: 2, 5 or 6 points.
    static std::vector<QPointF> elbow(QPointF from, DiagramSide fromSide, QPointF to, DiagramSide toSide);

    // The stroke's points of exactly two numbers, in order.
    static std::vector<QPointF> points(const DiagramStroke &stroke);
    static std::optional<QRectF> bounds(const DiagramStroke &stroke);

    // Frame containment with the edge rule above (a negative size is normalised first).
    static bool contains(const QRectF &frame, QPointF point);
    // Union that keeps rectangles of zero size (a one-point stroke counts).
    static QRectF united(const QRectF &a, const QRectF &b);
};

} // namespace zelk
