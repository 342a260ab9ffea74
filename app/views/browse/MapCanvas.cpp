#include "views/browse/MapCanvas.h"
#include "views/browse/MapInputMonitor.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PointerButton.h"
#include "design/Shapes.h"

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
    resize(sizeHint());
    update();
}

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
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
        x += 9 + 6;
        const qreal width = metrics.horizontalAdvance(entry.title);
        painter.setPen(Theme::ink2.color());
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
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_settleDue = true;
        update();
    });
    connect(m_controls->zoomOut(), &Button::clicked, this, [this] { zoomFromCenter(0.8); });
    connect(m_controls->zoomIn(), &Button::clicked, this, [this] { zoomFromCenter(1.25); });
    connect(m_controls->level(), &Button::clicked, this, &MapCanvas::fit);
    // Keys always pass: the map takes none, and text typed anywhere must arrive.
    m_monitor = new MapInputMonitor(this);
    m_monitor->onScroll = [this](QPointF points) { pan(points); };
    m_monitor->onMagnify = [this](double factor, QPointF at) { zoom(factor, at); };
}

MapCanvas::~MapCanvas() = default;

QWindow *MapCanvas::monitoredWindow() const
{
    return m_monitor->window();
}

void MapCanvas::setMap(const ConnectionMap &map)
{
    m_map = map;
    m_index.clear();
    m_index.reserve(m_map.nodes.size());
    for (qsizetype i = m_map.nodes.size() - 1; i >= 0; --i)
        m_index.insert(m_map.nodes[i].id, i);
    rebuildLabels();
    if (m_press && !m_press->node.isEmpty() && !m_index.contains(m_press->node))
        m_press.reset();
    invalidate();
}

void MapCanvas::invalidate()
{
    ++m_version;
    update();
}

void MapCanvas::rebuildLabels()
{
    m_labels.clear();
    m_labels.reserve(m_map.nodes.size());
    for (const GraphNode &node : std::as_const(m_map.nodes)) {
        Label label{QStaticText(node.name), {}};
        label.text.setTextFormat(Qt::PlainText);
        label.text.setPerformanceHint(QStaticText::AggressiveCaching);
        label.text.prepare(QTransform(), labelFont(node.bucket));
        label.size = label.text.size();
        m_labels.append(label);
    }
}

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
    invalidate();
    Q_EMIT selectionChanged();
}

void MapCanvas::setCamera(const MapCamera &camera, int animateMs)
{
    if (animateMs > 0) {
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

bool MapCanvas::updateLayer(const MapCamera &camera)
{
    const qreal ratio = devicePixelRatioF();
    const int pad = int(std::ceil(layerMargin * ratio));
    const QSize device(int(std::ceil(width() * ratio)) + 2 * pad, int(std::ceil(height() * ratio)) + 2 * pad);
    const LayerStyle style = currentStyle();
    const bool current = !m_layer.isNull() && m_layer.size() == device && m_layerRatio == ratio && m_layerVersion == m_version
                         && m_layerStyle == style;
    if (current && camera == m_layerCamera)
        return rested();
    if (current && camera.scale == m_layerCamera.scale) {
        // A pan moves the picture by whole device pixels and draws only the strips laid bare.
        // A pan by a fraction of one (a fractional screen scale) lands on the nearest whole
        // pixel, at most half a pixel off, until the camera rests.
        const QPointF shift = (camera.offset - m_layerCamera.offset) * ratio;
        const int dx = int(std::lround(shift.x())), dy = int(std::lround(shift.y()));
        const bool whole = std::abs(shift.x() - dx) < 1e-6 && std::abs(shift.y() - dy) < 1e-6;
        if ((whole || !m_settleDue) && std::abs(dx) < device.width() && std::abs(dy) < device.height()) {
            MapCamera moved = m_layerCamera;
            moved.offset += QPointF(dx, dy) / ratio;
            if (whole)
                moved = camera;
            MapRaster::scroll(m_layer, dx, dy);
            const int w = device.width(), h = device.height();
            if (dx)
                renderLayer(dx > 0 ? QRect(0, 0, dx, h) : QRect(w + dx, 0, -dx, h), moved);
            if (dy)
                renderLayer(dy > 0 ? QRect(0, 0, w, dy) : QRect(0, h + dy, w, -dy), moved);
            m_layerCamera = moved;
            return whole ? rested() : postpone(camera);
        }
    }
    // While the camera keeps moving otherwise (a zoom) the last picture is shown moved and
    // scaled; once it rests a moment, it is drawn again exactly.
    if (current && !m_settleDue && layerCovers(camera))
        return postpone(camera);
    rested();
    if (m_layer.size() != device)
        m_layer = QImage(device, QImage::Format_ARGB32_Premultiplied);
    m_layer.setDevicePixelRatio(ratio);
    m_layerRatio = ratio;
    m_layerPad = pad;
    m_layerVersion = m_version;
    m_layerStyle = style;
    m_layerCamera = camera;
    renderLayer(m_layer.rect(), camera);
    return true;
}

void MapCanvas::renderLayer(const QRect &area, const MapCamera &camera)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill_n(reinterpret_cast<quint32 *>(m_layer.scanLine(y)) + area.left(), area.width(), 0u);
    const qreal ratio = m_layerRatio;
    const QPointF pad(m_layerPad, m_layerPad);
    const auto device = [&](QPointF view) { return view * ratio + pad; };

    // The whole layer's lattice, whatever the area, so a strip's dots are the full picture's.
    const double dot = MapGeometry::dotDiameter * ratio;
    if (!m_dot.matches(dot, Theme::line.color()))
        m_dot = MapRaster::DotStamp(dot, Theme::line.color());
    const QRectF layerView(-pad / ratio, QSizeF(m_layer.size()) / ratio);
    for (const QPointF &corner : MapGeometry::dotCorners(layerView, camera))
        m_dot.stamp(m_layer, area, device(corner));

    const qsizetype count = m_map.nodes.size();
    QList<QPointF> points(count);
    for (qsizetype i = 0; i < count; ++i)
        points[i] = camera.toView(MapGeometry::worldPoint(m_map.nodes[i], m_moved));

    // Edges in list order, each its own stroke; the lit ones are the selection's.
    const QColor plain = withOpacity(Theme::shade, 0.12);
    const QColor lit = Theme::accent();
    QList<MapRaster::Stroke> strokes;
    strokes.reserve(m_map.edges.size());
    for (const GraphEdge &edge : std::as_const(m_map.edges)) {
        const auto source = m_index.constFind(edge.source);
        const auto target = m_index.constFind(edge.target);
        if (source == m_index.cend() || target == m_index.cend())
            continue;
        const bool highlighted = m_selected && (*m_selected == edge.source || *m_selected == edge.target);
        strokes.append(MapRaster::Stroke{device(points[*source]), device(points[*target]), (highlighted ? 2 : 1.5) * ratio,
                                         highlighted ? lit : plain});
    }
    MapRaster::strokeLines(m_layer, area, strokes);

    // Nodes through QPainter, in device pixels, only those reaching the area.
    m_layer.setDevicePixelRatio(1);
    QPainter painter(&m_layer);
    painter.setClipRect(area);
    painter.translate(pad);
    painter.scale(ratio, ratio);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF reach(QPointF(area.topLeft()) - pad, QSizeF(area.size()));
    const double s = MapGeometry::nodeScale(camera.scale);
    const QColor accent = Theme::accent();
    const QColor soft = Theme::accentSoft().color();
    for (qsizetype i = 0; i < count; ++i) {
        const GraphNode &node = m_map.nodes[i];
        const double r = MapGeometry::radius(node.bucket) * s;
        const QPointF centre = points[i];
        const bool chosen = m_selected && *m_selected == node.id;
        const QRectF label = labelRect(i, centre, s);
        const double halo = (chosen ? 1.6 : 1) * r;
        const QRectF bounds = QRectF(centre.x() - halo, centre.y() - halo, 2 * halo, 2 * halo).united(label);
        const QRectF shown(bounds.topLeft() * ratio, bounds.size() * ratio);
        if (!shown.adjusted(-2, -2, 2, 2).intersects(reach))
            continue;
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(soft);
            painter.drawEllipse(centre, 1.6 * r, 1.6 * r);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fillOf(node.bucket));
        painter.drawEllipse(centre, r, r);
        const double ring = 2 * s;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, ring));
        painter.drawEllipse(centre, r - ring / 2, r - ring / 2);

        painter.save();
        painter.translate(label.topLeft());
        painter.scale(s, s);
        painter.setFont(labelFont(node.bucket));
        painter.setPen(node.bucket == Bucket::projects ? Theme::ink.color() : Theme::ink2.color());
        painter.drawStaticText(QPointF(0, 0), m_labels[i].text);
        painter.restore();
    }
    painter.end();
    m_layer.setDevicePixelRatio(ratio);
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
    QPainter painter(this);
    const QPointF corner = QPointF(-m_layerPad, -m_layerPad) / m_layerRatio;
    if (!m_exact) {
        const double k = camera.scale / m_layerCamera.scale;
        // Only a change of scale resamples; a move keeps the pixels sharp.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, k != 1);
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

void MapCanvas::hideEvent(QHideEvent *)
{
    // The kept picture is the size of the view, several times over at a high screen scale.
    m_layer = QImage();
    rested();
}

void MapCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QString node = nodeAt(event->position());
    m_press = Press{event->position(), node, node.isEmpty() ? m_camera.offset : m_moved.value(node), false};
}

void MapCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_press || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->position() - m_press->at;
    const double needed = m_press->node.isEmpty() ? MapGeometry::panDistance : MapGeometry::nodeDragDistance;
    if (!m_press->dragging && std::hypot(translation.x(), translation.y()) < needed)
        return;
    m_press->dragging = true;
    if (m_press->node.isEmpty()) {
        setCamera(MapCamera{m_camera.scale, m_press->start + translation}, 0);
    } else {
        m_animation.stop();
        m_moved[m_press->node] = MapGeometry::dragged(m_press->start, translation, m_camera.scale);
        invalidate();
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_press)
        return;
    const Press press = *std::exchange(m_press, std::nullopt);
    if (press.dragging)
        return;
    setSelected(press.node.isEmpty() ? std::nullopt : std::optional<QString>(press.node));
}

} // namespace zelk
