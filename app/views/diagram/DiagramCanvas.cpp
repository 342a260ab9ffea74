/*
 * Paints the editor's diagram and turns pointer and key input into calls on that editor, which
 * holds the diagram, selection, tool, scale and offset. Its signals come back here to repaint, to
 * mark the node index stale and to show, place or hide the one text field laid over whatever is
 * being edited. A press is only remembered together with what it hit; moves turn it into a pan,
 * drag, link, resize or pen stroke, and the release either ends that or counts as a click.
 * Geometry and hit tests are in world units, and view = world × scale + offset; the text field and
 * the panels are child widgets placed in view pixels.
 */
#include "views/diagram/DiagramCanvas.h"

#include "views/browse/MapInputMonitor.h"
#include "views/diagram/DiagramControls.h"
#include "views/diagram/DiagramInspector.h"

#include "design/Catalog.h"
#include "design/DiagramPrimitives.h"
#include "design/Shapes.h"
#include "design/Theme.h"

#include "diagram/DiagramGeometry.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextDocument>
#include <array>
#include <cmath>

namespace zelk {

namespace {

// Null stands for the system clock. Borrowed, not owned: a clock set here must outlive its use.
const Clock *g_clock = nullptr;

bool isPen(const DiagramEditor &editor)
{
    return editor.tool().kind() == DiagramTool::Kind::pen;
}

// Every point at the same place: a path of no length, which a pen strokes as nothing.
bool coincide(std::span<const QPointF> points)
{
    // True for an empty span too, since the lambda then never runs front(); callers that go on to
    // use front() must rule out empty first.
    return std::all_of(points.begin(), points.end(), [&](QPointF point) { return point == points.front(); });
}

// Drawn as a filled circle as wide as the pen would be. Pen and brush are restored, so the
// caller's settings survive.
void dot(QPainter &painter, QPointF at, qreal width, const QColor &colour)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(at, width / 2, width / 2);
    painter.restore();
}

// A line through the points (straight, or smoothed as a pen drawing), or a dot where they all
// coincide.
void strokePoints(QPainter &painter, std::span<const QPointF> points, const QPen &pen, bool smooth = false)
{
    // Has to come before coincide(), which says yes to an empty span and would lead to front() on
    // nothing.
    if (points.empty())
        return;
    if (coincide(points)) {
        dot(painter, points.front(), pen.widthF(), pen.color());
        return;
    }
    if (smooth) {
        painter.strokePath(smoothPath(points), pen);
        return;
    }
    // Unlike the branches above, this leaves its pen and no brush set on the painter, so later
    // drawing must set its own.
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(points.data(), int(points.size()));
}

// A filled triangle with its tip at b, pointing away from a; the back corners lie 9 from the tip,
// 0.45 radians to either side. From (0, 0) to (100, 0) they come to about (91.9, 3.9) and (91.9,
// -3.9).
void arrow(QPainter &painter, QPointF a, QPointF b, const QColor &colour)
{
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    constexpr double length = 9;
    constexpr double spread = 0.45;
    const QPointF points[] = {b, QPointF(b.x() - length * std::cos(angle - spread), b.y() - length * std::sin(angle - spread)),
                              QPointF(b.x() - length * std::cos(angle + spread), b.y() - length * std::sin(angle + spread))};
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(points, 3, Qt::WindingFill);
}

// The part of the frame that text may use, in world units. A diamond loses more because its
// corners are cut away: 100 × 60 leaves 44 × 4. Small nodes give a zero or negative size, which
// callers have to handle.
QRectF textRoom(const DiagramNode &node)
{
    const double inset = node.shape == DiagramShape::diamond ? 28 : 10;
    return node.frame().adjusted(inset, inset, -inset, -inset);
}

// A text node has no drawn outline, so its selection ring and hit area use a rectangle.
DiagramShape outlineShape(DiagramShape shape)
{
    return shape == DiagramShape::text ? DiagramShape::rectangle : shape;
}

// Halfway between the two middle points: points 0 and 1 of a two-point route, 1 and 2 of a
// four-point one. Needs at least two points, as n / 2 - 1 would wrap round below that.
QPointF labelPoint(const std::vector<QPointF> &route)
{
    const std::size_t n = route.size();
    return (route[n / 2 - 1] + route[n / 2]) / 2;
}

// The pointer leads into the diagram's own edge list, so it must not be kept across a change to
// the diagram.
const DiagramEdge *edgeWithID(const Diagram &diagram, const QString &id)
{
    for (const DiagramEdge &edge : diagram.edges)
        if (edge.id == id)
            return &edge;
    return nullptr;
}

} // namespace

// --- DiagramField ---

DiagramField::DiagramField(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("diagramField"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the node's or label box's fill, painted by the canvas, show through behind the typed
    // text.
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // placeField() measures bare text; a document margin would shift the text inside the measured
    // room.
    document()->setDocumentMargin(0);
    setPlaceholderText(QString());
}

// Return or Enter without Shift submits and is not passed on, so no line break enters the text.
// With Shift it reaches the base class like other keys.
void DiagramField::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DiagramField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // The window going to the back or a popup opening leaves the typing as it is.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT left();
}

// --- DiagramCanvas ---

const Clock &DiagramCanvas::clock()
{
    return g_clock ? *g_clock : Clock::system();
}

// Null goes back to the system clock. The setting is shared by the canvases, not kept per canvas.
void DiagramCanvas::setClock(const Clock *clock)
{
    g_clock = clock;
}

// The panels, field and monitor are made before the connections, whose handlers use them, and the
// first followEditing() comes last.
DiagramCanvas::DiagramCanvas(DiagramEditor *editor, QWidget *parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("diagramCanvas"));
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    m_field = new DiagramField(this);
    m_field->hide();
    QPalette colours = m_field->palette();
    colours.setColor(QPalette::Text, Theme::ink.color());
    m_field->setPalette(colours);
    m_palette = new DiagramPalettePanel(editor, this);
    m_inspector = new DiagramInspector(editor, this);
    // The size is handed over as a function, so the panel can read the current one after a resize
    // instead of the size at construction.
    m_zoom = new DiagramZoomPanel(editor, [this] { return m_viewSize; }, this);
    m_monitor = new MapInputMonitor(this);
    m_monitor->onScroll = [this](QPointF by) { m_editor->pan(by); };
    m_monitor->onMagnify = [this](double factor, QPointF at) { m_editor->zoom(factor, at); };
    m_monitor->onKey = [this](const QKeyEvent &event) { return key(event); };

    connect(m_field, &DiagramField::submitted, this, [this] { setTyping(false); });
    connect(m_field, &DiagramField::left, this, [this] {
        // Only for the id still being typed: a field re-bound meanwhile stores nothing.
        if (m_fieldFor && m_fieldFor == m_editor->editing())
            setTyping(false);
    });
    // Typing goes to the editor only while the field still belongs to the id being edited, so late
    // text cannot land in another item's draft. The field is placed again either way, as its
    // height follows the text.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        if (m_fieldFor && m_fieldFor == m_editor->editing())
            m_editor->setDraft(m_field->toPlainText());
        placeField();
    });
    connect(editor, &DiagramEditor::draftChanged, this, [this] {
        // Typing comes back here through setDraft() with equal text. Without this test, setting it
        // again would throw the cursor to the end at each keystroke.
        if (m_field->toPlainText() != m_editor->draft()) {
            // Keeps the new text from being sent back to the editor as if it had been typed.
            const QSignalBlocker quiet(m_field);
            m_field->setPlainText(m_editor->draft());
            m_field->moveCursor(QTextCursor::End);
        }
    });
    connect(editor, &DiagramEditor::editingChanged, this, &DiagramCanvas::followEditing);
    // The index holds positions in the node list, which a change may shift. It is only marked here
    // and rebuilt at the next lookup, so several changes in a row cost one rebuild.
    connect(editor, &DiagramEditor::diagramChanged, this, [this] { m_indexStale = true; });
    // A rebuilt inspector may have another width, and its centred position depends on that.
    connect(m_inspector, &DiagramInspector::rebuilt, this, &DiagramCanvas::placeControls);
    // These change what is drawn or where the field sits. The list deduces one type, so a signal
    // with a different signature needs its own connect. The editing signal is left out because
    // followEditing() places the field and repaints by itself.
    for (auto signal : {&DiagramEditor::diagramChanged, &DiagramEditor::selectionChanged, &DiagramEditor::selectedEdgeChanged,
                        &DiagramEditor::selectedStrokeChanged, &DiagramEditor::toolChanged, &DiagramEditor::liveStrokeChanged,
                        &DiagramEditor::penColorChanged, &DiagramEditor::scaleChanged, &DiagramEditor::offsetChanged}) {
        connect(editor, signal, this, [this] {
            placeField();
            update();
        });
    }
    // Picks up an edit that was already open in the editor before this canvas existed.
    followEditing();
}

DiagramCanvas::~DiagramCanvas() = default;

// Doubles the on-screen spacing until the dots are far enough apart: with a smallest spacing of
// 10, a spacing of 3 would go 6, then 12. The scale must be above zero or the loop would not end.
double DiagramCanvas::gridStep(double scale)
{
    double spacing = scale * gridSpacing;
    while (spacing < smallestGridSpacing)
        spacing *= 2;
    return spacing;
}

// The same mapping that paintScene() puts on the painter. At scale 2 and offset (10, 0), world (5,
// 5) lands at (20, 10).
QPointF DiagramCanvas::view(QPointF world) const
{
    return world * m_editor->scale() + m_editor->offset();
}

// A point in world units, moved straight out from the side's anchor, so the gap to the node grows
// and shrinks with the zoom.
QPointF DiagramCanvas::handleCentre(const DiagramNode &node, DiagramSide side)
{
    return DiagramGeometry::anchor(node, side) + DiagramGeometry::direction(side) * handleOut;
}

// Four units out from the bottom right corner, which is where the corner of the selection ring's
// rectangle lies.
QPointF DiagramCanvas::resizeCentre(const DiagramNode &node)
{
    return QPointF(node.x + node.width + 4, node.y + node.height + 4);
}

// Finds a node by id without walking the list for each edge end. The pointer leads into the
// editor's node list and holds until the diagram changes. Null when no node has the id.
const DiagramNode *DiagramCanvas::indexed(const QString &id) const
{
    const Diagram &diagram = m_editor->diagram();
    if (m_indexStale) {
        m_index.clear();
        m_index.reserve(qsizetype(diagram.nodes.size()));
        // With duplicate ids the first node in the list wins.
        for (std::size_t i = 0; i < diagram.nodes.size(); ++i)
            if (!m_index.contains(diagram.nodes[i].id))
                m_index.insert(diagram.nodes[i].id, qsizetype(i));
        m_indexStale = false;
    }
    const auto found = m_index.constFind(id);
    return found == m_index.cend() ? nullptr : &diagram.nodes[std::size_t(*found)];
}

// The node that shows link and resize handles: the one selected node, while nothing is being
// edited. Painting, hovering and pressing all ask here, so handles react just when they are drawn.
const DiagramNode *DiagramCanvas::handled() const
{
    if (m_editor->selection().size() != 1 || m_editor->editing())
        return nullptr;
    return DiagramGeometry::node(m_editor->diagram(), *m_editor->selection().begin());
}

std::optional<QString> DiagramCanvas::linkTarget() const
{
    if (!m_link)
        return std::nullopt;
    return m_editor->linkTarget(m_link->point, m_link->from);
}

// --- Drawing ---

void DiagramCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintScene(painter);
    // Child widgets paint after their parent, so a shadow drawn here ends up under its panel.
    for (const QWidget *panel : {static_cast<QWidget *>(m_palette), static_cast<QWidget *>(m_inspector)})
        if (panel->isVisible())
            paintDiagramPanelShadow(painter, panel->geometry(), 10);
}

// The grid is laid out in view pixels and so comes before the transform; what follows it is in
// world units, pen widths included. The order sets what covers what: edge lines, then labels and
// nodes, then pen strokes on top.
void DiagramCanvas::paintScene(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(rect());
    paintGrid(painter);
    painter.save();
    painter.translate(m_editor->offset());
    painter.scale(m_editor->scale(), m_editor->scale());
    paintEdges(painter);
    paintWorld(painter);
    paintStrokes(painter);
    painter.restore();
}

void DiagramCanvas::paintGrid(QPainter &painter) const
{
    const double spacing = gridStep(m_editor->scale());
    const QPointF offset = m_editor->offset();
    // Each dot is the circle inscribed in a 2 × 2 square from (x, y), stamped from pictures made
    // once per colour at each quarter-pixel position: thousands of them in a frame.
    const QColor colour = Theme::line.color();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // One set, shared by the canvases and kept between frames. It is made anew when the colour, as
    // on a theme change, or the pixel ratio differs from the last paint.
    static struct Sprites
    {
        QRgb colour = 0;
        qreal ratio = 0;
        std::array<QImage, 16> images;
    } sprites;
    if (sprites.colour != colour.rgba() || sprites.ratio != ratio) {
        sprites.colour = colour.rgba();
        sprites.ratio = ratio;
        for (int i = 0; i < 16; ++i) {
            // Three units wide because a 2 wide dot shifted by up to 0.75 reaches 2.75.
            QImage image(QSize(3, 3) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter stamp(&image);
            stamp.setRenderHint(QPainter::Antialiasing);
            stamp.setPen(Qt::NoPen);
            stamp.setBrush(colour);
            // The remainder gives the quarter across and the quotient the quarter down: picture 6
            // starts at (0.5, 0.25). The lookup below by row * 4 + column relies on this order.
            stamp.drawEllipse(QRectF((i % 4) / 4.0, (i / 4) / 4.0, 2, 2));
            stamp.end();
            sprites.images[std::size_t(i)] = image;
        }
    }
    // fmod keeps the sign of the offset, so one spacing is taken off to start at or before the
    // edge. With spacing 20, offset 30 starts at -10 and offset -30 at -30; both then run through
    // 10.
    for (double y = std::fmod(offset.y(), spacing) - spacing; y < height(); y += spacing) {
        const double top = std::floor(y);
        // For y = 12.6 the fraction 0.6 gives quarter 2. The min is for a tiny negative y, where
        // the difference can round to 1 and would give 4, past the last row.
        const int row = std::min(3, int((y - top) * 4));
        for (double x = std::fmod(offset.x(), spacing) - spacing; x < width(); x += spacing) {
            const double left = std::floor(x);
            const int column = std::min(3, int((x - left) * 4));
            painter.drawImage(QPointF(left, top), sprites.images[std::size_t(row * 4 + column)]);
        }
    }
}

void DiagramCanvas::paintEdges(QPainter &painter) const
{
    const Diagram &diagram = m_editor->diagram();
    const QColor accent = Theme::accent();
    const QColor ink2 = Theme::ink2.color();
    // The widget's area in world units, used to skip edges that cannot show.
    const QRectF visible = QRectF(m_editor->world(QPointF(0, 0)), m_editor->world(QPointF(width(), height())));
    for (const DiagramEdge &edge : diagram.edges) {
        const DiagramNode *from = indexed(edge.fromNode);
        const DiagramNode *to = indexed(edge.toNode);
        if (!from || !to)
            continue;
        // A curve bends at most 160 out of its sides.
        if (!DiagramGeometry::united(from->frame(), to->frame()).adjusted(-170, -170, 170, 170).intersects(visible))
            continue;
        const std::vector<QPointF> route = DiagramGeometry::route(*from, *to, edge);
        if (route.size() < 2)
            continue;
        const bool selected = m_editor->selectedEdge() == edge.id;
        const QColor colour = selected ? accent : edge.color ? DiagramPalette::colors(edge.color).stroke : ink2;
        QPen pen(colour, selected ? 2.5 : 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        strokePoints(painter, route, pen);
        // The last segment gives the arrow its direction and the first one does so at the start;
        // both need the two points checked above.
        if (edge.hasEndArrow)
            arrow(painter, route[route.size() - 2], route.back(), colour);
        if (edge.hasStartArrow)
            arrow(painter, route[1], route.front(), colour);
    }
    if (!m_link)
        return;
    // The link being dragged is not in the diagram yet, so it is drawn here, on top of the
    // finished edges.
    const DiagramNode *source = DiagramGeometry::node(diagram, m_link->from);
    if (!source)
        return;
    const QPointF start = DiagramGeometry::anchor(*source, m_link->side);
    QPointF end = m_link->point;
    DiagramSide endSide = m_link->side;
    // Over a target, the loose end snaps to the side of that node which faces the source;
    // otherwise it follows the pointer.
    if (const std::optional<QString> target = linkTarget())
        if (const DiagramNode *node = DiagramGeometry::node(diagram, *target)) {
            endSide = DiagramGeometry::facingSides(*source, *node).second;
            end = DiagramGeometry::anchor(*node, endSide);
        }
    const std::vector<QPointF> points = DiagramGeometry::curve(start, m_link->side, end, endSide);
    // Flat caps keep the gaps at 4 units; round caps would take 0.75 from both ends and leave 2.5.
    QPen dashed(accent, 1.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashed.setMiterLimit(10);
    // Qt counts dashes in pen widths.
    dashed.setDashPattern({5 / 1.5, 4 / 1.5});
    dashed.setDashOffset(0);
    strokePoints(painter, points, dashed);
}

void DiagramCanvas::paintWorld(QPainter &painter) const
{
    const Diagram &diagram = m_editor->diagram();
    const std::optional<QString> &editing = m_editor->editing();
    const QColor panel = Theme::panel.color();
    const QColor accent = Theme::accent();
    const QRectF visible = QRectF(m_editor->world(QPointF(0, 0)), m_editor->world(QPointF(width(), height())));

    const QFont labelFont = Theme::font(12);
    const QFontMetricsF labelMetrics(labelFont);
    painter.setFont(labelFont);
    for (const DiagramEdge &edge : diagram.edges) {
        const bool edited = editing == edge.id;
        if (!edge.label && !edited)
            continue;
        const DiagramNode *from = indexed(edge.fromNode);
        const DiagramNode *to = indexed(edge.toNode);
        if (!from || !to)
            continue;
        const std::vector<QPointF> route = DiagramGeometry::route(*from, *to, edge);
        if (route.size() < 2)
            continue;
        const QPointF middle = labelPoint(route);
        if (edited) {
            // The field is measured in view pixels and this box in world units: a field 36 high at
            // scale 2 needs 18, plus 4 of margin above and below.
            const double fieldHeight = m_field->height() / m_editor->scale();
            QRectF box(0, 0, labelFieldWidth + 8, fieldHeight + 8);
            box.moveCenter(middle);
            Shapes::fill(painter, box, 5, panel);
            continue;
        }
        const QString text = edge.label.value_or(QString());
        // Leaves 6 free on the left and right and 2 above and below. The filled box hides the line
        // behind the words.
        QRectF box(0, 0, labelMetrics.horizontalAdvance(text) + 12, labelMetrics.height() + 4);
        box.moveCenter(middle);
        if (!box.intersects(visible))
            continue;
        Shapes::fill(painter, box, 5, panel);
        painter.setPen(Theme::ink2.color());
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
    }

    // Looked up once, since the answer is the same for each node in this paint.
    const std::optional<QString> target = linkTarget();
    for (const DiagramNode &node : diagram.nodes)
        if (node.frame().adjusted(-6, -6, 6, 6).intersects(visible))
            paintNode(painter, node, target, accent);

    // Drawn after the nodes, so a neighbouring node cannot cover the handles.
    if (const DiagramNode *node = handled()) {
        painter.setBrush(panel);
        painter.setPen(QPen(accent, 1.5));
        for (const DiagramSide side : allDiagramSides)
            painter.drawEllipse(handleCentre(*node, side), handleRadius - 0.75, handleRadius - 0.75);
        QRectF square(0, 0, resizeSide, resizeSide);
        square.moveCenter(resizeCentre(*node));
        painter.fillPath(Shapes::roundedRect(square, 2), accent);
    }
}

void DiagramCanvas::paintNode(QPainter &painter, const DiagramNode &node, const std::optional<QString> &target,
                              const QColor &accent) const
{
    // A sticky without a colour takes "3"; for other shapes the missing colour is passed to the
    // palette as it is.
    const std::optional<QString> colour = node.shape == DiagramShape::sticky && !node.color ? std::optional(QStringLiteral("3")) : node.color;
    const DiagramColors colours = DiagramPalette::colors(colour);
    const QRectF frame = node.frame();
    // Tested before the shape, so a group gets this look whatever its shape: no border, and a fill
    // at 0.4 of its usual opacity.
    if (node.type == QLatin1String("group")) {
        QColor fill = colours.fill.color();
        fill.setAlphaF(fill.alphaF() * 0.4);
        painter.fillPath(Shapes::roundedRect(frame, 12), fill);
    } else if (node.shape != DiagramShape::text) {
        const QPainterPath outline = NodeOutline{node.shape}.path(frame);
        const QColor fill = colours.fill.color();
        painter.fillPath(outline, fill);
        // A sticky's border has the colour of its fill: none is seen, yet the node is as large as
        // others with the same frame.
        painter.strokePath(outline, QPen(node.shape == DiagramShape::sticky ? fill : colours.stroke, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }
    // The same ring marks a selected node and the node a dragged link would join.
    if (m_editor->selection().contains(node.id) || target == node.id)
        painter.strokePath(NodeOutline{outlineShape(node.shape)}.path(frame.adjusted(-4, -4, 4, 4)), QPen(accent, 2));
    // The text field lies over the node and shows the draft; the stored label would shine through
    // it.
    if (m_editor->editing() == node.id)
        return;
    const QString label = node.label();
    if (label.isEmpty())
        return;
    const QRectF room = textRoom(node);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    // Also decides when text is dropped: at scale 0.3 a text node's 15 gives 4.5 and is drawn,
    // while another shape's 13 gives 3.9 and is not.
    const bool isText = node.shape == DiagramShape::text;
    // Text under 4 pixels on screen cannot be read: zoomed that far out it is left out.
    if ((isText ? 15 : 13) * m_editor->scale() < 4)
        return;
    painter.setFont(isText ? Theme::font(15, QFont::DemiBold) : Theme::font(13, QFont::Medium));
    painter.setPen(Theme::ink.color());
    painter.save();
    // Cuts off text too long for its room. Intersecting keeps the widget's clip in force, and the
    // save around it stops the narrow clip from reaching the next node.
    painter.setClipRect(room, Qt::IntersectClip);
    painter.drawText(room, Qt::AlignVCenter | Qt::TextWordWrap | (isText ? Qt::AlignLeft : Qt::AlignHCenter), label);
    painter.restore();
}

void DiagramCanvas::paintStrokes(QPainter &painter) const
{
    const std::optional<QString> &selected = m_editor->selectedStroke();
    QColor halo = Theme::accent();
    halo.setAlphaF(0.3);
    const QColor ink = Theme::ink.color();
    const QRectF visible = QRectF(m_editor->world(QPointF(0, 0)), m_editor->world(QPointF(width(), height())));
    for (const DiagramStroke &stroke : m_editor->diagram().strokes) {
        const std::optional<QRectF> bounds = DiagramGeometry::bounds(stroke);
        // The halo is 6 wider than the stroke, so it reaches 3 beyond the stroke's own edge; less
        // would make it vanish early at the border of the view.
        const double reach = stroke.width / 2 + 3;
        if (!bounds || !bounds->adjusted(-reach, -reach, reach, reach).intersects(visible))
            continue;
        const std::vector<QPointF> points = DiagramGeometry::points(stroke);
        // Painted first, so the stroke itself lies on top of its halo.
        if (selected == stroke.id)
            strokePoints(painter, points, QPen(halo, stroke.width + 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), true);
        QPen pen(stroke.color ? DiagramPalette::colors(stroke.color).stroke : ink, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        strokePoints(painter, points, pen, true);
    }
    // The stroke under the pen is kept apart from the diagram's finished strokes, so it is drawn
    // by itself, last.
    const QList<QPointF> &live = m_editor->liveStroke();
    if (live.isEmpty())
        return;
    const QColor colour = m_editor->penColor() ? DiagramPalette::colors(m_editor->penColor()).stroke : ink;
    strokePoints(painter, std::span<const QPointF>(live.constData(), std::size_t(live.size())),
                 QPen(colour, DiagramEditor::penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin), true);
}

// --- Layout ---

void DiagramCanvas::resizeEvent(QResizeEvent *)
{
    // Stored before the fit, because the zoom panel reads it through its function.
    m_viewSize = size();
    // The first resize brings the first real size, so the diagram is fitted then; later ones go
    // through refit(). The field is placed at the end, when scale and offset are settled.
    if (!m_fitted) {
        m_fitted = true;
        m_editor->fit(m_viewSize);
    } else {
        m_editor->refit(m_viewSize);
    }
    placeControls();
    placeField();
}

void DiagramCanvas::placeControls()
{
    m_palette->move(controlsMargin, controlsMargin);
    // The size has to be settled before centring, which uses the width: 300 in a 1000 wide canvas
    // gives x = 350.
    m_inspector->adjustSize();
    m_inspector->move((width() - m_inspector->width()) / 2, controlsMargin);
    m_zoom->move(width() - controlsMargin - m_zoom->width(), height() - controlsMargin - m_zoom->height());
    update();
}

// Lays the field over the edited node's text room or at the edge's label point, in view pixels. It
// does nothing while the field is hidden, so followEditing() shows the field before calling it.
void DiagramCanvas::placeField()
{
    const std::optional<QString> &editing = m_editor->editing();
    if (!editing || !m_field->isVisible())
        return;
    const Diagram &diagram = m_editor->diagram();
    const double scale = m_editor->scale();
    m_field->setFont(Theme::font(fieldPoints * scale, QFont::Medium));
    QRectF room;
    Qt::Alignment alignment = Qt::AlignHCenter;
    if (const DiagramNode *node = DiagramGeometry::node(diagram, *editing)) {
        room = textRoom(*node);
        if (node->shape == DiagramShape::text)
            alignment = Qt::AlignLeft;
    } else if (const DiagramEdge *edge = edgeWithID(diagram, *editing)) {
        const std::optional<std::vector<QPointF>> route = DiagramGeometry::route(diagram, *edge);
        // An edge that has lost its route has no label point, so there is nowhere to put the
        // field.
        if (!route || route->size() < 2) {
            m_field->hide();
            return;
        }
        // Zero height means there is no room to outgrow: a label's field stays centred and grows
        // both up and down.
        room = QRectF(0, 0, labelFieldWidth, 0);
        room.moveCenter(labelPoint(*route));
    } else {
        return;
    }
    QTextOption option = m_field->document()->defaultTextOption();
    option.setAlignment(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_field->document()->setDefaultTextOption(option);
    // textRoom() can be negative for a small node; 8 pixels leave a usable field.
    const double fieldWidth = std::max(8.0, room.width() * scale);
    const QFontMetricsF metrics(m_field->font());
    QString text = m_field->toPlainText();
    // The added space gives an empty text, or the empty line after a final break, a height of its
    // own, so the cursor's line is not cut off.
    if (text.isEmpty() || text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char(' ');
    const double textHeight = metrics.boundingRect(QRectF(0, 0, fieldWidth, 1e6), Qt::TextWordWrap, text).height() + 4;
    const QPointF centre = view(room.center());
    QRectF place(0, 0, fieldWidth, textHeight);
    // With a room 40 high at scale 2, 80 pixels are free: text 60 high stays centred, text 100
    // high is moved to start at the room's top.
    place.moveCenter(centre);
    // Grows downwards from the top of its room once it is taller than the room.
    if (room.height() > 0 && textHeight > room.height() * scale)
        place.moveTop(view(room.topLeft()).y());
    m_field->setGeometry(place.toAlignedRect());
}

// Brings the field in line with the editor: filled, shown and focused when an edit opens or moves
// to another id, hidden when it ends.
void DiagramCanvas::followEditing()
{
    const std::optional<QString> &editing = m_editor->editing();
    if (editing) {
        m_fieldFor = editing;
        {
            // Loading the draft is not typing and must not be sent back to the editor.
            const QSignalBlocker quiet(m_field);
            m_field->setPlainText(m_editor->draft());
        }
        m_field->show();
        placeField();
        // The field goes above other children first and the panels after it, so a field under a
        // panel does not cover its controls.
        m_field->raise();
        m_palette->raise();
        m_inspector->raise();
        m_zoom->raise();
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->moveCursor(QTextCursor::End);
        m_isTyping = true;
    } else {
        // Cleared before hiding, since hiding a focused field makes it lose focus and may emit
        // left(); that handler then finds no id and does nothing.
        m_fieldFor.reset();
        m_isTyping = false;
        // Has to be read before hide(), which takes the focus away. The canvas takes the focus
        // over only if the field had it.
        const bool hadFocus = m_field->hasFocus();
        m_field->hide();
        if (hadFocus)
            setFocus(Qt::OtherFocusReason);
    }
    update();
}

// Only the end of typing is handled here; its start is set in followEditing(). With no edit open
// it just clears the flag, so the pointer code can call it without asking first.
void DiagramCanvas::setTyping(bool typing)
{
    if (typing)
        return;
    m_isTyping = false;
    if (m_editor->editing())
        m_editor->finishEditing();
}

bool DiagramCanvas::key(const QKeyEvent &event)
{
    // While the field has the focus, keys belong to the text and must not act as diagram commands.
    if (m_isTyping && m_field->hasFocus())
        return false;
    return m_editor->handleKey(DiagramKey::from(event));
}

// --- Pointer ---

bool DiagramCanvas::isDoubleClick(const QString &id)
{
    const QDateTime now = clock().now();
    // Both clicks must be on the same id and closer together than the limit.
    const bool yes = m_lastClick && m_lastClick->id == id && m_lastClick->at.msecsTo(now) < qint64(doubleClickSeconds * 1000);
    // Stored after a double click too, so a quick third click counts as a double click with the
    // second.
    m_lastClick = LastClick{id, now};
    return yes;
}

// Takes a world point. The order is the priority: a placing tool, then an edge, then a pen stroke,
// then the empty ground.
void DiagramCanvas::clickBackground(QPointF at)
{
    setTyping(false);
    if (const std::optional<DiagramShape> shape = m_editor->tool().placedShape()) {
        m_editor->place(*shape, at);
        return;
    }
    if (const std::optional<QString> edge = m_editor->edgeAt(at)) {
        if (isDoubleClick(*edge)) {
            m_editor->beginEditing(*edge);
        } else {
            // The other two selections are cleared, so an edge is not selected together with nodes
            // or a stroke.
            m_editor->setSelection({});
            m_editor->setSelectedStroke(std::nullopt);
            m_editor->setSelectedEdge(edge);
        }
        return;
    }
    if (const std::optional<QString> stroke = m_editor->strokeAt(at)) {
        m_editor->setSelection({});
        m_editor->setSelectedEdge(std::nullopt);
        m_editor->setSelectedStroke(stroke);
        return;
    }
    // A fixed word takes the place of an id, so two quick clicks on empty ground place a
    // rectangle, even some way apart.
    if (isDoubleClick(QStringLiteral("background")))
        m_editor->place(DiagramShape::rectangle, at);
    else
        m_editor->clearSelection();
}

void DiagramCanvas::clickNode(const QString &id, Qt::KeyboardModifiers modifiers)
{
    setTyping(false);
    m_editor->select(id, modifiers & Qt::ShiftModifier);
    // The first click of a pair has already selected the node; the second opens its label.
    if (isDoubleClick(id))
        m_editor->beginEditing(id);
}

// Finds what lies under the pointer and remembers it; apart from the pen, nothing in the diagram
// changes until a move or the release. The handles come before the nodes because they are drawn on
// top.
void DiagramCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const QPointF world = m_editor->world(at);
    if (isPen(*m_editor)) {
        m_press = Press{Target::pen, at, {}, {}, true};
        // A stroke still live from before is carried on instead of begun anew.
        if (m_editor->liveStroke().isEmpty())
            m_editor->beginStroke(world);
        else
            m_editor->extendStroke(world);
        return;
    }
    if (const DiagramNode *node = handled()) {
        // Tested in world units with a hit size of its own, not the drawn one.
        QRectF resize(0, 0, resizeHitSide, resizeHitSide);
        resize.moveCenter(resizeCentre(*node));
        if (resize.contains(world)) {
            m_press = Press{Target::resize, at, node->id, {}, false};
            return;
        }
        for (const DiagramSide side : allDiagramSides) {
            const QPointF gap = world - handleCentre(*node, side);
            if (std::hypot(gap.x(), gap.y()) <= handleHitRadius) {
                m_press = Press{Target::link, at, node->id, side, false};
                return;
            }
        }
    }
    const auto &nodes = m_editor->diagram().nodes;
    // Nodes are painted from first to last, so the search runs backwards to find the topmost one.
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        // Uses the outline, not the frame: a press in the empty corner of a diamond goes to
        // whatever lies beneath it.
        if (NodeOutline{outlineShape(node->shape)}.path(node->frame()).contains(world)) {
            m_press = Press{Target::node, at, node->id, {}, false};
            return;
        }
    }
    m_press = Press{Target::background, at, {}, {}, false};
}

void DiagramCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt's double click is the second press: double clicks are told by the clock.
    mousePressEvent(event);
}

void DiagramCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    // With no press to follow, the move only sets the pointer and the hint over the link handles.
    if (!m_press || !(event->buttons() & Qt::LeftButton)) {
        bool overHandle = false;
        if (const DiagramNode *node = handled())
            for (const DiagramSide side : allDiagramSides) {
                const QPointF gap = m_editor->world(at) - handleCentre(*node, side);
                overHandle = overHandle || std::hypot(gap.x(), gap.y()) <= handleHitRadius;
            }
        if (overHandle) {
            setCursor(Qt::PointingHandCursor);
            setToolTip(Catalog::tr("Drag to connect"));
        } else {
            unsetCursor();
            setToolTip(QString());
        }
        return;
    }
    Press &press = *m_press;
    // The whole way since the press, in view pixels, not the step since the last move. Dividing by
    // the scale gives world units: 30 pixels at scale 2 are 15.
    const QPointF translation = at - press.at;
    const double scale = m_editor->scale();
    switch (press.target) {
    case Target::background: {
        // A placing tool acts on release, so dragging does not pan.
        if (m_editor->tool().placedShape())
            return;
        // Small shakes stay a click. Once the pan has begun, the distance is not asked again, so
        // moving back near the start still pans.
        if (!m_panStart && std::hypot(translation.x(), translation.y()) <= panDistance)
            return;
        if (!m_panStart)
            m_panStart = m_editor->offset();
        // Counted from the offset at the start of the pan. With start (10, 0), 30 moved and the
        // offset now (35, 0), (40, 0) is wanted and the pan is by (5, 0), so no error adds up.
        const QPointF wanted = *m_panStart + translation;
        if (wanted != m_editor->offset())
            m_editor->pan(wanted - m_editor->offset());
        return;
    }
    case Target::node: {
        if (m_editor->editing() == press.node)
            return;
        // The sum of both directions, not the straight distance: 3 across and 4 down count as 7.
        if (std::abs(translation.x()) + std::abs(translation.y()) < nodeDragDistance)
            return;
        // Dragging an unselected node selects it alone; dragging one of several selected nodes
        // keeps the selection and moves them together.
        if (!m_editor->selection().contains(press.node)) {
            m_editor->setSelectedEdge(std::nullopt);
            m_editor->setSelectedStroke(std::nullopt);
            m_editor->setSelection({press.node});
        }
        setTyping(false);
        // For nodes and resizing, m_panStart merely marks that the drag has begun; its value is
        // not used. It makes beginDrag() run once per drag, and tells the release that this was no
        // click.
        if (!m_panStart) {
            m_panStart = QPointF();
            m_editor->beginDrag();
        }
        m_editor->dragSelection(translation / scale);
        return;
    }
    case Target::link:
        if (!press.started && std::hypot(translation.x(), translation.y()) < linkDistance)
            return;
        // Stays set once the distance is passed, so a link brought back to its handle is still a
        // link.
        press.started = true;
        m_link = Link{press.node, press.side, m_editor->world(at)};
        update();
        return;
    case Target::resize:
        if (!press.started && std::hypot(translation.x(), translation.y()) < 1)
            return;
        press.started = true;
        if (!m_panStart) {
            m_panStart = QPointF();
            m_editor->beginDrag();
        }
        m_editor->resize(press.node, translation / scale);
        return;
    case Target::pen:
        m_editor->extendStroke(m_editor->world(at));
        return;
    }
}

void DiagramCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_press)
        return;
    // Taken out before acting, so the editor's signals below do not meet a press that is already
    // over.
    const Press press = *std::exchange(m_press, std::nullopt);
    const QPointF world = m_editor->world(event->position());
    switch (press.target) {
    case Target::background:
        // With a placing tool the release counts as a click however far the pointer moved, and the
        // shape goes where the button was let go.
        if (!m_panStart || m_editor->tool().placedShape())
            clickBackground(world);
        m_panStart.reset();
        return;
    case Target::node:
        if (m_panStart) {
            m_panStart.reset();
            m_editor->endDrag();
        } else if (m_editor->editing() != press.node) {
            clickNode(press.node, event->modifiers());
        }
        return;
    case Target::link: {
        // A plain click on a handle does nothing.
        if (!press.started)
            return;
        // Cleared first so the dashed line goes even if no edge is made. From here the target must
        // be asked of the editor directly, as the canvas's own linkTarget() now gives none.
        m_link.reset();
        update();
        setTyping(false);
        if (const std::optional<QString> target = m_editor->linkTarget(world, press.node)) {
            m_editor->connectNodes(press.node, press.side, *target);
            return;
        }
        const DiagramNode *source = DiagramGeometry::node(m_editor->diagram(), press.node);
        // Letting go inside the source node gives the link up; on empty ground it leads to a new
        // node.
        if (!source || DiagramGeometry::contains(source->frame(), world))
            return;
        m_editor->connectToNew(press.node, press.side, world);
        return;
    }
    case Target::resize:
        // endDrag() may run only if beginDrag() did, which the move does in the same step that
        // sets started.
        if (press.started) {
            m_panStart.reset();
            m_editor->endDrag();
        }
        return;
    case Target::pen:
        m_editor->endStroke();
        return;
    }
}

} // namespace zelk
