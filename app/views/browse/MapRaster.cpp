#include "views/browse/MapRaster.h"

#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace zelk::MapRaster {

namespace {

// Each premultiplied channel of `x` times `a` / 256, `a` in 0…256.
inline quint32 scaled(quint32 x, uint a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    return (x & 0xff00ff00) | t;
}

// Source over, the source first scaled by `coverage` (0…256).
inline void blend(quint32 &dst, quint32 src, uint coverage)
{
    const quint32 s = scaled(src, coverage);
    dst = s + scaled(dst, 256 - qAlpha(s));
}

// Cuts the segment to `box` (Liang–Barsky); false when nothing is left.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &box)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x() - box.left()) || !edge(dx, box.right() - a.x()) || !edge(-dy, a.y() - box.top())
        || !edge(dy, box.bottom() - a.y()))
        return false;
    const QPointF start = a;
    a = start + t0 * QPointF(dx, dy);
    b = start + t1 * QPointF(dx, dy);
    return true;
}

// Truncation after a bias floors any coordinate a picture can hold, without a library call.
constexpr double bias = 1 << 20;
inline int floorOf(double v)
{
    return int(qint64(v + bias) - qint64(bias));
}
// `v` in 1/2³² of a pixel, floored.
inline qint64 fixed(double v)
{
    return qint64((v + bias) * 4294967296.0) - (qint64(bias) << 32);
}
constexpr qint64 one = qint64(1) << 32;

// A stroke made ready: the ends pushed out by the square caps and ordered along the axis it
// runs most along (its major axis), its colour premultiplied, the box of pixels it may touch.
struct Prepared
{
    QPointF from, to;
    bool xMajor;
    double slope; // minor per major
    qint64 half;  // half the band across the major axis: width / cos of the angle to it, halved
    double margin;
    quint32 color;
    double left, top, right, bottom;
};

// Where a stroke's pixels lie, addressed along its axes, and the band of the minor axis to keep.
struct Target
{
    uchar *bits;
    qsizetype majorStep, minorStep;
    int minorFirst, minorLast;
};

// Blends one column across the major axis: the band around `centre`, times `share` / 256.
inline void column(const Target &target, int p, qint64 centre, qint64 half, qint64 share, quint32 color)
{
    const qint64 top = centre - half, bottom = centre + half;
    const int q0 = int(top >> 32), q1 = int((bottom - 1) >> 32);
    uchar *line = target.bits + p * target.majorStep;
    const auto put = [&](int q, qint64 covered) {
        if (q < target.minorFirst || q > target.minorLast)
            return;
        const uint coverage = uint((covered * share + (one >> 1)) >> 32);
        if (coverage > 0)
            blend(*reinterpret_cast<quint32 *>(line + q * target.minorStep), color, coverage);
    };
    if (q0 == q1) {
        put(q0, bottom - top);
        return;
    }
    put(q0, (qint64(q0 + 1) << 32) - top);
    for (int q = q0 + 1; q < q1; ++q)
        put(q, one);
    put(q1, bottom - (qint64(q1) << 32));
}

// One stroke over the pixels of `area`. Walks the major axis a pixel at a time; across it the
// line covers a band, and each pixel gets its share of the band.
void rasterize(const Target &target, const QRect &area, const Prepared &stroke)
{
    QPointF from = stroke.from, to = stroke.to;
    const double m = stroke.margin;
    if (!clipSegment(from, to, QRectF(area).adjusted(-m, -m, m, m)))
        return;
    const bool xMajor = stroke.xMajor;
    const double start = xMajor ? from.x() : from.y(), end = xMajor ? to.x() : to.y();
    const double base = xMajor ? from.y() : from.x();
    const int first = std::max(xMajor ? area.left() : area.top(), floorOf(start));
    const int last = std::min(xMajor ? area.right() : area.bottom(), -floorOf(-end) - 1);
    const auto centreAt = [&](double major) { return fixed(base + (major - start) * stroke.slope); };
    // The two end columns by the share the stroke covers; those between whole, stepping the centre.
    const auto partial = [&](int p) {
        const double lo = std::max(double(p), start), hi = std::min(double(p + 1), end);
        if (hi > lo)
            column(target, p, centreAt((lo + hi) / 2), stroke.half, qint64((hi - lo) * 256 + 0.5), stroke.color);
    };
    const int wholeFirst = std::max(first, -floorOf(-start)), wholeLast = std::min(last, floorOf(end) - 1);
    for (int p = first; p <= last && p < wholeFirst; ++p)
        partial(p);
    if (wholeFirst <= wholeLast) {
        qint64 centre = centreAt(wholeFirst + 0.5);
        const qint64 step = qint64(std::llround(stroke.slope * 4294967296.0));
        for (int p = wholeFirst; p <= wholeLast; ++p, centre += step)
            column(target, p, centre, stroke.half, 256, stroke.color);
    }
    for (int p = std::max(first, std::max(wholeFirst, wholeLast + 1)); p <= last; ++p)
        partial(p);
}

// Tiles small enough to stay in cache while every stroke crossing them is drawn.
constexpr int tileWidth = 256, tileHeight = 128;

// Pieces of one drawing taken by whoever is free: the caller and the helpers. `busy` counts the
// pieces under way, raised before a piece is claimed.
struct Job
{
    std::function<void(int)> piece;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<int> busy{0};

    void work()
    {
        for (;;) {
            ++busy;
            const int index = next++;
            if (index < count)
                piece(index);
            if (--busy == 0)
                busy.notify_all();
            if (index >= count)
                return;
        }
    }
};

// A few threads of the map's own, apart from the global pool Qt's raster engine fans out to.
QThreadPool &helperPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 3));
        pool.setExpiryTimeout(2000);
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

int helperCount()
{
    return helperPool().maxThreadCount();
}

// The sprite's pixels inside `tile`, blended over the image's.
void blit(uchar *bits, qsizetype stride, const QRect &tile, const Sprite &sprite)
{
    const QRect area = tile & QRect(sprite.at, sprite.image->size());
    for (int row = area.top(); row <= area.bottom(); ++row) {
        auto *dst = reinterpret_cast<quint32 *>(bits + row * stride);
        const auto *src = reinterpret_cast<const quint32 *>(sprite.image->constScanLine(row - sprite.at.y()));
        for (int col = area.left(); col <= area.right(); ++col)
            if (const quint32 s = src[col - sprite.at.x()])
                blend(dst[col], s, 256);
    }
}

// What each tile draws: cleared or copied first (or neither), then dots, strokes and sprites,
// each in order within the tile, so each pixel is fetched from memory about once.
struct TileWork
{
    const QList<Prepared> &strokes;
    const Scene *scene = nullptr; // null: strokes only, over what is there
    uchar *bits;                  // taken once by the caller: QImage::bits() may detach
    qsizetype stride;
    QRect area;
};

int tileColumns(const QRect &area)
{
    return (area.width() + tileWidth - 1) / tileWidth;
}

void drawTile(const TileWork &work, int index)
{
    uchar *bits = work.bits;
    const qsizetype stride = work.stride;
    const QRect &area = work.area;
    const int columns = tileColumns(area);
    const QRect tile =
        QRect(area.left() + index % columns * tileWidth, area.top() + index / columns * tileHeight, tileWidth, tileHeight)
        & area;
    if (const Scene *scene = work.scene) {
        for (int line = tile.top(); line <= tile.bottom(); ++line) {
            auto *dst = reinterpret_cast<quint32 *>(bits + line * stride) + tile.left();
            if (scene->base)
                std::memcpy(dst, reinterpret_cast<const quint32 *>(scene->base->constScanLine(line)) + tile.left(),
                            size_t(tile.width()) * 4);
            else
                std::fill_n(dst, tile.width(), 0u);
        }
        if (scene->dots)
            for (const QPointF &corner : scene->dotCorners)
                if (scene->dots->reach(corner).intersects(tile))
                    scene->dots->stamp(bits, stride, tile, corner);
    }
    const double left = tile.left(), top = tile.top(), right = tile.right() + 1.0, bottom = tile.bottom() + 1.0;
    const Target across{bits, 4, stride, tile.top(), tile.bottom()};
    const Target down{bits, stride, 4, tile.left(), tile.right()};
    for (const Prepared &stroke : work.strokes)
        if (stroke.right > left && stroke.left < right && stroke.bottom > top && stroke.top < bottom)
            rasterize(stroke.xMajor ? across : down, tile, stroke);
    if (work.scene)
        for (const Sprite &sprite : work.scene->sprites)
            if (QRect(sprite.at, sprite.image->size()).intersects(tile))
                blit(bits, stride, tile, sprite);
}

QList<Prepared> prepare(const QList<Stroke> &strokes, const QRect &area)
{
    QList<Prepared> prepared;
    prepared.reserve(strokes.size());
    for (const Stroke &stroke : strokes) {
        const QPointF d = stroke.to - stroke.from;
        const double length = std::hypot(d.x(), d.y());
        if (!(stroke.width > 0) || !(length > 1e-9) || !std::isfinite(length))
            continue;
        // The square caps reach half the width past each end.
        const QPointF along = d / length * (stroke.width / 2);
        QPointF from = stroke.from - along, to = stroke.to + along;
        const bool xMajor = std::abs(d.x()) >= std::abs(d.y());
        if (xMajor ? from.x() > to.x() : from.y() > to.y())
            std::swap(from, to);
        const double major = std::abs(xMajor ? d.x() : d.y());
        const double margin = stroke.width + 2;
        const QRectF box = QRectF(from, to).normalized().adjusted(-margin, -margin, margin, margin);
        if (!box.intersects(QRectF(area)))
            continue;
        prepared.append(Prepared{from, to, xMajor, xMajor ? d.y() / d.x() : d.x() / d.y(),
                                 fixed(stroke.width * length / major / 2) - fixed(0), margin,
                                 qPremultiply(stroke.color.rgba()), box.left(), box.top(), box.right(), box.bottom()});
    }
    return prepared;
}

void drawRows(QImage &image, const QRect &area, const QList<Stroke> &strokes, const Scene *scene)
{
    const QList<Prepared> prepared = prepare(strokes, area);
    const TileWork work{prepared, scene, image.bits(), image.bytesPerLine(), area};
    alongside((area.height() + tileHeight - 1) / tileHeight * tileColumns(area), [&](int index) { drawTile(work, index); });
}

} // namespace

void strokeLines(QImage &image, const QRect &clip, const QList<Stroke> &strokes)
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const QRect area = clip & image.rect();
    if (area.isEmpty() || strokes.isEmpty())
        return;
    drawRows(image, area, strokes, nullptr);
}

void paint(QImage &image, const QRect &clip, const Scene &scene)
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const QRect area = clip & image.rect();
    if (area.isEmpty())
        return;
    drawRows(image, area, scene.strokes, &scene);
}

void alongside(int count, const std::function<void(int)> &piece, const std::function<void()> &own)
{
    if (count <= 0) {
        if (own)
            own();
        return;
    }
    auto job = std::make_shared<Job>();
    job->piece = piece;
    job->count = count;
    // Helpers take pieces as they come free; the caller works too and never waits for a helper
    // that has not begun, only for pieces under way. A helper that begins late finds none left.
    const int helping = std::min(own ? count : count - 1, helperCount());
    for (int i = 0; i < helping; ++i)
        helperPool().start([job] { job->work(); });
    if (own)
        own();
    job->work();
    for (int busy = job->busy.load(); busy > 0; busy = job->busy.load())
        job->busy.wait(busy);
}

void scroll(QImage &image, int dx, int dy)
{
    const int w = image.width(), h = image.height();
    if (std::abs(dx) >= w || std::abs(dy) >= h || (!dx && !dy))
        return;
    const int depth = image.depth() / 8;
    const qsizetype bytes = qsizetype(w - std::abs(dx)) * depth;
    const qsizetype to = qsizetype(std::max(dx, 0)) * depth, from = qsizetype(std::max(-dx, 0)) * depth;
    // Rows are copied away from the side they move towards, so none is read after it is written.
    const auto row = [&](int y) { std::memmove(image.scanLine(y) + to, image.constScanLine(y - dy) + from, size_t(bytes)); };
    if (dy > 0)
        for (int y = h - 1; y >= dy; --y)
            row(y);
    else
        for (int y = 0; y < h + dy; ++y)
            row(y);
}

DotStamp::DotStamp(double diameter, QColor color)
    : m_diameter(diameter), m_color(color), m_side(int(std::ceil(diameter)) + 2)
{
    m_sprites.reserve(phases * phases);
    for (int y = 0; y < phases; ++y)
        for (int x = 0; x < phases; ++x) {
            QImage sprite(m_side, m_side, QImage::Format_ARGB32_Premultiplied);
            sprite.fill(Qt::transparent);
            QPainter painter(&sprite);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(QRectF(double(x) / phases, double(y) / phases, diameter, diameter));
            painter.end();
            m_sprites.append(sprite);
        }
}

QRect DotStamp::reach(QPointF topLeft) const
{
    return QRect(int(std::floor(topLeft.x())), int(std::floor(topLeft.y())), m_side + 1, m_side + 1);
}

void DotStamp::stamp(QImage &image, const QRect &clip, QPointF topLeft) const
{
    stamp(image.bits(), image.bytesPerLine(), clip & image.rect(), topLeft);
}

void DotStamp::stamp(uchar *bits, qsizetype stride, const QRect &clip, QPointF topLeft) const
{
    if (m_sprites.isEmpty())
        return;
    int x = int(std::floor(topLeft.x())), y = int(std::floor(topLeft.y()));
    int px = int(std::lround((topLeft.x() - x) * phases)), py = int(std::lround((topLeft.y() - y) * phases));
    if (px == phases)
        px = 0, ++x;
    if (py == phases)
        py = 0, ++y;
    const QRect area = clip & QRect(x, y, m_side, m_side);
    if (area.isEmpty())
        return;
    const QImage &sprite = m_sprites[py * phases + px];
    for (int row = area.top(); row <= area.bottom(); ++row) {
        auto *dst = reinterpret_cast<quint32 *>(bits + row * stride);
        const auto *src = reinterpret_cast<const quint32 *>(sprite.constScanLine(row - y));
        for (int col = area.left(); col <= area.right(); ++col)
            if (const quint32 s = src[col - x])
                blend(dst[col], s, 256);
    }
}

} // namespace zelk::MapRaster
