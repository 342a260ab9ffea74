// The map's hot drawing done straight into a premultiplied ARGB32 image without QPainter:
// thousands of thin translucent lines and the dot lattice, which Qt's raster engine strokes one
// span batch at a time, fanning each out to the global thread pool. Device pixels throughout;
// nothing is drawn outside the clip given. The lines are split over a few helper threads of the
// map's own; the caller works too and waits for them. Call from one thread at a time per image.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>

namespace zelk::MapRaster {

// A straight line `width` across with square caps (QPen's default) in a solid colour.
struct Stroke
{
    QPointF from, to;
    double width;
    QColor color;
};

// Blends the strokes, in order, over the pixels of `image` (premultiplied ARGB32) inside `clip`.
// A pixel's coverage is the line's area over it, so a stroke looks as QPainter's antialiased one
// does, and overlapping strokes compose as separate drawings.
void strokeLines(QImage &image, const QRect &clip, const QList<Stroke> &strokes);

// Moves the whole picture by whole pixels; what moves in from outside is left as it was.
void scroll(QImage &image, int dx, int dy);

// A filled antialiased circle rendered once per eighth of a pixel of placement, then stamped.
class DotStamp
{
public:
    DotStamp() = default;
    DotStamp(double diameter, QColor color);

    bool matches(double diameter, QColor color) const { return m_diameter == diameter && m_color == color; }
    // Blends the circle whose bounding square starts at `topLeft` over `image` inside `clip`.
    void stamp(QImage &image, const QRect &clip, QPointF topLeft) const;

private:
    static constexpr int phases = 8;
    double m_diameter = 0;
    QColor m_color;
    int m_side = 0;
    QList<QImage> m_sprites; // phases × phases, row-major by vertical phase
};

} // namespace zelk::MapRaster
