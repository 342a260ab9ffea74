/*
 * Holds the diagram being edited with its selection, tool, open text, live pen stroke and view
 * transform, and turns gestures and keys into changes. A single edit goes through change(), which
 * works on a copy and records the old document for undo only if the two differ. A drag writes
 * straight into the document between beginDrag and endDrag and is recorded once at its end. Undo
 * and redo move whole snapshots between two stacks, which stays cheap because unchanged lists are
 * shared. Typed text waits in a draft until finishEditing commits it, so operations that start
 * something new call that first. Positions are in world points, and tolerances are divided by the
 * scale to stay constant on screen.
 */
#include "views/diagram/DiagramEditor.h"

#include "diagram/DiagramGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zelk {

namespace {

// std::round on the double: halves away from zero, and no int to overflow on far-off points.
double snapped(double value)
{
    return std::round(value / DiagramEditor::grid) * DiagramEditor::grid;
}

// setOffset uses this to skip needless signals, and refit to tell whether the view still stands
// where fit left it.
bool same(QPointF a, QPointF b)
{
    // QPointF's == is fuzzy; a transform that moved at all has changed.
    return a.x() == b.x() && a.y() == b.y();
}

double distance(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// From the point to the segment: the projection clamped to the ends; a segment of no length
// measures to its start.
double distanceToSegment(QPointF point, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    // Without this the division below would be by zero.
    if (lengthSquared == 0)
        return distance(point, a);
    // From (15, 3) to the segment (0, 0)–(10, 0) the projection is 150 / 100 = 1.5, clamped to 1,
    // so the distance is measured to (10, 0) and is about 5.8.
    const double t = std::clamp(QPointF::dotProduct(point - a, ab) / lengthSquared, 0.0, 1.0);
    return distance(point, a + t * ab);
}

// The nearest of a path's segments so far, kept only when strictly nearer, so the earliest of
// equally near paths wins.
struct Nearest
{
    // strokeAt and edgeAt fill the members by position, so their order matters, including `at`
    // after the function.
    double tolerance;
    std::optional<QString> id;
    // Means nothing until `id` is set.
    double best = 0;

    // Called once per path; the best hit carries over from one call to the next. A path of fewer
    // than two points has no segment and can never be hit.
    void consider(const QString &candidate, const std::vector<QPointF> &path)
    {
        for (std::size_t i = 1; i < path.size(); ++i) {
            const double d = distanceToSegment(at, path[i - 1], path[i]);
            // `best` starts at 0, so the first hit is taken through `!id`. With a tolerance of 6,
            // distances 5, 3, 3 take the first, replace it with the second and keep that.
            if (d <= tolerance && (!id || d < best)) {
                id = candidate;
                best = d;
            }
        }
    }

    QPointF at;
};

// Applies `update` to a copy of each item that matches and writes it back only when it
// changed, so a list that nothing changes keeps sharing its items with the snapshots.
template<typename T, typename Matches, typename Update>
void updateWhere(SharedList<T> &list, Matches matches, Update update)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Read through const: the non-const operator would already unshare the list. `item` must
        // not be used after the write below, which may move the items.
        const T &item = std::as_const(list)[i];
        if (!matches(item))
            continue;
        T changed = item;
        update(changed);
        if (!(changed == item))
            list[i] = std::move(changed);
    }
}

template<typename T>
auto hasID(const std::optional<QString> &id)
{
    // Holds the id by reference, so the predicate must be used up while that optional lives and is
    // unchanged. An empty optional matches nothing.
    return [&id](const T &item) { return id && item.id == *id; };
}

// Where an item found by reading lies, to write it; reading first keeps an unchanged list shared.
template<typename T>
std::size_t indexOf(const SharedList<T> &list, const T *item)
{
    // `item` must point into this very list. The index stays good when a write copies the list,
    // whereas the pointer does not.
    return std::size_t(item - list.data());
}

// The first match or null. The pointer holds only until the list is next written.
const DiagramEdge *edgeWithID(const Diagram &diagram, QStringView id)
{
    for (const DiagramEdge &edge : diagram.edges) {
        if (edge.id == id)
            return &edge;
    }
    return nullptr;
}

} // namespace

DiagramEditor::DiagramEditor(Diagram diagram, QObject *parent)
    : QObject(parent), m_diagram(std::move(diagram))
{
}

template<typename T, typename Signal>
void DiagramEditor::assign(T &field, const T &value, Signal changed)
{
    // An equal value gives no signal, so a listener that sets the same value back does not start a
    // loop.
    if (field == value)
        return;
    // Stored before the signal, so listeners read the new value.
    field = value;
    Q_EMIT(this->*changed)();
}

void DiagramEditor::setSelection(const QSet<QString> &selection) { assign(m_selection, selection, &DiagramEditor::selectionChanged); }
void DiagramEditor::setSelectedEdge(const std::optional<QString> &id) { assign(m_selectedEdge, id, &DiagramEditor::selectedEdgeChanged); }
void DiagramEditor::setSelectedStroke(const std::optional<QString> &id) { assign(m_selectedStroke, id, &DiagramEditor::selectedStrokeChanged); }
void DiagramEditor::setTool(DiagramTool tool) { assign(m_tool, tool, &DiagramEditor::toolChanged); }
void DiagramEditor::setPenColor(const std::optional<QString> &color) { assign(m_penColor, color, &DiagramEditor::penColorChanged); }
void DiagramEditor::setDraft(const QString &draft) { assign(m_draft, draft, &DiagramEditor::draftChanged); }
void DiagramEditor::setEditing(const std::optional<QString> &id) { assign(m_editing, id, &DiagramEditor::editingChanged); }

// Takes the scale as it is; zoom and fit apply the limits before calling. It must not be 0, as
// world() and the hit tolerances divide by it.
void DiagramEditor::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    Q_EMIT scaleChanged();
}

// Does not go through assign, whose == would be QPointF's fuzzy one and could swallow a tiny pan.
void DiagramEditor::setOffset(QPointF offset)
{
    if (same(offset, m_offset))
        return;
    m_offset = offset;
    Q_EMIT offsetChanged();
}

// ---- History --------------------------------------------------------------------------------

template<typename Edit>
void DiagramEditor::change(Edit edit)
{
    Diagram next = m_diagram; // shares every list; the edit copies only those it changes
    edit(next);
    // An edit that changes nothing leaves no undo step and keeps the redo stack.
    if (next == m_diagram)
        return;
    // The new document is in place before record signals, so listeners of the stacks already see
    // it.
    record(std::exchange(m_diagram, std::move(next)));
    Q_EMIT diagramChanged();
    raiseRevision();
}

void DiagramEditor::record(Diagram &&snapshot)
{
    m_undoStack.append(std::move(snapshot));
    // Over the limit the oldest snapshot goes, so the earliest changes can no longer be undone.
    if (m_undoStack.size() > historyLimit)
        m_undoStack.removeFirst();
    Q_EMIT undoStackChanged();
    // The redo snapshots led on from the document before this change and no longer follow from it.
    if (!m_redoStack.isEmpty()) {
        m_redoStack.clear();
        Q_EMIT redoStackChanged();
    }
}

// Raised by change, endDrag and restore, but not by the single steps of a drag or by reload, so a
// listener can tell finished edits from those.
void DiagramEditor::raiseRevision()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

QSet<QString> DiagramEditor::existing(const QSet<QString> &selection) const
{
    QSet<QString> kept;
    if (selection.isEmpty())
        return kept;
    for (const DiagramNode &node : m_diagram.nodes) {
        if (selection.contains(node.id))
            kept.insert(node.id);
    }
    return kept;
}

// The document is replaced first, because existing() looks the ids up in it: undoing the placing
// of a node also drops that node from the selection. The stacks are the caller's concern.
void DiagramEditor::restore(Diagram &&snapshot)
{
    m_diagram = std::move(snapshot);
    Q_EMIT diagramChanged();
    setSelection(existing(m_selection));
    setSelectedEdge(std::nullopt);
    setSelectedStroke(std::nullopt);
    raiseRevision();
}

void DiagramEditor::undo()
{
    // Commits the draft as a change of its own, so this undo takes back the typing first. It comes
    // before the check because it may add the first snapshot to the stack.
    finishEditing();
    if (!m_undoStack.isEmpty())
        step(m_undoStack, m_redoStack);
}

// Unlike undo it does not finish typing: a committed draft would be a recorded change and empty
// the redo stack.
void DiagramEditor::redo()
{
    // Typing stays open and commits later into the restored document.
    if (!m_redoStack.isEmpty())
        step(m_redoStack, m_undoStack);
}

// `from` must not be empty. With undo holding A, B and the document at C, an undo leaves A there,
// puts C on redo and shows B.
void DiagramEditor::step(QList<Diagram> &from, QList<Diagram> &to)
{
    Diagram snapshot = from.takeLast();
    // A plain append both ways: the limit and the emptying of redo belong to recorded changes.
    to.append(std::exchange(m_diagram, {}));
    // Both stacks are already in their new state when this signals.
    restore(std::move(snapshot));
    Q_EMIT undoStackChanged();
    Q_EMIT redoStackChanged();
}

// Replaces the document from outside. The history goes even when the new diagram is equal, as its
// snapshots belong to what was there before, and no revision is raised. A draft stays open and is
// committed later if its id still exists.
void DiagramEditor::reload(Diagram diagram)
{
    // Compared before the move below empties the argument.
    const bool changed = !(diagram == m_diagram);
    m_diagram = std::move(diagram);
    if (changed)
        Q_EMIT diagramChanged();
    if (!m_undoStack.isEmpty()) {
        m_undoStack.clear();
        Q_EMIT undoStackChanged();
    }
    if (!m_redoStack.isEmpty()) {
        m_redoStack.clear();
        Q_EMIT redoStackChanged();
    }
    setSelection(existing(m_selection));
    setSelectedEdge(std::nullopt);
    setSelectedStroke(std::nullopt);
}

// Keeps the document as it was at the start, which dragSelection and resize measure from and
// endDrag records. The index maps an id to its place in that snapshot, which saves a search per
// node and step.
void DiagramEditor::beginDrag()
{
    m_dragBase = m_diagram;
    m_dragIndex.clear();
    const SharedList<DiagramNode> &nodes = m_dragBase->nodes;
    m_dragIndex.reserve(qsizetype(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Of several nodes with one id the first counts.
        if (!m_dragIndex.contains(nodes[i].id))
            m_dragIndex.insert(nodes[i].id, qsizetype(i));
    }
}

void DiagramEditor::endDrag()
{
    if (m_dragBase) {
        // The whole drag becomes one undo step, however many moves it had. diagramChanged is not
        // sent here, as the steps have sent it.
        if (!(*m_dragBase == m_diagram)) {
            record(std::move(*m_dragBase));
            raiseRevision();
        } else {
            // Back where it started: share the untouched list again instead of holding two.
            m_diagram = std::move(*m_dragBase);
        }
    }
    m_dragBase.reset();
    m_dragIndex.clear();
}

// `by` is the distance from the start of the drag, not from the last call. Were the grid 10, steps
// of 3 added one at a time would each snap back to the start, while the sum of 30 moves the node.
void DiagramEditor::dragSelection(QPointF by)
{
    if (!m_dragBase)
        return;
    const SharedList<DiagramNode> &base = m_dragBase->nodes;
    bool moved = false;
    for (std::size_t i = 0; i < m_diagram.nodes.size(); ++i) {
        const DiagramNode &node = std::as_const(m_diagram.nodes)[i];
        if (!m_selection.contains(node.id))
            continue;
        const auto start = m_dragIndex.constFind(node.id);
        // A node that was not there when the drag began has no start to measure from and stays.
        if (start == m_dragIndex.cend())
            continue;
        const DiagramNode &from = base[std::size_t(*start)];
        // The position is snapped, not the distance, so a node that lay off the grid lands on it.
        const double x = snapped(from.x + by.x());
        const double y = snapped(from.y + by.y());
        if (x == node.x && y == node.y)
            continue;
        // The first write of a drag separates the list from the snapshot in m_dragBase; that is
        // why unmoved nodes are skipped above.
        DiagramNode &target = m_diagram.nodes[i];
        target.x = x;
        target.y = y;
        moved = true;
    }
    if (moved)
        Q_EMIT diagramChanged();
}

// Like dragSelection, takes the distance since the start of the drag. The node's x and y stay, so
// it grows to the right and downwards.
void DiagramEditor::resize(const QString &id, QPointF by)
{
    if (!m_dragBase)
        return;
    const auto start = m_dragIndex.constFind(id);
    const DiagramNode *current = DiagramGeometry::node(std::as_const(m_diagram), id);
    if (start == m_dragIndex.cend() || !current)
        return;
    const DiagramNode &from = std::as_const(m_dragBase->nodes)[std::size_t(*start)];
    // The minimum is applied after snapping: a width of 100 dragged by −300 comes out negative and
    // is raised to the smallest width.
    const double width = std::max(snapped(from.width + by.x()), smallestWidth);
    const double height = std::max(snapped(from.height + by.y()), smallestHeight);
    if (width == current->width && height == current->height)
        return;
    DiagramNode &target = m_diagram.nodes[indexOf(std::as_const(m_diagram).nodes, current)];
    target.width = width;
    target.height = height;
    Q_EMIT diagramChanged();
}

// ---- Placing, selecting, typing -------------------------------------------------------------

QString DiagramEditor::place(DiagramShape shape, QPointF at)
{
    // Commits an open draft to its own item before beginEditing below replaces it.
    finishEditing();
    const double height = shape == DiagramShape::sticky ? placedStickyHeight : placedHeight;
    const QString id = Diagram::newID();
    // Centred on the point first, then the top left corner is snapped, so the centre can end up
    // slightly off the pointer.
    DiagramNode node = DiagramNode::make(id, snapped(at.x() - placedWidth / 2), snapped(at.y() - height / 2),
                                         placedWidth, height, QString(), shape);
    change([&](Diagram &diagram) { diagram.nodes.push_back(std::move(node)); });
    setSelectedEdge(std::nullopt);
    setSelectedStroke(std::nullopt);
    setSelection({id});
    setTool(DiagramTool::select());
    // Needs the node in the document, so it follows the change. The placing and the text typed
    // into it are two undo steps.
    beginEditing(id);
    return id;
}

// With a and b selected, a plain click on a keeps both, so a group can be dragged by one of its
// nodes; a plain click on c selects c alone; an adding click on a leaves b.
void DiagramEditor::select(const QString &id, bool adding)
{
    setSelectedEdge(std::nullopt);
    setSelectedStroke(std::nullopt);
    if (adding) {
        QSet<QString> toggled = m_selection;
        if (!toggled.remove(id))
            toggled.insert(id);
        setSelection(toggled);
    } else if (!m_selection.contains(id)) {
        setSelection({id});
    }
}

void DiagramEditor::clearSelection()
{
    finishEditing();
    setSelection({});
    setSelectedEdge(std::nullopt);
    setSelectedStroke(std::nullopt);
}

// Does not commit a draft that is already open; place and connectToNew call finishEditing before
// they come here. An unknown id or a node that is not editable changes nothing.
void DiagramEditor::beginEditing(const QString &id)
{
    QString start;
    if (const DiagramNode *node = DiagramGeometry::node(std::as_const(m_diagram), id)) {
        if (!node->isEditable())
            return;
        start = node->text.value_or(QString());
    } else if (const DiagramEdge *edge = edgeWithID(m_diagram, id)) {
        start = edge->label.value_or(QString());
    } else {
        return;
    }
    // Set before the id, so a listener of editingChanged finds the right starting text.
    setDraft(start);
    setEditing(id);
}

void DiagramEditor::finishEditing()
{
    if (!m_editing)
        return;
    // Cleared first, so a listener that calls finishEditing again during the signal returns at
    // once and the draft is committed once.
    const std::optional<QString> id = std::exchange(m_editing, std::nullopt);
    Q_EMIT editingChanged();
    // The first node, else the first connection, with the id: the one typing began in.
    change([&](Diagram &diagram) {
        if (const DiagramNode *node = DiagramGeometry::node(std::as_const(diagram), *id)) {
            // An empty draft gives the node an empty text, not none.
            if (node->text != m_draft)
                diagram.nodes[indexOf(diagram.nodes, node)].text = m_draft;
        } else if (const DiagramEdge *edge = edgeWithID(diagram, *id)) {
            // Unlike a node's text, an empty label is stored as none. If the item was deleted
            // meanwhile neither branch runs, and change records nothing.
            const std::optional<QString> label = m_draft.isEmpty() ? std::nullopt : std::optional(m_draft);
            if (edge->label != label)
                diagram.edges[indexOf(diagram.edges, edge)].label = label;
        }
    });
}

// ---- Connecting -----------------------------------------------------------------------------

void DiagramEditor::connectNodes(const QString &from, std::optional<DiagramSide> side, const QString &to)
{
    if (from == to)
        return;
    const Diagram &diagram = m_diagram;
    const DiagramNode *source = DiagramGeometry::node(diagram, from);
    const DiagramNode *target = DiagramGeometry::node(diagram, to);
    if (!source || !target)
        return;
    // Only the same direction counts as a duplicate: a to b does not prevent b to a.
    for (const DiagramEdge &edge : diagram.edges) {
        if (edge.fromNode == from && edge.toNode == to)
            return;
    }
    // The side the user dragged from wins over the computed one; the end at the target is computed
    // in either case.
    const auto [facingFrom, facingTo] = DiagramGeometry::facingSides(*source, *target);
    DiagramEdge edge = DiagramEdge::make(Diagram::newID(), from, side.value_or(facingFrom), to, facingTo);
    change([&](Diagram &diagram) { diagram.edges.push_back(std::move(edge)); });
}

void DiagramEditor::connectToNew(const QString &from, DiagramSide side, QPointF at)
{
    // Checked before typing is finished, so an unknown id has no effect at all.
    if (!DiagramGeometry::node(std::as_const(m_diagram), from))
        return;
    finishEditing();
    // Looked up again and copied, because finishEditing may have replaced the list, and the change
    // below writes to it.
    const DiagramNode source = *DiagramGeometry::node(std::as_const(m_diagram), from);
    const QString id = Diagram::newID();
    // The new node has the size and shape of its source, centred on the drop: for 160 × 80 dropped
    // at (500, 300) the corner is (420, 260) before snapping.
    DiagramNode node = DiagramNode::make(id, snapped(at.x() - source.width / 2), snapped(at.y() - source.height / 2),
                                         source.width, source.height, QString(), source.shape);
    node.color = source.color;
    const DiagramSide toSide = DiagramGeometry::facingSides(source, node).second;
    DiagramEdge edge = DiagramEdge::make(Diagram::newID(), from, side, id, toSide);
    // Node and connection go into one change, so a single undo removes both.
    change([&](Diagram &diagram) {
        diagram.nodes.push_back(std::move(node));
        diagram.edges.push_back(std::move(edge));
    });
    setSelectedEdge(std::nullopt);
    setSelectedStroke(std::nullopt);
    setSelection({id});
    beginEditing(id);
}

// At scale 0.5 the margin doubles in world points and so looks the same on screen.
std::optional<QString> DiagramEditor::linkTarget(QPointF near, const QString &from) const
{
    if (const DiagramNode *node = DiagramGeometry::node(m_diagram, near, linkMargin / m_scale, from))
        return node->id;
    return std::nullopt;
}

// ---- Pen ------------------------------------------------------------------------------------

void DiagramEditor::beginStroke(QPointF at)
{
    // The stroke grows in m_liveStroke, outside the document, so drawing it makes no history until
    // endStroke.
    finishEditing();
    setSelection({});
    setSelectedEdge(std::nullopt);
    setSelectedStroke(std::nullopt);
    assign(m_liveStroke, QList<QPointF>{at}, &DiagramEditor::liveStrokeChanged);
}

void DiagramEditor::extendStroke(QPointF to)
{
    // An empty list means that no stroke was begun. Points too close to the last kept one are
    // dropped; the spacing is meant for the screen, so at scale 2 it is half as long in world
    // points.
    if (m_liveStroke.isEmpty() || distance(m_liveStroke.constLast(), to) < penSpacing / m_scale)
        return;
    m_liveStroke.append(to);
    Q_EMIT liveStrokeChanged();
}

void DiagramEditor::endStroke()
{
    if (m_liveStroke.isEmpty())
        return;
    std::vector<QPointF> points(m_liveStroke.cbegin(), m_liveStroke.cend());
    // A path of one point has no segment for the hit test to measure.
    if (points.size() == 1)
        points.push_back(points.front()); // a click is a dot
    // The live stroke is cleared before the change, so the two are not drawn on top of each other.
    m_liveStroke.clear();
    Q_EMIT liveStrokeChanged();
    DiagramStroke stroke = DiagramStroke::make(Diagram::newID(), points, m_penColor, penWidth);
    change([&](Diagram &diagram) { diagram.strokes.push_back(std::move(stroke)); });
}

// ---- Hit tests ------------------------------------------------------------------------------

std::optional<QString> DiagramEditor::strokeAt(QPointF at) const
{
    Nearest nearest{hitTolerance / m_scale, std::nullopt, 0, at};
    for (const DiagramStroke &stroke : m_diagram.strokes)
        nearest.consider(stroke.id, DiagramGeometry::points(stroke));
    return nearest.id;
}

std::optional<QString> DiagramEditor::edgeAt(QPointF at) const
{
    // Every connection needs both its nodes: look each id up once, the first node holding it.
    QHash<QStringView, const DiagramNode *> nodes;
    // The keys are views of the ids inside m_diagram, so the table must not outlive this call or a
    // change of the nodes.
    nodes.reserve(qsizetype(m_diagram.nodes.size()));
    for (const DiagramNode &node : m_diagram.nodes) {
        if (!nodes.contains(node.id))
            nodes.insert(node.id, &node);
    }
    Nearest nearest{hitTolerance / m_scale, std::nullopt, 0, at};
    for (const DiagramEdge &edge : m_diagram.edges) {
        const DiagramNode *start = nodes.value(edge.fromNode);
        const DiagramNode *end = nodes.value(edge.toNode);
        // A connection that lacks one of its nodes has no route and cannot be hit.
        if (start && end)
            nearest.consider(edge.id, DiagramGeometry::route(*start, *end, edge));
    }
    return nearest.id;
}

// ---- Deleting, duplicating, style -----------------------------------------------------------

void DiagramEditor::deleteSelection()
{
    // One change for nodes, connection and drawing, so one undo brings them back together. The
    // selections are cleared afterwards because the edit reads them.
    change([&](Diagram &diagram) {
        DiagramGeometry::remove(diagram, m_selection);
        if (m_selectedEdge)
            diagram.edges.removeIf(hasID<DiagramEdge>(m_selectedEdge));
        if (m_selectedStroke)
            diagram.strokes.removeIf(hasID<DiagramStroke>(m_selectedStroke));
    });
    setSelection({});
    setSelectedEdge(std::nullopt);
    setSelectedStroke(std::nullopt);
}

void DiagramEditor::duplicateSelection()
{
    // In node order, one copy per selected id.
    std::vector<DiagramNode> copies;
    // Skips a second node with an id that was already copied.
    QSet<QString> copied;
    QSet<QString> ids;
    for (const DiagramNode &node : std::as_const(m_diagram.nodes)) {
        if (!m_selection.contains(node.id) || copied.contains(node.id))
            continue;
        copied.insert(node.id);
        DiagramNode copy = node;
        copy.id = Diagram::newID();
        copy.x += duplicateOffset;
        copy.y += duplicateOffset;
        ids.insert(copy.id);
        copies.push_back(std::move(copy));
    }
    // Nothing was copied, so the selection stays as it is.
    if (copies.empty())
        return;
    change([&](Diagram &diagram) {
        for (DiagramNode &copy : copies)
            diagram.nodes.push_back(std::move(copy));
    });
    // The copies become the selection, so duplicating again steps on by another offset.
    // Connections between the nodes are not copied.
    setSelection(ids);
}

void DiagramEditor::setColor(const std::optional<QString> &color)
{
    // With the pen active the colour also becomes that of coming strokes; what is selected is
    // coloured in either case.
    if (m_tool == DiagramTool::pen())
        setPenColor(color);
    change([&](Diagram &diagram) {
        // Generic, as it serves strokes, nodes and connections alike. An empty colour clears the
        // item's own.
        const auto colour = [&](auto &item) { item.color = color; };
        if (m_selectedStroke)
            updateWhere(diagram.strokes, hasID<DiagramStroke>(m_selectedStroke), colour);
        if (!m_selection.isEmpty())
            updateWhere(diagram.nodes, [&](const DiagramNode &node) { return m_selection.contains(node.id); }, colour);
        if (m_selectedEdge)
            updateWhere(diagram.edges, hasID<DiagramEdge>(m_selectedEdge), colour);
    });
}

void DiagramEditor::setShape(DiagramShape shape)
{
    if (m_selection.isEmpty())
        return;
    change([&](Diagram &diagram) {
        // Selected nodes that are not editable keep their shape.
        updateWhere(diagram.nodes,
                    [&](const DiagramNode &node) { return node.isEditable() && m_selection.contains(node.id); },
                    [&](DiagramNode &node) { node.shape = shape; });
    });
}

void DiagramEditor::toggleLine()
{
    if (!m_selectedEdge)
        return;
    change([&](Diagram &diagram) {
        updateWhere(diagram.edges, hasID<DiagramEdge>(m_selectedEdge), [](DiagramEdge &edge) {
            // Any line that is not curved becomes curved.
            edge.line = edge.line == DiagramLine::curved ? DiagramLine::elbow : DiagramLine::curved;
        });
    });
}

void DiagramEditor::toggleArrow()
{
    if (!m_selectedEdge)
        return;
    change([&](Diagram &diagram) {
        updateWhere(diagram.edges, hasID<DiagramEdge>(m_selectedEdge),
                    [](DiagramEdge &edge) { edge.hasEndArrow = !edge.hasEndArrow; });
    });
}

// ---- View transform -------------------------------------------------------------------------

QPointF DiagramEditor::world(QPointF view) const
{
    // The inverse of view = world × scale + offset: with offset (100, 50) and scale 2, the view
    // point (300, 250) is (100, 100) in the world.
    return (view - m_offset) / m_scale;
}

void DiagramEditor::pan(QPointF by)
{
    setOffset(m_offset + by);
}

void DiagramEditor::zoom(double factor, QPointF at)
{
    const double scale = std::min(std::max(m_scale * factor, smallestScale), largestScale);
    // Keeps the world point under `at` in place: from scale 1 and offset 0, a factor of 1.25 at
    // 100 gives −25, and (100 + 25) / 1.25 is 100 again. The ratio uses the limited scale, so at a
    // limit the view does not slide. It must precede setScale, as it needs the old scale.
    setOffset(at - (at - m_offset) * (scale / m_scale));
    setScale(scale);
}

void DiagramEditor::fit(QSizeF view)
{
    const double w = view.width();
    const double h = view.height();
    // Not laid out yet: the transform stays, remembered as fitted so the first refit fits.
    if (w > 0) {
        if (const std::optional<QRectF> bounds = DiagramGeometry::bounds(m_diagram)) {
            // A diagram without width, such as a vertical line, would otherwise divide by zero.
            const double sx = (w - fitMargin) / std::max(bounds->width(), 1.0);
            const double sy = (h - fitMargin) / std::max(bounds->height(), 1.0);
            // The tighter direction decides. The upper limit keeps a small diagram from being
            // blown up, and the lower one also catches a view smaller than the margin, where the
            // quotient is negative.
            const double scale = std::clamp(std::min(sx, sy), smallestScale, largestFitScale);
            setScale(scale);
            // Puts the centre of the bounds in the middle of the view: 1000 wide, centre 300,
            // scale 0.5 gives 500 − 150 = 350.
            setOffset(QPointF(w / 2 - bounds->center().x() * scale, h / 2 - bounds->center().y() * scale));
        } else {
            setScale(1);
            // An empty diagram shows the world's origin in the middle.
            setOffset(QPointF(w / 2, h / 2));
        }
    }
    m_fitted = Fitted{m_scale, m_offset};
}

// Fits again only while scale and offset are exactly as fit left them, so a resize does not undo
// the user's own pan or zoom.
void DiagramEditor::refit(QSizeF view)
{
    if (!m_fitted || m_fitted->scale != m_scale || !same(m_fitted->offset, m_offset))
        return;
    fit(view);
}

// ---- Keys -----------------------------------------------------------------------------------

bool DiagramEditor::handleKey(const DiagramKey &key)
{
    // The result tells the caller whether the key was used.
    switch (key.code) {
    case DiagramKey::returnKey:
        if (!m_selection.isEmpty()) {
            // The first selected node in document order.
            for (const DiagramNode &node : std::as_const(m_diagram.nodes)) {
                if (m_selection.contains(node.id)) {
                    beginEditing(node.id);
                    break;
                }
            }
            // Used up even if the node found is not editable and no typing began.
            return true;
        }
        if (m_selectedEdge) {
            beginEditing(*m_selectedEdge);
            return true;
        }
        return false;
    case DiagramKey::deleteKey:
    case DiagramKey::forwardDeleteKey:
        deleteSelection();
        return true;
    case DiagramKey::escapeKey:
        setTool(DiagramTool::select());
        // Also commits an open draft, through finishEditing; Escape does not discard the text.
        clearSelection();
        return true;
    default:
        break;
    }

    // With Shift the characters may arrive as capitals.
    const QString characters = key.characters.toLower();
    // Handled before the tools, so D with the command key duplicates while D alone picks the
    // diamond. Other combinations are left to the caller.
    if (key.command) {
        if (characters == u"z") {
            if (key.shift)
                redo();
            else
                undo();
            return true;
        }
        if (characters == u"d") {
            duplicateSelection();
            return true;
        }
        return false;
    }
    // Built once, on the first key that gets this far.
    static const QHash<QString, DiagramTool> tools{
        {QStringLiteral("v"), DiagramTool::select()},
        {QStringLiteral("r"), DiagramTool::shape(DiagramShape::rectangle)},
        {QStringLiteral("o"), DiagramTool::shape(DiagramShape::ellipse)},
        {QStringLiteral("d"), DiagramTool::shape(DiagramShape::diamond)},
        {QStringLiteral("s"), DiagramTool::shape(DiagramShape::sticky)},
        {QStringLiteral("t"), DiagramTool::shape(DiagramShape::text)},
        {QStringLiteral("p"), DiagramTool::pen()},
    };
    const auto tool = tools.constFind(characters);
    if (tool == tools.cend())
        return false;
    setTool(*tool);
    return true;
}

} // namespace zelk
