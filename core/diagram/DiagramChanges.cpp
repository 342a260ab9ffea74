/*
 * Carries out one change set on a diagram in memory. Small readers turn JSON members into
 * optionals, where empty means "not asked for", and a value that is present but unacceptable ends
 * the run through fail. Applier then works in a fixed order: removals, updates, new nodes, new
 * connections, drawings, and last placement and facing. The order matters: an id freed by a
 * removal can be used again in the same set, and a new connection can name a node added just
 * before it. The steps share the diagram itself, the set of known node ids and the set of
 * connected pairs.
 */
#include "diagram/DiagramChanges.h"

#include "diagram/DiagramGeometry.h"
#include "diagram/DiagramPlacement.h"
#include "support/Json.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace zelk {

namespace {

// Ends the whole run, since Applier catches nothing. Being marked noreturn, it also lets
// caseMember and color finish on this call without returning a value.
[[noreturn]] void fail(const QString &message)
{
    throw DiagramChangeError(message);
}

QString noNode(const QString &id) { return QStringLiteral("No node has the id %1.").arg(id); }
QString noConnection(const QString &id) { return QStringLiteral("No connection has the id %1.").arg(id); }
QString noDrawing(const QString &id) { return QStringLiteral("No drawing has the id %1.").arg(id); }

// The bounds are spelled out by hand from coordinateLimit, so a change to that limit has to be
// made in this text too.
QString outOfRange()
{
    return QStringLiteral("Positions, sizes and points must be numbers from -1000000000 to 1000000000.");
}

// The entries of a list key; empty unless it is an array of objects only.
QList<QJsonObject> list(const QJsonObject &changes, const QString &key)
{
    return Json::elements<QJsonObject>(changes.value(key)).value_or(QList<QJsonObject>());
}

// The ids of a list key; empty unless it is an array of strings only.
QStringList ids(const QJsonObject &changes, const QString &key)
{
    return Json::elements<QString>(changes.value(key)).value_or(QStringList());
}

// Empty for a missing key and for a value that is no string alike. An empty string does come
// through, and callers rely on that: for a colour or a label it means removal.
std::optional<QString> string(const QJsonObject &entry, const QString &key)
{
    return Json::member<QString>(entry, key);
}

std::optional<bool> boolean(const QJsonObject &entry, const QString &key)
{
    return Json::member<bool>(entry, key);
}

// Both ends belong to the range: 1000000000 passes, 1000000001 does not.
bool withinLimit(double value)
{
    return std::fabs(value) <= DiagramChanges::coordinateLimit; // false for NaN too
}

// A position or size; out-of-range numbers are refused rather than carried into the file.
std::optional<double> coordinate(const QJsonObject &entry, const QString &key)
{
    const std::optional<double> number = Json::member<double>(entry, key);
    if (number && !withinLimit(*number))
        fail(outOfRange());
    return number;
}

// A text member that must name a case when given; any other text fails with `wrong`.
template<typename Enum>
std::optional<Enum> caseMember(const QJsonObject &entry, const QString &key, std::optional<Enum> (*read)(QStringView),
                               const QString &wrong)
{
    const auto text = string(entry, key);
    if (!text)
        return std::nullopt;
    if (const auto value = read(*text))
        return value;
    fail(wrong);
}

std::optional<DiagramShape> shape(const QJsonObject &entry)
{
    // The names come from allDiagramShapes at the time of the call, so the message lists a new
    // shape as soon as that list holds it.
    QStringList names;
    for (DiagramShape each : allDiagramShapes)
        names.push_back(name(each));
    return caseMember(entry, QStringLiteral("shape"), diagramShape,
                      QStringLiteral("Shape must be one of: %1.").arg(names.join(QStringLiteral(", "))));
}

// Keeps a missing key apart from an empty one. A plain optional string could not say both "leave
// the colour alone" and "take it away".
enum class ColorChange { leave, remove, set };

bool isHexColor(const QString &text)
{
    // The length is settled first, which makes every at() below valid. "#1a2B3c" passes, while
    // "#abc" fails here with its four characters.
    if (text.size() != 7 || text.at(0) != QLatin1Char('#'))
        return false;
    for (qsizetype i = 1; i < 7; ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

// The whole value must be the preset or colour: no line break may trail it.
std::pair<ColorChange, QString> color(const QJsonObject &entry)
{
    const auto text = string(entry, QStringLiteral("color"));
    if (!text)
        return {ColorChange::leave, {}};
    if (text->isEmpty())
        return {ColorChange::remove, {}};
    // Compared by character rather than converted to a number, so "3" is a preset but "03", " 3"
    // and "7" are not.
    const bool preset = text->size() == 1 && text->at(0) >= QLatin1Char('1') && text->at(0) <= QLatin1Char('6');
    if (preset || isHexColor(*text))
        return {ColorChange::set, *text};
    fail(QStringLiteral("Color must be a preset from 1 to 6, or #RRGGBB."));
}

// Shared by nodes, connections and drawings. On leave the target keeps what it had, which for a
// newly made item is the state it was created with.
void applyColor(std::optional<QString> &target, const std::pair<ColorChange, QString> &change)
{
    switch (change.first) {
    case ColorChange::leave: break;
    case ColorChange::remove: target.reset(); break;
    case ColorChange::set: target = change.second; break;
    }
}

std::optional<DiagramSide> side(const QJsonObject &entry, const QString &key)
{
    return caseMember(entry, key, diagramSide, QStringLiteral("A side must be top, right, bottom or left."));
}

std::optional<DiagramLine> line(const QJsonObject &entry)
{
    return caseMember(entry, QStringLiteral("line"), diagramLine, QStringLiteral("Line must be curved or elbow."));
}

// Serves a single run: the two sets are filled along the way and not cleared, so a second run on
// the same object would still know node ids that it has removed. The diagram is held by reference
// and must outlive the object.
class Applier
{
public:
    explicit Applier(Diagram &diagram) : m_diagram(diagram) {}

    void run(const QJsonObject &changes)
    {
        // Goes first so that ids and pairs of nodes freed here are no longer taken when the
        // additions are checked.
        remove(changes);
        for (const QJsonObject &entry : list(changes, QStringLiteral("update_nodes")))
            updateNode(entry);
        for (const QJsonObject &entry : list(changes, QStringLiteral("update_edges")))
            updateEdge(entry);

        // Collected after the removals and before the additions. Updates cannot change an id, so
        // the set matches the diagram from here on, with addNode adding its own.
        for (const DiagramNode &node : m_diagram.nodes)
            m_nodeIDs.insert(node.id);
        // Ids rather than pointers are kept, because appending further nodes may move the list's
        // storage.
        QStringList toPlace;
        for (const QJsonObject &entry : list(changes, QStringLiteral("add_nodes"))) {
            if (auto id = addNode(entry))
                toPlace.push_back(std::move(*id));
        }
        QSet<QString> newEdges;
        for (const QJsonObject &entry : list(changes, QStringLiteral("add_edges")))
            newEdges.insert(addEdge(entry));
        for (const QJsonObject &entry : list(changes, QStringLiteral("add_strokes")))
            addStroke(entry);

        bool flowingDown = false;
        // Read even when no node waits for a place, so a wrong word fails in any case. By then the
        // additions are already in the diagram.
        if (const auto direction = string(changes, QStringLiteral("direction"))) {
            if (*direction == QLatin1String("down"))
                flowingDown = true;
            else if (*direction != QLatin1String("right"))
                fail(QStringLiteral("Direction must be right or down."));
        }
        // Placement comes before facing, so that the new connections are faced with the waiting
        // nodes already at their places.
        DiagramPlacement::place(m_diagram, toPlace, flowingDown);
        DiagramPlacement::faceEnds(m_diagram, newEdges);
    }

private:
    void remove(const QJsonObject &changes)
    {
        // Connections are removed by id before the nodes are. Removing a node takes its
        // connections along, so in the other order an id listed here could already be gone and
        // fail. An id listed twice fails the second time, as nothing is left to remove.
        for (const QString &id : ids(changes, QStringLiteral("remove_edges"))) {
            if (m_diagram.edges.removeIf([&](const DiagramEdge &edge) { return edge.id == id; }) == 0)
                fail(noConnection(id));
        }
        for (const QString &id : ids(changes, QStringLiteral("remove_strokes"))) {
            if (m_diagram.strokes.removeIf([&](const DiagramStroke &stroke) { return stroke.id == id; }) == 0)
                fail(noDrawing(id));
        }
        const QStringList nodes = ids(changes, QStringLiteral("remove_nodes"));
        if (nodes.isEmpty())
            return;
        // Looking ids up in this set, which stays as it is during the check, makes a repeated node
        // id harmless, unlike a repeated connection or drawing id above.
        QSet<QString> existing;
        for (const DiagramNode &node : m_diagram.nodes)
            existing.insert(node.id);
        // Every id is checked before any node goes.
        for (const QString &id : nodes) {
            if (!existing.contains(id))
                fail(noNode(id));
        }
        DiagramGeometry::remove(m_diagram, QSet<QString>(nodes.begin(), nodes.end()));
    }

    void updateNode(const QJsonObject &entry)
    {
        // Without a string id nothing is meant, not even a node whose id is empty.
        const auto id = string(entry, QStringLiteral("id"));
        // The pointer stays valid through this method because nothing here adds or removes nodes.
        DiagramNode *node = id ? DiagramGeometry::node(m_diagram, *id) : nullptr;
        if (!node)
            fail(noNode(id.value_or(QString())));
        // Members are applied one after another, so a failure in a later one, such as a bad
        // colour, leaves the earlier ones changed.
        if (const auto text = string(entry, QStringLiteral("text"))) {
            if (node->type != QLatin1String("text"))
                fail(QStringLiteral("Only text nodes can be edited."));
            node->text = *text;
        }
        if (const auto newShape = shape(entry))
            node->shape = *newShape;
        applyColor(node->color, color(entry));
        // The four numbers are independent: giving x alone moves the node sideways and keeps y and
        // the size.
        if (const auto value = coordinate(entry, QStringLiteral("x")))
            node->x = *value;
        if (const auto value = coordinate(entry, QStringLiteral("y")))
            node->y = *value;
        if (const auto value = coordinate(entry, QStringLiteral("width")))
            node->width = *value;
        if (const auto value = coordinate(entry, QStringLiteral("height")))
            node->height = *value;
    }

    void updateEdge(const QJsonObject &entry)
    {
        const auto id = string(entry, QStringLiteral("id"));
        DiagramEdge *edge = nullptr;
        for (DiagramEdge &each : m_diagram.edges) {
            // Testing id first keeps an entry without a string id from matching anything; it then
            // fails with an empty id in the message.
            if (id && each.id == *id) {
                edge = &each;
                break;
            }
        }
        if (!edge)
            fail(noConnection(id.value_or(QString())));
        // A side can be set or left as it is, but there is no value that clears it.
        if (const auto from = side(entry, QStringLiteral("from_side")))
            edge->fromSide = from;
        if (const auto to = side(entry, QStringLiteral("to_side")))
            edge->toSide = to;
        configure(*edge, entry);
    }

    // Holds what new and existing connections have in common. Sides are left out because addEdge
    // passes them to make, while updateEdge assigns them itself.
    static void configure(DiagramEdge &edge, const QJsonObject &entry)
    {
        if (const auto label = string(entry, QStringLiteral("label"))) {
            // An empty label removes the label instead of storing an empty text.
            if (label->isEmpty())
                edge.label.reset();
            else
                edge.label = *label;
        }
        if (const auto newLine = line(entry))
            edge.line = *newLine;
        applyColor(edge.color, color(entry));
        if (const auto start = boolean(entry, QStringLiteral("start_arrow")))
            edge.hasStartArrow = *start;
        if (const auto end = boolean(entry, QStringLiteral("end_arrow")))
            edge.hasEndArrow = *end;
    }

    // The id of the node when it waits for automatic placement.
    std::optional<QString> addNode(const QJsonObject &entry)
    {
        const auto given = string(entry, QStringLiteral("id"));
        // An id is generated when none is given or the value is no string. A given empty string is
        // not replaced but refused below.
        const QString id = given ? *given : Diagram::newID();
        if (id.isEmpty() || m_nodeIDs.contains(id))
            fail(QStringLiteral("There's already a node with the id %1.").arg(id));
        const QString text = string(entry, QStringLiteral("text")).value_or(QString());
        const DiagramShape nodeShape = shape(entry).value_or(DiagramShape::rectangle);
        // Measured from the text and shape, then used separately for each dimension not given:
        // with width 300 alone, the height still comes from the measurement.
        const QSizeF size = DiagramPlacement::size(text, nodeShape);
        const auto x = coordinate(entry, QStringLiteral("x"));
        const auto y = coordinate(entry, QStringLiteral("y"));
        const auto width = coordinate(entry, QStringLiteral("width"));
        const auto height = coordinate(entry, QStringLiteral("height"));
        DiagramNode node = DiagramNode::make(id, x.value_or(0), y.value_or(0), width.value_or(size.width()),
                                             height.value_or(size.height()), text, nodeShape);
        applyColor(node.color, color(entry));
        m_diagram.nodes.push_back(std::move(node));
        m_nodeIDs.insert(id);
        // A position counts only when both halves are given. With x 100 and no y, the node is made
        // at (100, 0) and its id is returned, so it is placed like one without any position.
        if (x && y)
            return std::nullopt;
        return id;
    }

    // Appends a connection and returns its id, which run collects for facing. Relies on m_nodeIDs
    // being complete, so it must run after the nodes are added.
    QString addEdge(const QJsonObject &entry)
    {
        const auto from = string(entry, QStringLiteral("from"));
        const auto to = string(entry, QStringLiteral("to"));
        if (!from || !to || !m_nodeIDs.contains(*from) || !m_nodeIDs.contains(*to))
            fail(QStringLiteral("A connection needs a from and a to that are nodes in this diagram."));
        if (*from == *to)
            fail(QStringLiteral("A node can't connect to itself."));
        // Building the pairs once avoids a search through all connections for every addition.
        // Later additions insert their own pair, so the set stays in step with the diagram.
        if (m_connected.empty()) {
            for (const DiagramEdge &edge : m_diagram.edges)
                m_connected.insert({edge.fromNode, edge.toNode});
        }
        // Pairs have a direction: with A to B present, another A to B is refused, but B to A is
        // accepted.
        if (m_connected.contains({*from, *to}))
            fail(QStringLiteral("Those two nodes are already connected."));
        const auto fromSide = side(entry, QStringLiteral("from_side"));
        const auto toSide = side(entry, QStringLiteral("to_side"));
        DiagramEdge edge = DiagramEdge::make(Diagram::newID(), *from, fromSide, *to, toSide);
        configure(edge, entry);
        m_diagram.edges.push_back(edge);
        m_connected.insert({*from, *to});
        return edge.id;
    }

    // Checks points, width and colour before appending, so a refused drawing leaves no trace in
    // the diagram.
    void addStroke(const QJsonObject &entry)
    {
        std::vector<QPointF> points;
        // Every entry must be a list of numbers; those of two numbers are the points.
        for (const QJsonValue &inner : Json::member<QJsonArray>(entry, QStringLiteral("points")).value_or(QJsonArray())) {
            const std::optional<QList<double>> numbers = Json::elements<double>(inner);
            if (!numbers) {
                // Dropping the points gathered so far makes one malformed entry refuse the whole
                // drawing, through the count check below.
                points.clear();
                break;
            }
            // Lists of another length are passed over without an error: [[0,0],[5,5,1],[10,0]]
            // gives the two points (0,0) and (10,0).
            if (numbers->size() == 2)
                points.emplace_back(numbers->at(0), numbers->at(1));
        }
        if (points.size() < 2)
            fail(QStringLiteral("A drawing needs at least two [x, y] points."));
        // These numbers did not come through coordinate, so the limit is applied to them here.
        for (const QPointF &point : points) {
            if (!withinLimit(point.x()) || !withinLimit(point.y()))
                fail(outOfRange());
        }
        const double width = coordinate(entry, QStringLiteral("width")).value_or(2.5);
        std::optional<QString> strokeColor;
        applyColor(strokeColor, color(entry));
        m_diagram.strokes.push_back(DiagramStroke::make(Diagram::newID(), points, strokeColor, width));
    }

    Diagram &m_diagram;
    // Ids of the nodes now in the diagram, filled by run after the removals. addNode uses it to
    // refuse duplicates and addEdge to check both ends.
    QSet<QString> m_nodeIDs;
    // Start and end of every connection, filled at the first added connection.
    QSet<std::pair<QString, QString>> m_connected;
};

} // namespace

void DiagramChanges::apply(Diagram &diagram, const QJsonObject &changes)
{
    Applier(diagram).run(changes);
}

} // namespace zelk
