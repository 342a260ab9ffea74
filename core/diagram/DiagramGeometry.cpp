/*
 * Answers spatial questions about a diagram: which node lies at or near a point, how far the
 * content extends, and which points a connection runs through. For a route, the two nodes give
 * facing sides, sides fixed on the connection override them, anchor turns the sides into end
 * points, and curve or elbow fills in the rest. Frames are normalized before use, so a negative
 * width or height is measured like its positive counterpart. Apart from remove, nothing here
 * changes the diagram; the node lookups return pointers into its list, which hold only while that
 * list is unchanged.
 */
#include "diagram/DiagramGeometry.h"

#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

bool isHorizontal(DiagramSide side)
{
    return side == DiagramSide::left || side == DiagramSide::right;
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

} // namespace

const DiagramNode *DiagramGeometry::node(const Diagram &diagram, QStringView id)
{
    for (const DiagramNode &node : diagram.nodes) {
        if (node.id == id)
            return &node;
    }
    return nullptr;
}

DiagramNode *DiagramGeometry::node(Diagram &diagram, QStringView id)
{
    for (DiagramNode &node : diagram.nodes) {
        if (node.id == id)
            return &node;
    }
    return nullptr;
}

// Left and top edges belong to the frame, right and bottom do not, so two nodes side by side never
// both claim their common edge. For a frame at (0,0) of 100 by 50, (0,0) is inside and (100,25) is
// not. A frame without width or height contains nothing.
bool DiagramGeometry::contains(const QRectF &frame, QPointF point)
{
    const QRectF r = frame.normalized();
    return point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom();
}

// Unlike QRectF::united, this does not ignore a rectangle of zero size. bounds depends on that to
// grow a box from single points: (0,0) and (10,5) give a box of 10 by 5.
QRectF DiagramGeometry::united(const QRectF &a, const QRectF &b)
{
    const QRectF r = a.normalized();
    const QRectF s = b.normalized();
    const double left = std::min(r.left(), s.left());
    const double top = std::min(r.top(), s.top());
    const double right = std::max(r.right(), s.right());
    const double bottom = std::max(r.bottom(), s.bottom());
    return QRectF(left, top, right - left, bottom - top);
}

const DiagramNode *DiagramGeometry::node(const Diagram &diagram, QPointF at)
{
    // Searched from the end, so where nodes overlap the one later in the list is found.
    for (auto it = diagram.nodes.rbegin(); it != diagram.nodes.rend(); ++it) {
        if (contains(it->frame(), at))
            return &*it;
    }
    return nullptr;
}

const DiagramNode *DiagramGeometry::node(const Diagram &diagram, QPointF near, double margin,
                                         const std::optional<QString> &excluding)
{
    // First pass: a node containing the point wins over any that is merely close, whatever the
    // margin. The loop runs to the end so that the last match is kept, as in the search by point
    // alone.
    const DiagramNode *inside = nullptr;
    for (const DiagramNode &node : diagram.nodes) {
        if (excluding && node.id == *excluding)
            continue;
        if (contains(node.frame(), near))
            inside = &node;
    }
    if (inside)
        return inside;

    const DiagramNode *nearest = nullptr;
    double best = 0;
    for (const DiagramNode &node : diagram.nodes) {
        if (excluding && node.id == *excluding)
            continue;
        const QRectF r = node.frame().normalized();
        // Distance to the frame along each axis, zero while the point is within its span. For a
        // frame at (0,0) of 100 by 50 and the point (103,54), dx is 3, dy is 4 and d is 5, so a
        // margin of 5 still finds it.
        const double dx = std::max({r.left() - near.x(), near.x() - r.right(), 0.0});
        const double dy = std::max({r.top() - near.y(), near.y() - r.bottom(), 0.0});
        const double d = std::sqrt(dx * dx + dy * dy);
        // The strict comparison keeps the earlier node when two are equally near.
        if (d <= margin && (!nearest || d < best)) {
            nearest = &node;
            best = d;
        }
    }
    return nearest;
}

// Takes the connections at either end along with the nodes, so none is left pointing to a removed
// node. Ids that match no node have no error here; DiagramChanges checks them beforehand.
void DiagramGeometry::remove(Diagram &diagram, const QSet<QString> &nodes)
{
    if (nodes.isEmpty())
        return;
    diagram.nodes.removeIf([&](const DiagramNode &node) { return nodes.contains(node.id); });
    diagram.edges.removeIf([&](const DiagramEdge &edge) {
        return nodes.contains(edge.fromNode) || nodes.contains(edge.toNode);
    });
}

std::vector<QPointF> DiagramGeometry::points(const DiagramStroke &stroke)
{
    std::vector<QPointF> result;
    result.reserve(stroke.points.size());
    for (const std::vector<double> &point : stroke.points) {
        // Entries without exactly two numbers are skipped, so the result can be shorter than the
        // stored list.
        if (point.size() == 2)
            result.emplace_back(point[0], point[1]);
    }
    return result;
}

std::optional<QRectF> DiagramGeometry::bounds(const DiagramStroke &stroke)
{
    std::optional<QRectF> box;
    for (const std::vector<double> &point : stroke.points) {
        if (point.size() != 2)
            continue;
        // A point becomes a rectangle of zero size. A stroke with one usable point therefore has
        // an empty box at that place, while one with none has no box at all.
        const QRectF dot(point[0], point[1], 0, 0);
        box = box ? united(*box, dot) : dot;
    }
    return box;
}

std::optional<QRectF> DiagramGeometry::bounds(const Diagram &diagram)
{
    // Empty for a diagram without nodes and usable strokes. Connections are not counted, so a
    // routed line may reach outside the box.
    std::optional<QRectF> box;
    for (const DiagramNode &node : diagram.nodes)
        box = box ? united(*box, node.frame()) : node.frame().normalized();
    for (const DiagramStroke &stroke : diagram.strokes) {
        if (const auto strokeBox = bounds(stroke))
            box = box ? united(*box, *strokeBox) : *strokeBox;
    }
    return box;
}

// The middle of the given side: for a frame at (0,0) of 100 by 50, right gives (100,25).
QPointF DiagramGeometry::anchor(const DiagramNode &node, DiagramSide side)
{
    const QRectF r = node.frame().normalized();
    const double midX = r.left() + r.width() / 2;
    const double midY = r.top() + r.height() / 2;
    switch (side) {
    case DiagramSide::top: return {midX, r.top()};
    case DiagramSide::right: return {r.right(), midY};
    case DiagramSide::bottom: return {midX, r.bottom()};
    case DiagramSide::left: return {r.left(), midY};
    }
    return {};
}

// Unit vector pointing out of the node. The y axis grows downwards, so top is negative.
QPointF DiagramGeometry::direction(DiagramSide side)
{
    switch (side) {
    case DiagramSide::top: return {0, -1};
    case DiagramSide::right: return {1, 0};
    case DiagramSide::bottom: return {0, 1};
    case DiagramSide::left: return {-1, 0};
    }
    return {};
}

std::pair<DiagramSide, DiagramSide> DiagramGeometry::facingSides(const DiagramNode &a, const DiagramNode &b)
{
    const QRectF ra = a.frame().normalized();
    const QRectF rb = b.frame().normalized();
    // Compares centres, not edges. The axis with the larger offset decides: dx -80 and dy 50 give
    // left for `a` and right for `b`. Equal offsets count as horizontal, and two nodes with the
    // same centre get right and left.
    const double dx = (rb.left() + rb.width() / 2) - (ra.left() + ra.width() / 2);
    const double dy = (rb.top() + rb.height() / 2) - (ra.top() + ra.height() / 2);
    if (std::fabs(dx) >= std::fabs(dy))
        return dx >= 0 ? std::pair{DiagramSide::right, DiagramSide::left}
                       : std::pair{DiagramSide::left, DiagramSide::right};
    return dy >= 0 ? std::pair{DiagramSide::bottom, DiagramSide::top}
                   : std::pair{DiagramSide::top, DiagramSide::bottom};
}

std::optional<std::vector<QPointF>> DiagramGeometry::route(const Diagram &diagram, const DiagramEdge &edge)
{
    const DiagramNode *start = node(diagram, edge.fromNode);
    const DiagramNode *end = node(diagram, edge.toNode);
    // A connection whose start or end node is not in the diagram has no route.
    if (!start || !end)
        return std::nullopt;
    return route(*start, *end, edge);
}

std::vector<QPointF> DiagramGeometry::route(const DiagramNode &start, const DiagramNode &end, const DiagramEdge &edge)
{
    const auto [facingStart, facingEnd] = facingSides(start, end);
    // Decided separately for each end: one may be fixed while the other still follows the
    // positions of the nodes.
    const DiagramSide s1 = edge.fromSide.value_or(facingStart);
    const DiagramSide s2 = edge.toSide.value_or(facingEnd);
    const QPointF p = anchor(start, s1);
    const QPointF q = anchor(end, s2);
    if (edge.line == DiagramLine::elbow)
        return elbow(p, s1, q, s2);
    return curve(p, s1, q, s2);
}

std::vector<QPointF> DiagramGeometry::curve(QPointF p, DiagramSide s1, QPointF q, DiagramSide s2)
{
    // How far the control points stand off from the ends: 0.45 of the distance, kept between 36
    // and 160. A distance of 200 gives 90, 50 gives 36 instead of 22.5, and 400 gives 160 instead
    // of 180. The negated comparison also turns NaN into 36.
    double d = 0.45 * distance(p, q);
    if (d > 160)
        d = 160;
    else if (!(d > 36))
        d = 36;
    // Each control point lies straight out from its side, so the curve leaves and enters the nodes
    // at right angles to them.
    const QPointF c1 = p + d * direction(s1);
    const QPointF c2 = q + d * direction(s2);
    std::vector<QPointF> points;
    points.reserve(curveSegments + 1);
    // Samples a cubic Bézier curve at equal steps of t, both ends included, which gives
    // curveSegments + 1 points. At t = 0.5 the four weights are 1/8, 3/8, 3/8 and 1/8.
    for (int k = 0; k <= curveSegments; ++k) {
        const double t = double(k) / curveSegments;
        const double u = 1 - t;
        points.push_back(u * u * u * p + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * q);
    }
    // The ends are exact, not the sum's rounding of them.
    points.front() = p;
    points.back() = q;
    return points;
}

std::vector<QPointF> DiagramGeometry::elbow(QPointF p, DiagramSide s1, QPointF q, DiagramSide s2)
{
    // A short straight piece out of each side, so that the line turns clear of the node and not on
    // its edge.
    const QPointF o1 = p + elbowStub * direction(s1);
    const QPointF o2 = q + elbowStub * direction(s2);
    const bool opposite = (s1 == DiagramSide::right && s2 == DiagramSide::left)
                          || (s1 == DiagramSide::left && s2 == DiagramSide::right)
                          || (s1 == DiagramSide::bottom && s2 == DiagramSide::top)
                          || (s1 == DiagramSide::top && s2 == DiagramSide::bottom);
    // Ends in line with each other on opposite sides need no bends: right at (100,25) to left at
    // (200,25) is just these two points. The coordinates are compared exactly, so a slight offset
    // gets the full elbow.
    if ((p.x() == q.x() || p.y() == q.y()) && opposite)
        return {p, q};

    std::vector<QPointF> points{p, o1};
    if (isHorizontal(s1) && isHorizontal(s2)) {
        // Both ends run sideways, so the crossing piece is vertical and halfway between the stubs.
        // From right at (100,25) to left at (300,125) the stubs cancel out and it stands at x 200,
        // from y 25 to y 125.
        const double mx = (o1.x() + o2.x()) / 2;
        points.emplace_back(mx, o1.y());
        points.emplace_back(mx, o2.y());
    } else if (!isHorizontal(s1) && !isHorizontal(s2)) {
        // The same turned by a quarter: both ends run up or down, and the crossing piece is
        // horizontal at the middle height.
        const double my = (o1.y() + o2.y()) / 2;
        points.emplace_back(o1.x(), my);
        points.emplace_back(o2.x(), my);
    } else if (isHorizontal(s1)) {
        // One end runs sideways and the other up or down, so a single corner joins them: it takes
        // the height of the first stub and the x of the second. The last branch mirrors this for a
        // vertical start.
        points.emplace_back(o2.x(), o1.y());
    } else {
        points.emplace_back(o1.x(), o2.y());
    }
    points.push_back(o2);
    points.push_back(q);
    return points;
}

} // namespace zelk
