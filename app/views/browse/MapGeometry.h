// Where the connection map puts things, apart from painting: the world of 620 by 500 points
// the layout spreads over, the camera (scale and offset) with its zoom and fit, node drags, the
// dot lattice and the size nodes are drawn at. Pure values; no widgets.
#pragma once

#include "services/ConnectionMap.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QPointF>
#include <QSizeF>
#include <optional>

namespace zelk {

// View point = world point × scale + offset, axis by axis.
struct MapCamera
{
    static constexpr double minScale = 0.3;
    static constexpr double maxScale = 3.0;
    // A fit never zooms in further than this, whatever the zoom limit.
    static constexpr double fitMaxScale = 1.2;

    double scale = 1.0;
    QPointF offset;

    QPointF toView(QPointF world) const { return world * scale + offset; }
    QPointF toWorld(QPointF view) const { return (view - offset) / scale; }
    // Zoomed by `factor` (the scale kept within its limits) so the world point under `anchor`
    // stays there; at a limit nothing moves.
    MapCamera zoomed(double factor, QPointF anchor) const;
    // Both values a fraction `t` of the way to `to`.
    MapCamera interpolated(const MapCamera &to, double t) const;

    friend bool operator==(const MapCamera &, const MapCamera &) = default;
};

namespace MapGeometry {

inline constexpr double worldWidth = 620;
inline constexpr double worldHeight = 500;
// Movement before a press turns into a drag: of a node, of the empty canvas.
inline constexpr double nodeDragDistance = 3;
inline constexpr double panDistance = 2;

// Dragged nodes' displacements from their layout places, in world units, by node id.
using Displacements = QHash<QString, QPointF>;

QPointF worldPoint(const GraphNode &node, const Displacements &moved);
// The camera that centres the box of the nodes' world points with 100 points to spare on each
// side, its scale kept within 0.3 and 1.2; nothing while the view has no width.
std::optional<MapCamera> fit(const QList<GraphNode> &nodes, const Displacements &moved, QSizeF view);
// A node's displacement after a drag of `translation` view points that began at `start`.
QPointF dragged(QPointF start, QPointF translation, double scale);

// The lattice step: 24 points scaled, doubled until at least 14.
double dotStep(double scale);
// The lattice's dots are circles this wide.
inline constexpr double dotDiameter = 2;
// The top-left corner of every dot of the lattice over `area` of the view, row by row.
QList<QPointF> dotCorners(const QRectF &area, const MapCamera &camera);

// Nodes are drawn at the zoom, but never below 0.6 or above 1.6 of their size.
double nodeScale(double scale);
// The circle's radius at natural size: projects 13, areas 11, the rest 8.
double radius(Bucket role);

} // namespace MapGeometry

} // namespace zelk
