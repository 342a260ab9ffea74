/*
 * Maps between the map's world and the view, where a world point p is drawn at offset + scale * p.
 * World positions, a drag's displacement included, feed the fit; the zoom, the drag and the dot
 * lattice work from the camera's scale and offset. Nothing here keeps state.
 */
#include "views/browse/MapGeometry.h"

#include <algorithm>
#include <cmath>

namespace zelk {

MapCamera MapCamera::zoomed(double factor, QPointF anchor) const
{
    // At a limit `next` equals `scale`, so k is 1 and the offset stays put.
    const double next = std::clamp(factor * scale, minScale, maxScale);
    const double k = next / scale;
    // Keeps the world point under the anchor still: doubling the scale from 1 with offset 0 and
    // anchor 100 gives offset -100, and world 100 is drawn at 100 again.
    return MapCamera{next, anchor - k * (anchor - offset)};
}

MapCamera MapCamera::interpolated(const MapCamera &to, double t) const
{
    return MapCamera{scale + (to.scale - scale) * t, offset + (to.offset - offset) * t};
}

namespace MapGeometry {

QPointF worldPoint(const GraphNode &node, const Displacements &moved)
{
    return QPointF(node.x * worldWidth, node.y * worldHeight) + moved.value(node.id);
}

std::optional<MapCamera> fit(const QList<GraphNode> &nodes, const Displacements &moved, QSizeF view)
{
    if (!(view.width() > 0))
        return std::nullopt;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QPointF p = worldPoint(nodes[i], moved);
        minX = i == 0 ? p.x() : std::min(minX, p.x());
        maxX = i == 0 ? p.x() : std::max(maxX, p.x());
        minY = i == 0 ? p.y() : std::min(minY, p.y());
        maxY = i == 0 ? p.y() : std::max(maxY, p.y());
    }
    const double w = std::max(1.0, maxX - minX);
    const double h = std::max(1.0, maxY - minY);
    // Leaves 100 on each side: nodes spanning 1600 by 600 in a 1000 by 800 view give min(0.5, 1).
    // A view under 200 makes this negative, which the clamp lifts to minScale.
    const double s = std::clamp(std::min((view.width() - 200) / w, (view.height() - 200) / h), MapCamera::minScale,
                                MapCamera::fitMaxScale);
    return MapCamera{s, QPointF(view.width() * 0.5 - s * (minX + w * 0.5), view.height() * 0.5 - s * (minY + h * 0.5))};
}

QPointF dragged(QPointF start, QPointF translation, double scale)
{
    // View distance becomes world distance: 30 at scale 0.5 moves the node 60.
    return start + translation / scale;
}

double dotStep(double scale)
{
    // Scale 0.25 gives 6, doubled to 24. The scale must be above zero, or the doubling never ends.
    double step = 24 * scale;
    while (step < 14)
        step *= 2;
    return step;
}

QList<QPointF> dotCorners(const QRectF &area, const MapCamera &camera)
{
    const double step = dotStep(camera.scale);
    // The lattice runs through the offset; the first dot lies up to a step before the area.
    const double x0 = area.left() + std::fmod(camera.offset.x() - area.left(), step) - step;
    // fmod keeps its dividend's sign and stays under a step, so taking one off always starts
    // before the edge.
    const double y0 = area.top() + std::fmod(camera.offset.y() - area.top(), step) - step;
    QList<QPointF> corners;
    corners.reserve(qsizetype((area.width() / step + 2) * (area.height() / step + 2)));
    for (double y = y0; y < area.bottom(); y += step)
        for (double x = x0; x < area.right(); x += step)
            corners.append(QPointF(x, y));
    return corners;
}

double nodeScale(double scale)
{
    return std::min(1.6, std::max(0.6, scale));
}

double radius(Bucket role)
{
    switch (role) {
    case Bucket::projects: return 13;
    case Bucket::areas: return 11;
    default: return 8;
    }
}

} // namespace MapGeometry

} // namespace zelk
