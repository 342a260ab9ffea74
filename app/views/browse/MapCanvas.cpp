/*
 * Draws a graph of nodes and edges from a kept picture, m_layer, which reaches a margin beyond the
 * view, and handles panning, zooming, selecting and dragging. Input changes the camera, the
 * selection or the moved nodes and asks for a repaint; paintEvent() then has updateLayer() choose
 * the cheapest way to a fitting picture: keep, scroll, stretch, compose a drag, or draw anew, here
 * or on a thread. m_version, m_sceneVersion and m_mapVersion rise with changes and tell whether a
 * picture is still wanted. Threads work from copies and report through lookAgain(), so the
 * canvas's members are changed on its own thread.
 */
#include "views/browse/MapCanvas.h"
#include "views/browse/MapInputMonitor.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace zelk {

namespace {

QColor withOpacity(const ZColor &color, qreal opacity)
{
    QColor resolved = color.color();
    resolved.setAlphaF(resolved.alphaF() * opacity);
    return resolved;
}

QColor fillOf(Bucket role)
{
    switch (role) {
    case Bucket::projects: return Theme::accent();
    case Bucket::areas: return Theme::accentSoft().color();
    default: return Qt::white;
    }
}

// Used both to measure the names and to draw them. The two must agree, since a name's picture is
// cut to the measured size.
QFont labelFont(Bucket role)
{
    return Theme::font(12, role == Bucket::projects ? QFont::DemiBold : QFont::Normal);
}

// An icon of 14 in ink2, centred in 30 by 30.
class ZoomButton : public Button
{
public:
    ZoomButton(const QString &icon, const QString &help, QWidget *parent) : Button(QString(), parent), m_icon(icon)
    {
        setFixedSize(30, 30);
        setToolTip(help);
        setAccessibleName(help);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.6 : 1.0);
        Icon::paint(painter, m_icon, QRectF(8, 8, 14, 14), Theme::ink2.color());
    }

private:
    QString m_icon;
};

} // namespace

// --- MapLegend ---

MapLegend::MapLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mapLegend"));
}

void MapLegend::setEntries(const QList<MapLegendEntry> &entries)
{
    m_entries = entries;
    setVisible(!entries.isEmpty());
    // The legend is placed by hand in the canvas's corner and not by a layout, so it has to take
    // its new size itself.
    resize(sizeHint());
    update();
}

// Adds up the same steps that paintEvent() walks: 10 at each end, a dot of 9, a gap of 6, the
// title, and 16 between entries. Titles 40 and 60 wide give 20 + 55 + 91 = 166. A change to one
// method needs the same change in the other.
QSize MapLegend::sizeHint() const
{
    const QFontMetricsF metrics(Theme::font(12));
    qreal width = 20;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        width += (i ? 16 : 0) + 9 + 6 + metrics.horizontalAdvance(m_entries[i].title);
    return QSize(int(std::ceil(width)), 30);
}

void MapLegend::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 8, withOpacity(Theme::panel, 0.9));
    const QFont font = Theme::font(12);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    qreal x = 10;
    for (const MapLegendEntry &entry : m_entries) {
        const QRectF dot(x, (height() - 9) / 2.0, 9, 9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.fill.color());
        painter.drawEllipse(dot);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::accent(), 1.5));
        // The line is 1.5 wide and centred on its path, so moving the path in by half of that
        // keeps the ring inside the dot.
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
        x += 9 + 6;
        const qreal width = metrics.horizontalAdvance(entry.title);
        painter.setPen(Theme::ink2.color());
        // One unit of room beyond the measured advance; the next entry's place does not count it.
        painter.drawText(QRectF(x, 0, width + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, entry.title);
        x += width + 16;
    }
}

// --- MapZoomControls ---

MapZoomControls::MapZoomControls(QWidget *parent)
    : QWidget(parent),
      m_out(new ZoomButton(QStringLiteral("minus"), Catalog::tr("Zoom out"), this)),
      m_level(new Button(QString(), this)),
      m_in(new ZoomButton(QStringLiteral("plus"), Catalog::tr("Zoom in"), this))
{
    setObjectName(QStringLiteral("mapZoomControls"));
    m_out->setObjectName(QStringLiteral("zoomOut"));
    m_in->setObjectName(QStringLiteral("zoomIn"));
    m_level->setObjectName(QStringLiteral("zoomLevel"));
    m_level->setFont(Theme::font(12, QFont::Medium));
    m_level->setFixedSize(52, 30);
    m_level->setToolTip(Catalog::tr("Fit to screen"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_out);
    row->addWidget(m_level);
    row->addWidget(m_in);
    setScale(1);
    resize(sizeHint());
}

void MapZoomControls::setScale(double scale)
{
    // Rounds to the nearest whole percent, halves upwards: a scale of 1.125 shows as 113.
    m_level->setText(Catalog::fill(Catalog::tr("%lld%"), {QString::number(qint64(std::floor(scale * 100 + 0.5)))}));
}

void MapZoomControls::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Shapes::fill(painter, rect(), 8, Theme::panel.color());
    Shapes::strokeInside(painter, rect(), 8, Theme::line.color(), 1);
}

// --- MapCanvas ---

MapCanvas::MapCanvas(QWidget *parent)
    : QWidget(parent), m_legend(new MapLegend(this)), m_controls(new MapZoomControls(this))
{
    setObjectName(QStringLiteral("mapCanvas"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setEasingCurve(hoverEasing());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        update();
    });
    // postpone() starts this timer again at each camera move, so it fires once the camera has been
    // still for settleMs. m_settleDue then lets the next updateLayer() draw exactly instead of
    // reusing the old picture.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_settleDue = true;
        update();
    });
    // 0.8 times 1.25 is 1, so a step out and a step in cancel each other.
    connect(m_controls->zoomOut(), &Button::clicked, this, [this] { zoomFromCenter(0.8); });
    connect(m_controls->zoomIn(), &Button::clicked, this, [this] { zoomFromCenter(1.25); });
    connect(m_controls->level(), &Button::clicked, this, &MapCanvas::fit);
    // Keys always pass: the map takes none, and text typed anywhere must arrive.
    m_monitor = new MapInputMonitor(this);
    m_monitor->onScroll = [this](QPointF points) { pan(points); };
    m_monitor->onMagnify = [this](double factor, QPointF at) { zoom(factor, at); };
}

// A job's thread posts to this canvas as its last act, so both jobs are waited for while the
// canvas is still whole. Calls already queued for it are dropped by Qt when the object goes.
MapCanvas::~MapCanvas()
{
    for (Backdrop *job : {m_backdrop.get(), m_dragJob.get()})
        if (job)
            job->done.wait();
}

QWindow *MapCanvas::monitoredWindow() const
{
    return m_monitor->window();
}

// Replaces the graph and renews all that is stored by node position: the index, the labels and the
// sprites. The selection and the moved nodes are stored by id and carry over to the new map.
void MapCanvas::setMap(const ConnectionMap &map)
{
    m_map = map;
    ++m_mapVersion;
    m_index.clear();
    m_index.reserve(m_map.nodes.size());
    // Goes backwards so that the first of several nodes with one id wins, as a later insert
    // replaces an earlier one: for ids a, b, a the index holds 0 for a.
    for (qsizetype i = m_map.nodes.size() - 1; i >= 0; --i)
        m_index.insert(m_map.nodes[i].id, i);
    rebuildLabels();
    // Sprites are kept by position and their key does not include the name or bucket, so an old
    // one could otherwise pass for a different node's picture.
    m_sprites.clear();
    // The press names its node by id; once that node is gone there is nothing left to drag or
    // select. A press on the background is kept.
    if (m_press && !m_press->node.isEmpty() && !m_index.contains(m_press->node))
        m_press.reset();
    invalidate();
}

// Marks the pictures as outdated. Moving the dragged node raises m_version alone, so the kept
// picture of everything else, checked against m_sceneVersion, stays good for the whole drag.
void MapCanvas::invalidate(bool dragOnly)
{
    ++m_version;
    if (!dragOnly)
        ++m_sceneVersion;
    update();
}

// Keeps one label per node in the order of m_map.nodes, so the same index serves both lists.
void MapCanvas::rebuildLabels()
{
    m_labels.clear();
    m_labels.reserve(m_map.nodes.size());
    for (const GraphNode &node : std::as_const(m_map.nodes)) {
        Label label{QStaticText(node.name), {}};
        // Names are shown letter for letter; left to detect the format, QStaticText could take a
        // name with tags in it for rich text.
        label.text.setTextFormat(Qt::PlainText);
        label.text.setPerformanceHint(QStaticText::AggressiveCaching);
        // Lays the text out with its drawing font now, so size() is right before anything has been
        // painted.
        label.text.prepare(QTransform(), labelFont(node.bucket));
        label.size = label.text.size();
        m_labels.append(label);
    }
}

// m_camera is where the view is going; this is where it is now. Hit tests and painting use this
// one so that they match the screen during an animation.
MapCamera MapCanvas::shownCamera() const
{
    if (m_animation.state() != QAbstractAnimation::Running)
        return m_camera;
    return m_from.interpolated(m_camera, m_progress);
}

void MapCanvas::setSelected(const std::optional<QString> &id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    // A full invalidation, not one for a drag: the selection also changes edges that are part of a
    // drag's kept picture.
    invalidate();
    Q_EMIT selectionChanged();
}

void MapCanvas::setCamera(const MapCamera &camera, int animateMs)
{
    if (animateMs > 0) {
        // Must be read before stop(): once the animation is no longer running, shownCamera()
        // returns the old goal and the view would jump there.
        m_from = shownCamera();
        m_animation.stop();
        m_camera = camera;
        m_progress = 0;
        m_animation.setDuration(animateMs);
        m_animation.start();
    } else {
        m_animation.stop();
        m_camera = camera;
    }
    cameraChanged();
}

void MapCanvas::cameraChanged()
{
    m_controls->setScale(m_camera.scale);
    update();
}

void MapCanvas::zoom(double factor, QPointF anchor)
{
    setCamera(m_camera.zoomed(factor, anchor), 0);
}

void MapCanvas::zoomFromCenter(double factor)
{
    setCamera(m_camera.zoomed(factor, QPointF(width() * 0.5, height() * 0.5)), buttonZoomMs);
}

// The first fit is set at once and later ones glide. Without a result m_didFit stays false, so the
// next paint tries again.
void MapCanvas::fit()
{
    const std::optional<MapCamera> fitted = MapGeometry::fit(m_map.nodes, m_moved, size());
    if (!fitted)
        return;
    setCamera(*fitted, m_didFit ? refitMs : 0);
    m_didFit = true;
}

void MapCanvas::pan(QPointF delta)
{
    MapCamera camera = m_camera;
    camera.offset += delta;
    setCamera(camera, 0);
}

QRectF MapCanvas::circleRect(qsizetype index, QPointF centre, double nodeScale) const
{
    const double r = MapGeometry::radius(m_map.nodes[index].bucket) * nodeScale;
    return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
}

// The name is centred under the circle, and its gap of 4 grows with the node: for radius 10 at
// scale 2 it starts (10 + 4) * 2 = 28 below the centre. Called with an empty point, it gives the
// place relative to the node.
QRectF MapCanvas::labelRect(qsizetype index, QPointF centre, double nodeScale) const
{
    const double r = MapGeometry::radius(m_map.nodes[index].bucket);
    const QSizeF size = m_labels[index].size * nodeScale;
    return QRectF(centre.x() - size.width() / 2, centre.y() + (r + 4) * nodeScale, size.width(), size.height());
}

QString MapCanvas::nodeAt(QPointF point) const
{
    const MapCamera camera = shownCamera();
    const double s = MapGeometry::nodeScale(camera.scale);
    // Later nodes are drawn over earlier ones, so searching from the end finds the one on top.
    // Both the circle and the name count as the node.
    for (qsizetype i = m_map.nodes.size() - 1; i >= 0; --i) {
        const QPointF centre = camera.toView(MapGeometry::worldPoint(m_map.nodes[i], m_moved));
        const double r = MapGeometry::radius(m_map.nodes[i].bucket) * s;
        if (QLineF(centre, point).length() <= r || labelRect(i, centre, s).contains(point))
            return m_map.nodes[i].id;
    }
    return {};
}

std::optional<QPointF> MapCanvas::viewPoint(const QString &id) const
{
    const auto found = m_index.constFind(id);
    if (found == m_index.cend())
        return std::nullopt;
    return shownCamera().toView(MapGeometry::worldPoint(m_map.nodes[*found], m_moved));
}

// The theme colours the pictures are made with. Comparing them with the stored style is how a
// change of look is noticed, since it raises no version.
MapCanvas::LayerStyle MapCanvas::currentStyle()
{
    return {Theme::line.color().rgba(), withOpacity(Theme::shade, 0.12).rgba(), Theme::accent().rgba(),
            Theme::accentSoft().color().rgba(), Theme::ink.color().rgba(), Theme::ink2.color().rgba()};
}

bool MapCanvas::layerCovers(const MapCamera &camera) const
{
    const double k = camera.scale / m_layerCamera.scale;
    const QRectF layer(QPointF(-m_layerPad, -m_layerPad) / m_layerRatio, QSizeF(m_layer.size()) / m_layerRatio);
    const QRectF moved((layer.topLeft() - m_layerCamera.offset) * k + camera.offset, layer.size() * k);
    return moved.contains(QRectF(rect()));
}

// Ends the waiting for the camera to settle. The result is true so that updateLayer() can return
// it directly for an exact picture.
bool MapCanvas::rested()
{
    m_settle.stop();
    m_settleDue = false;
    return true;
}

bool MapCanvas::postpone(const MapCamera &camera)
{
    // Only a move postpones the exact picture; a repaint for anything else does not.
    if (!m_settle.isActive() || camera != m_scaledCamera)
        m_settle.start();
    m_scaledCamera = camera;
    return false;
}

// Brings m_layer as close to the camera as can be done without a stall, and returns true when it
// can be drawn unshifted and unscaled. The cases run from cheapest to dearest and each relies on
// those before it having been ruled out, so their order matters.
bool MapCanvas::updateLayer(const MapCamera &camera)
{
    const qreal ratio = devicePixelRatioF();
    const int pad = int(std::ceil(layerMargin * ratio));
    // The picture is in device pixels with the margin on all four sides: a view 800 wide at ratio
    // 2 with a pad of 40 makes 800 * 2 + 80 = 1680 pixels.
    const QSize device(int(std::ceil(width() * ratio)) + 2 * pad, int(std::ceil(height() * ratio)) + 2 * pad);
    const LayerStyle style = currentStyle();
    // Says that the picture's content is up to date, whatever camera it was drawn for; the camera
    // is compared separately below.
    const bool current = !m_layer.isNull() && m_layer.size() == device && m_layerRatio == ratio && m_layerVersion == m_version
                         && m_layerStyle == style;
    const bool dragging = m_press && m_press->dragging && !m_press->node.isEmpty();
    // Nothing to show yet (the first picture, or the first since the canvas was hidden): the
    // background shows while the picture is drawn on a thread, as a later one is; over many
    // nodes, drawing it here would hold the window as it opens.
    if ((m_layer.isNull() || m_layerBlank) && !dragging) {
        if (m_layer.size() != device || !m_layerBlank) {
            m_layer = QImage(device, QImage::Format_ARGB32_Premultiplied);
            m_layer.fill(Qt::transparent);
        }
        // These fields are set before drawBehind() because devicePoints(), sceneOf() and the
        // sprite keys read the ratio, pad and style from them.
        m_layer.setDevicePixelRatio(ratio);
        m_layerBlank = true;
        m_layerRatio = ratio;
        m_layerPad = pad;
        m_layerStyle = style;
        m_layerCamera = camera;
        return drawBehind(camera);
    }
    // m_layerApprox marks the picture a drag left behind. It stays on the screen after the button
    // is released until its exact successor is ready.
    if (current && camera == m_layerCamera)
        return m_layerApprox && !dragging ? drawBehind(camera) : rested();
    // A node's drag moves it over a kept picture of all else but its edges; the picture drawn
    // so orders its edges over the others', and is drawn again exactly once the drag ends.
    const bool sameLayer = !m_layer.isNull() && m_layer.size() == device && m_layerRatio == ratio && m_layerStyle == style;
    if (dragging && sameLayer && camera == m_layerCamera)
        return drawDragged(camera);
    if (current && camera.scale == m_layerCamera.scale) {
        // A pan moves the picture by whole device pixels and draws only the strips laid bare.
        // A pan by a fraction of one (a fractional screen scale) lands on the nearest whole
        // pixel, at most half a pixel off, until the camera rests.
        const QPointF shift = (camera.offset - m_layerCamera.offset) * ratio;
        // At ratio 1.5 a pan by 1 is 1.5 device pixels; the picture then moves by 2, which stands
        // for an offset of 2 / 1.5, about 1.33.
        const int dx = int(std::lround(shift.x())), dy = int(std::lround(shift.y()));
        const bool whole = std::abs(shift.x() - dx) < 1e-6 && std::abs(shift.y() - dy) < 1e-6;
        // A shift by a fraction passes while the camera moves; once the settle timer has fired it
        // goes on to an exact drawing. A shift as large as the picture leaves nothing to reuse.
        if ((whole || !m_settleDue) && std::abs(dx) < device.width() && std::abs(dy) < device.height()) {
            MapCamera moved = m_layerCamera;
            moved.offset += QPointF(dx, dy) / ratio;
            // Takes the camera itself instead of the recomputed offset, so that rounding in the
            // division cannot make the equality test fail at the next paint.
            if (whole)
                moved = camera;
            MapRaster::scroll(m_layer, dx, dy);
            // The strip lies on the side the picture moved away from: dx = 5 bares the 5 columns
            // at the left, dx = -5 the 5 columns from w - 5 on.
            const int w = device.width(), h = device.height();
            if (dx)
                renderLayer(m_layer, dx > 0 ? QRect(0, 0, dx, h) : QRect(w + dx, 0, -dx, h), moved);
            if (dy)
                renderLayer(m_layer, dy > 0 ? QRect(0, 0, w, dy) : QRect(0, h + dy, w, -dy), moved);
            // Records the camera the pixels really stand for, which may differ from the wanted one
            // by part of a pixel.
            m_layerCamera = moved;
            return whole ? rested() : postpone(camera);
        }
    }
    // While the camera keeps moving otherwise (a zoom) the last picture is shown moved and
    // scaled; once it rests a moment, it is drawn again exactly behind it.
    if (current && !m_settleDue && layerCovers(camera))
        return postpone(camera);
    // The camera has rested, yet the old picture still fills the view, so it stays up while its
    // exact successor is made.
    if (current && layerCovers(camera))
        return drawBehind(camera);
    // A new map (the vault changed) leaves the picture before on the screen while its own is
    // drawn on a thread: over many nodes, drawing it here would hold the window.
    if (sameLayer && !dragging && m_layerMapVersion != m_mapVersion && layerCovers(camera))
        return drawBehind(camera);
    // The last resort draws everything here and now: the size, ratio or colours changed, or the
    // old picture no longer covers the view. All the fields describing the layer are renewed
    // together, as the tests above compare each of them.
    rested();
    m_back = QImage();
    m_layerApprox = false;
    m_layerBlank = false;
    if (m_layer.size() != device)
        m_layer = QImage(device, QImage::Format_ARGB32_Premultiplied);
    m_layer.setDevicePixelRatio(ratio);
    m_layerRatio = ratio;
    m_layerPad = pad;
    m_layerVersion = m_version;
    m_layerStyle = style;
    m_layerCamera = camera;
    m_layerMapVersion = m_mapVersion;
    renderLayer(m_layer, m_layer.rect(), camera);
    return true;
}

// Works in steps spread over several paints: collect a finished job, draw the missing sprites
// piece by piece, then start a thread. It returns true in the call that puts the finished picture
// in place and false until then, with lookAgain() bringing about the next call.
bool MapCanvas::drawBehind(const MapCamera &camera)
{
    // A picture under way is shown once done if it is still the one wanted, else dropped; its
    // end asks for another look.
    if (m_backdrop) {
        if (!m_backdrop->drawn.load(std::memory_order_acquire))
            return false;
        // The flag is set shortly before the thread's function ends, so this wait is brief; the
        // job must not be freed while that function still runs.
        m_backdrop->done.wait();
        const std::unique_ptr<Backdrop> done = std::move(m_backdrop);
        if (done->camera == camera && done->version == m_version && done->image.size() == m_layer.size()) {
            // The replaced picture becomes the spare buffer for the next one, which saves
            // allocating an image of the same size each time.
            m_back = std::exchange(m_layer, std::move(done->image));
            m_layer.setDevicePixelRatio(m_layerRatio);
            m_layerCamera = camera;
            m_layerVersion = done->version;
            m_layerMapVersion = done->mapVersion;
            m_layerApprox = false;
            m_layerBlank = false;
            return rested();
        }
        // The camera or content has moved on, so the picture is not shown, but its memory serves
        // for the next.
        m_back = std::move(done->image);
    }
    // The nodes' pictures first, here (names need this thread's fonts), for a share of each
    // frame: at least a piece, and another only while one more as long as the last fits.
    if (m_backCamera != camera || m_backVersion != m_version) {
        // These two name the picture that m_backStale belongs to. Later calls for the same picture
        // carry on with the rest of the list; a new camera or version starts it afresh.
        m_backCamera = camera;
        m_backVersion = m_version;
        QList<std::pair<qsizetype, QPoint>> shown;
        m_backStale.clear();
        placeNodes(devicePoints(camera), camera, m_layer.rect(), shown, m_backStale);
    }
    QElapsedTimer clock;
    clock.start();
    for (qint64 last = 0; !m_backStale.isEmpty();) {
        const qsizetype piece = std::min<qsizetype>(spritePiece, m_backStale.size());
        drawSprites(m_backStale.first(piece));
        m_backStale.remove(0, piece);
        const qint64 now = clock.nsecsElapsed();
        // Takes the last piece's time as the guess for the next. With a budget of 4 ms and pieces
        // of 1.5 ms, the first leaves room (1.5 + 1.5 = 3), and after the second it stops (3 + 1.5
        // = 4.5).
        if (!m_backStale.isEmpty() && now + (now - last) >= qint64(pieceBudgetMs) * 1000000) {
            QMetaObject::invokeMethod(this, &MapCanvas::lookAgain, Qt::QueuedConnection);
            return false;
        }
        last = now;
    }
    // Then the whole picture on a thread of its own.
    m_backdrop = drawApart(camera, Part::all, m_back.size() == m_layer.size() ? std::exchange(m_back, QImage()) : QImage());
    // Set after the thread has started, which is sound because its function does not read the
    // versions; this thread alone compares them.
    m_backdrop->version = m_version;
    m_backdrop->mapVersion = m_mapVersion;
    return false;
}

// Starts a thread that paints one picture and returns the job that owns everything it uses. The
// given image is reused as the target if its size fits.
std::unique_ptr<MapCanvas::Backdrop> MapCanvas::drawApart(const MapCamera &camera, Part part, QImage image)
{
    // From copies of all it draws with, so nothing here changes under it.
    auto job = std::make_unique<Backdrop>();
    job->scene = sceneOf(m_layer.size(), m_layer.rect(), camera, part);
    job->dots = m_dot;
    // The scene came with pointers into this canvas; here and in the loops below they are turned
    // to the job's own copies. Copying a QImage shares its pixels until one side writes, so this
    // costs little.
    job->scene.dots = job->scene.dots ? &job->dots : nullptr;
    job->pictures.reserve(job->scene.sprites.size());
    for (const MapRaster::Sprite &sprite : std::as_const(job->scene.sprites))
        job->pictures.append(*sprite.image);
    // A separate loop, so that the pointers are taken once the list is full and its elements no
    // longer move.
    for (qsizetype i = 0; i < job->pictures.size(); ++i)
        job->scene.sprites[i].image = &job->pictures[i];
    job->image = image.size() == m_layer.size() ? std::move(image) : QImage(m_layer.size(), QImage::Format_ARGB32_Premultiplied);
    job->camera = camera;
    // The Backdrop stays at the same address when the unique_ptr is moved, so the thread may keep
    // this plain pointer.
    Backdrop *drawing = job.get();
    job->done = std::async(std::launch::async, [this, drawing] {
        MapRaster::paint(drawing->image, drawing->image.rect(), drawing->scene);
        // Pairs with the acquire loads in drawBehind() and prepareDrag(): whoever sees true also
        // sees the finished pixels.
        drawing->drawn.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(this, &MapCanvas::lookAgain, Qt::QueuedConnection);
    });
    return job;
}

// Starts the picture of everything but the pressed node's edges and the nodes themselves, ahead of
// a drag that may follow. m_press must be set and name a node, since sceneOf() reads it.
void MapCanvas::prepareDrag()
{
    // At most one at a time; a press that finds one under way leaves the drag to draw its own.
    if (m_dragJob && !m_dragJob->drawn.load(std::memory_order_acquire))
        return;
    m_dragJob.reset();
    // The layer gives the picture its size and ratio, so there must be one; while an animation
    // runs, the camera on screen is not yet m_camera.
    if (m_layer.isNull() || m_animation.state() == QAbstractAnimation::Running)
        return;
    m_dragJob = drawApart(m_camera, Part::base, std::exchange(m_dragBase, QImage()));
    // The scene version and not m_version, which each step of the drag raises.
    m_dragJob->version = m_sceneVersion;
    m_dragJob->node = m_press->node;
}

// Composes a frame of a drag in two parts: the kept base with the dots and the other edges, then
// the dragged node's edges and all nodes. The result is false because the edges are not in list
// order, which is also why m_layerApprox is set.
bool MapCanvas::drawDragged(const MapCamera &camera)
{
    const QString &node = m_press->node;
    // The picture begun at the press, once it is the one wanted.
    if (m_dragJob && m_dragJob->node == node && m_dragJob->camera == camera && m_dragJob->version == m_sceneVersion
        && m_dragJob->image.size() == m_layer.size()) {
        // The job may still be drawing; waiting for its end is preferred to starting the same
        // picture over.
        m_dragJob->done.wait();
        m_dragBase = std::move(m_dragJob->image);
        m_dragBaseNode = node;
        m_dragBaseCamera = camera;
        m_dragBaseVersion = m_sceneVersion;
        m_dragJob.reset();
    }
    if (m_dragBase.size() != m_layer.size() || m_dragBaseNode != node || m_dragBaseCamera != camera
        || m_dragBaseVersion != m_sceneVersion) {
        // No matching picture was prepared, so the base is drawn here once and then serves each
        // later frame until the camera, the scene or the node changes.
        if (m_dragBase.size() != m_layer.size())
            m_dragBase = QImage(m_layer.size(), QImage::Format_ARGB32_Premultiplied);
        m_dragBaseNode = node;
        m_dragBaseCamera = camera;
        m_dragBaseVersion = m_sceneVersion;
        renderLayer(m_dragBase, m_dragBase.rect(), camera, Part::base);
    }
    renderLayer(m_layer, m_layer.rect(), camera, Part::dragged);
    m_layerBlank = false;
    // Recorded as up to date, so that once the drag ends the layer can stay on the screen while
    // the exact picture is made.
    m_layerVersion = m_version;
    m_layerMapVersion = m_mapVersion;
    m_layerApprox = true;
    rested();
    return false;
}

void MapCanvas::lookAgain()
{
    update();
    Q_EMIT pictureReady();
}

void MapCanvas::renderLayer(QImage &into, const QRect &area, const MapCamera &camera, Part part)
{
    MapRaster::paint(into, area, sceneOf(into.size(), area, camera, part));
}

// Gathers what MapRaster::paint() needs for one area, in device pixels. It also refreshes the dot
// stamp and the sprites that area needs. The scene points into m_dot, m_sprites and m_dragBase, so
// it must be painted before they change, or be given copies as drawApart() does.
MapRaster::Scene MapCanvas::sceneOf(QSize size, const QRect &area, const MapCamera &camera, Part part)
{
    const qreal ratio = m_layerRatio;
    const QPointF pad(m_layerPad, m_layerPad);
    // From view to picture: at ratio 2 with a pad of 40, a point at 10 lies at pixel 60.
    const auto device = [&](QPointF view) { return view * ratio + pad; };
    // A drag's picture starts from the kept one of all else, which holds the dots.
    const QString *dragged = part == Part::all ? nullptr : &m_press->node;
    MapRaster::Scene scene;
    if (part == Part::dragged)
        scene.base = &m_dragBase;

    if (part != Part::dragged) {
        // The whole layer's lattice, whatever the area, so a strip's dots are the full picture's.
        const double dot = MapGeometry::dotDiameter * ratio;
        if (!m_dot.matches(dot, Theme::line.color()))
            m_dot = MapRaster::DotStamp(dot, Theme::line.color());
        scene.dots = &m_dot;
        const QRectF layerView(-pad / ratio, QSizeF(size) / ratio);
        for (const QPointF &corner : MapGeometry::dotCorners(layerView, camera))
            if (const QPointF at = device(corner); m_dot.reach(at).intersects(area))
                scene.dotCorners.append(at);
    }

    const QList<QPointF> points = devicePoints(camera);

    // Edges in list order, each its own stroke; the lit ones are the selection's. The kept
    // picture of a drag has all but the dragged node's, drawn over it after.
    const QColor plain = withOpacity(Theme::shade, 0.12);
    const QColor lit = Theme::accent();
    scene.strokes.reserve(part == Part::dragged ? 16 : m_map.edges.size());
    for (const GraphEdge &edge : std::as_const(m_map.edges)) {
        // The two parts divide the edges between them: the base skips those that touch the dragged
        // node, the dragged part skips those that do not. Without a dragged node none is skipped
        // here.
        if (dragged && (*dragged == edge.source || *dragged == edge.target) != (part == Part::dragged))
            continue;
        const auto source = m_index.constFind(edge.source);
        const auto target = m_index.constFind(edge.target);
        if (source == m_index.cend() || target == m_index.cend())
            continue;
        const bool highlighted = m_selected && (*m_selected == edge.source || *m_selected == edge.target);
        // The width follows the screen's ratio but not the zoom, so edges look equally thick at
        // every scale.
        scene.strokes.append(MapRaster::Stroke{points[*source], points[*target], (highlighted ? 2 : 1.5) * ratio,
                                               highlighted ? lit : plain});
    }

    // Nodes over the edges in list order, each its circle then its name, only those reaching
    // the area; pictures whose key changed are drawn first.
    if (part != Part::base) {
        QList<std::pair<qsizetype, QPoint>> shown;
        QList<qsizetype> stale;
        placeNodes(points, camera, area, shown, stale);
        // Must come before the loop below, which leaves out null pictures and takes pointers to
        // the others.
        drawSprites(stale);
        scene.sprites.reserve(2 * shown.size());
        for (const auto &[i, pixel] : std::as_const(shown)) {
            const NodeSprite &sprite = m_sprites[i];
            if (!sprite.body.isNull())
                scene.sprites.append(MapRaster::Sprite{&sprite.body, pixel + sprite.bodyArea.topLeft()});
            if (!sprite.name.isNull())
                scene.sprites.append(MapRaster::Sprite{&sprite.name, pixel + sprite.nameArea.topLeft()});
        }
    }
    return scene;
}

QList<QPointF> MapCanvas::devicePoints(const MapCamera &camera) const
{
    const QPointF pad(m_layerPad, m_layerPad);
    QList<QPointF> points(m_map.nodes.size());
    for (qsizetype i = 0; i < points.size(); ++i)
        points[i] = camera.toView(MapGeometry::worldPoint(m_map.nodes[i], m_moved)) * m_layerRatio + pad;
    return points;
}

// Finds which nodes reach the area and which of those need their picture drawn. It also renews the
// key and the areas of each changed sprite, so drawSprites() can rely on them. Changed nodes
// outside the area stay undrawn until they come into one.
void MapCanvas::placeNodes(const QList<QPointF> &points, const MapCamera &camera, const QRect &area,
                           QList<std::pair<qsizetype, QPoint>> &shown, QList<qsizetype> &stale)
{
    const qsizetype count = m_map.nodes.size();
    if (m_sprites.size() != count)
        m_sprites = QList<NodeSprite>(count);
    const double s = MapGeometry::nodeScale(camera.scale);
    for (qsizetype i = 0; i < count; ++i) {
        // Splits a position into a whole pixel and 256ths: 10.3 gives 2637, that is pixel 10 and
        // 77 / 256. For -0.5 it gives pixel -1 and 128 / 256, so the fraction is never negative. A
        // pan by whole pixels keeps the fraction, and with it the sprite.
        const qint64 qx = std::llround(points[i].x() * 256), qy = std::llround(points[i].y() * 256);
        const SpriteKey key{s, m_layerRatio, int(qx & 255), int(qy & 255), m_selected && *m_selected == m_map.nodes[i].id,
                            m_layerStyle};
        const QPoint pixel(int(qx >> 8), int(qy >> 8));
        NodeSprite &sprite = m_sprites[i];
        if (!sprite.drawn || sprite.key != key) {
            sprite.key = key;
            sprite.drawn = false;
            placeSprite(i, key, sprite);
        }
        if (!sprite.bodyArea.translated(pixel).intersects(area) && !sprite.nameArea.translated(pixel).intersects(area))
            continue;
        shown.append({i, pixel});
        if (!sprite.drawn)
            stale.append(i);
    }
}

// Works out the pixel areas of the circle and the name, relative to the node's whole pixel,
// without drawing anything.
void MapCanvas::placeSprite(qsizetype index, const SpriteKey &key, NodeSprite &sprite) const
{
    // Whole pixels around the drawing, one to spare for antialiasing, three for the glyphs'
    // overhang past their advance.
    const auto around = [](double left, double top, double right, double bottom, int spare) {
        // From 3.2 to 10.1 with 1 to spare, the area runs from 2 to 12 and is 10 wide.
        const QPoint from(int(std::floor(left)) - spare, int(std::floor(top)) - spare);
        const QPoint to(int(std::ceil(right)) + spare, int(std::ceil(bottom)) + spare);
        return QRect(from, QSize(to.x() - from.x(), to.y() - from.y()));
    };
    const QPointF f(key.fx / 256.0, key.fy / 256.0);
    // A chosen node has a halo of 1.6 times its radius, which its picture has to hold as well.
    const double reach = (key.chosen ? 1.6 : 1) * MapGeometry::radius(m_map.nodes[index].bucket) * key.nodeScale * key.ratio;
    sprite.bodyArea = around(f.x() - reach, f.y() - reach, f.x() + reach, f.y() + reach, 1);
    const QRectF label = labelRect(index, QPointF(), key.nodeScale);
    // A node without a visible name gets an empty area, which drawSprites() answers with a null
    // picture.
    sprite.nameArea = label.isEmpty() ? QRect()
                                      : around(f.x() + label.left() * key.ratio, f.y() + label.top() * key.ratio,
                                               f.x() + label.right() * key.ratio, f.y() + label.bottom() * key.ratio, 3);
}

// Draws the circle and name pictures of the given nodes. Their keys and areas must have been set
// by placeNodes(), and no node may be listed twice, as each sprite is written without a lock.
void MapCanvas::drawSprites(const QList<qsizetype> &stale)
{
    if (stale.isEmpty())
        return;
    // Colours are read here: the helpers touch no theme.
    const QColor accent = Theme::accent();
    const QColor soft = Theme::accentSoft().color();
    const QColor ink = Theme::ink.color(), ink2 = Theme::ink2.color();
    struct Body
    {
        NodeSprite *sprite;
        double radius;
        QColor fill;
    };
    QList<Body> bodies;
    bodies.reserve(stale.size());
    for (const qsizetype i : stale) {
        const Bucket role = m_map.nodes[i].bucket;
        // The pointers into m_sprites hold because the list is not resized or copied until this
        // method is done.
        bodies.append(Body{&m_sprites[i], MapGeometry::radius(role) * m_sprites[i].key.nodeScale, fillOf(role)});
    }
    // Each drawn as the layer would draw it, moved by the whole pixels from the layer's origin to
    // the picture's.
    const auto begin = [](QImage &image, const QRect &area, const SpriteKey &key, QPainter &painter) {
        image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Puts the origin on the node's centre: with a fraction of 0.5 and an area starting at
        // -12, the centre falls at 12.5 in the picture. After the scaling below, all drawing is in
        // view units.
        painter.translate(QPointF(key.fx / 256.0, key.fy / 256.0) - QPointF(area.topLeft()));
        painter.scale(key.ratio, key.ratio);
    };
    // One function paints a single circle picture per index, the other paints all the names. They
    // write to different images, so they can run side by side.
    MapRaster::alongside(
        int(bodies.size()),
        [&](int n) {
            const Body &body = bodies[n];
            NodeSprite &sprite = *body.sprite;
            const double r = body.radius;
            QPainter painter;
            begin(sprite.body, sprite.bodyArea, sprite.key, painter);
            if (sprite.key.chosen) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(soft);
                painter.drawEllipse(QPointF(), 1.6 * r, 1.6 * r);
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(body.fill);
            painter.drawEllipse(QPointF(), r, r);
            const double ring = 2 * sprite.key.nodeScale;
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(accent, ring));
            // The ring stays within the circle: for a radius of 10 and a ring of 2 the path is at
            // 9 and the line covers 8 to 10.
            painter.drawEllipse(QPointF(), r - ring / 2, r - ring / 2);
        },
        [&] {
            for (qsizetype n = 0; n < stale.size(); ++n) {
                const qsizetype i = stale[n];
                NodeSprite &sprite = *bodies[n].sprite;
                if (sprite.nameArea.isEmpty()) {
                    sprite.name = QImage();
                    continue;
                }
                const GraphNode &node = m_map.nodes[i];
                const double s = sprite.key.nodeScale;
                QPainter painter;
                begin(sprite.name, sprite.nameArea, sprite.key, painter);
                painter.translate(labelRect(i, QPointF(), s).topLeft());
                // The text was laid out at its plain size, so the node's scale is applied here and
                // not through a larger font.
                painter.scale(s, s);
                painter.setFont(labelFont(node.bucket));
                painter.setPen(node.bucket == Bucket::projects ? ink : ink2);
                painter.drawStaticText(QPointF(0, 0), m_labels[i].text);
            }
        });
    // Set after both functions are through, so a sprite counts as drawn once its circle and its
    // name are both there.
    for (const Body &body : std::as_const(bodies))
        body.sprite->drawn = true;
}

void MapCanvas::paintEvent(QPaintEvent *)
{
    // The first fit waits for the first picture, when the layout has given the canvas its size.
    if (!m_didFit)
        fit();
    if (width() <= 0 || height() <= 0)
        return;
    const MapCamera camera = shownCamera();
    m_exact = updateLayer(camera);
    // The layer is still empty and transparent, so there is nothing to draw; lookAgain() repaints
    // when the picture is ready.
    if (m_layerBlank)
        return;
    QPainter painter(this);
    // The picture begins one margin outside the view, at a negative corner.
    const QPointF corner = QPointF(-m_layerPad, -m_layerPad) / m_layerRatio;
    if (!m_exact) {
        const double k = camera.scale / m_layerCamera.scale;
        // Only a change of scale resamples; a move keeps the pixels sharp.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, k != 1);
        // A point passes through these steps from last to first: the layer's offset is taken off,
        // the rest is scaled by k, and the wanted offset is added. This is the same mapping that
        // layerCovers() tests.
        painter.translate(camera.offset);
        painter.scale(k, k);
        painter.translate(-m_layerCamera.offset);
    }
    painter.drawImage(corner, m_layer);
}

void MapCanvas::resizeEvent(QResizeEvent *)
{
    // A resize keeps the camera; only the controls follow the corners.
    m_legend->move(20, 20);
    m_controls->move(width() - 20 - m_controls->width(), height() - 20 - m_controls->height());
}

// With the layer gone, the next paint after the canvas is shown again starts from a blank picture
// in updateLayer(). The sprites are kept, so they need no new drawing if their keys still match.
void MapCanvas::hideEvent(QHideEvent *)
{
    // The kept picture is the size of the view, several times over at a high screen scale.
    m_layer = QImage();
    m_back = QImage();
    m_dragBase = QImage();
    m_backCamera = {};
    rested();
}

void MapCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QString node = nodeAt(event->position());
    // The start is the camera's offset for a pan, or the node's move so far for a drag, which is
    // zero for a node not moved before.
    m_press = Press{event->position(), node, node.isEmpty() ? m_camera.offset : m_moved.value(node), false};
    // A press on a node may begin a drag: the picture of all else is drawn meanwhile.
    if (!node.isEmpty())
        prepareDrag();
}

void MapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_press || !(event->buttons() & Qt::LeftButton))
        return;
    // Measured from the press and not from the last event, so rounding does not build up over a
    // long drag.
    const QPointF translation = event->position() - m_press->at;
    const double needed = m_press->node.isEmpty() ? MapGeometry::panDistance : MapGeometry::nodeDragDistance;
    // Below this distance the press still counts as a click. Once passed, the drag goes on even if
    // the pointer comes back to where it began.
    if (!m_press->dragging && std::hypot(translation.x(), translation.y()) < needed)
        return;
    m_press->dragging = true;
    if (m_press->node.isEmpty()) {
        setCamera(MapCamera{m_camera.scale, m_press->start + translation}, 0);
    } else {
        // A drag is reckoned in m_camera's scale, so the view must stand at m_camera and not at a
        // point on the way to it.
        m_animation.stop();
        m_moved[m_press->node] = MapGeometry::dragged(m_press->start, translation, m_camera.scale);
        invalidate(true);
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_press)
        return;
    // The press is cleared before anything else happens, so handlers of selectionChanged() and the
    // next paint find no drag under way.
    const Press press = *std::exchange(m_press, std::nullopt);
    if (press.dragging) {
        // The drag's picture is drawn again exactly; its kept picture goes.
        m_dragBase = QImage();
        update();
        return;
    }
    // A click on the background clears the selection; one on a node selects it.
    setSelected(press.node.isEmpty() ? std::nullopt : std::optional<QString>(press.node));
}

} // namespace zelk
