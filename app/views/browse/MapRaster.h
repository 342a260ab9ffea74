// The map's hot drawing done straight into a premultiplied ARGB32 image without QPainter:
// thousands of thin translucent lines, the dot lattice and the nodes' ready-drawn pictures,
// which Qt's raster engine would draw one span batch at a time, fanning each out to the global
// thread pool. Device pixels throughout; nothing is drawn outside the clip given. The work is
// split over a few helper threads of the map's own; the caller works too and waits for them.
// Call from one thread at a time per image.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <functional>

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

// A premultiplied ARGB32 picture placed at a whole pixel, drawn over what lies beneath it.
struct Sprite
{
    const QImage *image;
    QPoint at;
};

class DotStamp;

// Everything of one picture, in the order it is drawn: the dots, the strokes, the sprites.
struct Scene
{
    const QImage *base = nullptr; // the picture to start from, the image's size; else transparent
    const DotStamp *dots = nullptr;
    QList<QPointF> dotCorners; // the top-left corner of each dot's square
    QList<Stroke> strokes;
    QList<Sprite> sprites;
};

// Clears `clip` of `image` (premultiplied ARGB32) to transparent, or copies the base's pixels
// there, and draws the scene over it, tile by tile on the helpers and the caller: the same as
// drawing each part after the other over the whole clip, composed by source over.
void paint(QImage &image, const QRect &clip, const Scene &scene);

// Runs `piece` for each index below `count` on the helper threads while the caller runs `own`
// and then takes pieces too; returns once all have run.
void alongside(int count, const std::function<void(int)> &piece, const std::function<void()> &own = {});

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
    // The same over raw pixels, `clip` lying inside them; safe on threads drawing apart.
    void stamp(uchar *bits, qsizetype stride, const QRect &clip, QPointF topLeft) const;
    // The pixels a stamp at `topLeft` may touch.
    QRect reach(QPointF topLeft) const;

private:
    static constexpr int phases = 8;
    double m_diameter = 0;
    QColor m_color;
    int m_side = 0;
    QList<QImage> m_sprites; // phases × phases, row-major by vertical phase
};

} // namespace zelk::MapRaster
