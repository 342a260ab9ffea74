/*
 * Turns .canvas text into a Diagram and back. Parsing checks the whole text as JSON first, then
 * one reader function per kind of element fills the value types; the first problem throws, so a
 * caller gets a complete diagram or none. Keys that are not interpreted travel in `extras` with
 * their numbers held as doubles, and the writer puts them back before the interpreted keys. On the
 * way out node geometry is rounded to whole numbers, while other numbers keep their fractions.
 */
#include "diagram/CanvasFormat.h"

#include "support/Json.h"
#include "support/Text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace zelk {

namespace {

// Used by the reader, the writer and the filter that keeps these three lists out of the top-level
// extras, so all of them must agree on the spelling.
const QString kNodes = QStringLiteral("nodes");
const QString kEdges = QStringLiteral("edges");
const QString kStrokes = QStringLiteral("strokes");

// Must list exactly the keys readNode interprets. A key read but not listed would also land in
// `extras` and come back on saving even after its field was cleared; a key listed but not read
// would be lost.
bool isNodeKey(const QString &key)
{
    static const QStringList known = {
        QStringLiteral("id"), QStringLiteral("type"), QStringLiteral("x"), QStringLiteral("y"),
        QStringLiteral("width"), QStringLiteral("height"), QStringLiteral("text"),
        QStringLiteral("color"), QStringLiteral("shape")};
    return known.contains(key);
}

// The same contract as isNodeKey, here with readEdge.
bool isEdgeKey(const QString &key)
{
    static const QStringList known = {
        QStringLiteral("id"), QStringLiteral("fromNode"), QStringLiteral("fromSide"),
        QStringLiteral("toNode"), QStringLiteral("toSide"), QStringLiteral("fromEnd"),
        QStringLiteral("toEnd"), QStringLiteral("color"), QStringLiteral("label"), QStringLiteral("line")};
    return known.contains(key);
}

// ---- Reading ------------------------------------------------------------------------------

[[noreturn]] void fail(const QString &message)
{
    // Since this never returns, callers may go on to use a value right after the check that calls
    // it, without an else branch.
    throw CanvasFormatError(message);
}

QString describe(const QString &what, const QString &key, const QString &problem)
{
    // `what` is a possessive phrase, so a node without "x" gives: The diagram can't be read: a
    // node's "x" is missing.
    return QStringLiteral("The diagram can't be read: %1 \"%2\" %3.").arg(what, key, problem);
}

// Rebuilds a value with every number inside it, at any depth, passed through `convert`.
template<typename Convert>
QJsonValue withNumbers(const QJsonValue &value, const Convert &convert)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return convert(value.toDouble());
    case QJsonValue::Array: {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            // Strings, booleans and nulls are skipped, so an array holding nothing else is never
            // changed and keeps sharing its data with the source.
            const QJsonValue element = array.at(i);
            if (element.isDouble() || element.isArray() || element.isObject())
                array.replace(i, withNumbers(element, convert));
        }
        return array;
    }
    case QJsonValue::Object: {
        QJsonObject object = value.toObject();
        // Only values are replaced, never keys, so the iterator stays valid through the loop.
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QJsonValue element = it.value();
            if (element.isDouble() || element.isArray() || element.isObject())
                it.value() = withNumbers(element, convert);
        }
        return object;
    }
    default:
        return value;
    }
}

// Every number held as a 64-bit floating value, whatever form the file wrote it in.
QJsonValue heldAsDouble(const QJsonValue &value)
{
    // Whole numbers beyond 2^53 lose precision here: 9007199254740993 becomes 9007199254740992.
    return withNumbers(value, [](double d) { return QJsonValue(d); });
}

// Typed access to the members of one JSON object. It carries the phrase that names the object in
// messages, so every failed read says which kind of element and which key was at fault.
class Reader
{
public:
    Reader(const QJsonObject &object, QString what) : m_object(object), m_what(std::move(what)) {}

    QString requiredString(const QString &key) const { return required<QString>(key, notAString); }
    std::optional<QString> optionalString(const QString &key) const { return optional<QString>(key, notAString); }
    double requiredNumber(const QString &key) const { return required<double>(key, notANumber); }

    QJsonValue value(const QString &key) const { return m_object.value(key); }

    QJsonObject extras(bool (*isKnown)(const QString &)) const
    {
        // What is gathered here is written back by addExtras, so unknown keys survive a round
        // trip. readStroke does not call this, which is why strokes drop theirs.
        QJsonObject extras;
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            if (!isKnown(it.key()))
                extras.insert(it.key(), heldAsDouble(it.value()));
        }
        return extras;
    }

private:
    static constexpr const char16_t *notAString = u"is not a string";
    static constexpr const char16_t *notANumber = u"is not a number";

    // Missing or null reads as nothing; another type is refused.
    template<typename T>
    std::optional<T> optional(const QString &key, const char16_t *wrongType) const
    {
        // Two layers: the outer optional is empty when the value has the wrong type, the inner one
        // when the key is missing or null. Only the first is an error here.
        std::optional<std::optional<T>> read = Json::optionalMember<T>(m_object, key);
        if (!read)
            fail(describe(m_what, key, QString::fromUtf16(wrongType)));
        return *std::move(read);
    }

    template<typename T>
    T required(const QString &key, const char16_t *wrongType) const
    {
        // A wrong type has already thrown inside optional(), so an empty result can only mean
        // missing or null, and both are reported as missing.
        std::optional<T> typed = optional<T>(key, wrongType);
        if (!typed)
            fail(describe(m_what, key, QStringLiteral("is missing")));
        return *std::move(typed);
    }

    QJsonObject m_object;
    QString m_what;
};

DiagramNode readNode(const QJsonObject &object)
{
    const Reader read(object, QStringLiteral("a node's"));
    DiagramNode node;
    node.id = read.requiredString(QStringLiteral("id"));
    // A node without a type becomes a "text" node, and writeNode then writes that type out.
    node.type = read.optionalString(QStringLiteral("type")).value_or(QStringLiteral("text"));
    node.x = read.requiredNumber(QStringLiteral("x"));
    node.y = read.requiredNumber(QStringLiteral("y"));
    node.width = read.requiredNumber(QStringLiteral("width"));
    node.height = read.requiredNumber(QStringLiteral("height"));
    node.text = read.optionalString(QStringLiteral("text"));
    node.color = read.optionalString(QStringLiteral("color"));
    // An unknown shape name falls back to rectangle. As "shape" is a known key and rectangles are
    // written without it, the unknown name is gone after the next save.
    if (const auto shape = read.optionalString(QStringLiteral("shape")))
        node.shape = diagramShape(*shape).value_or(DiagramShape::rectangle);
    node.extras = read.extras(isNodeKey);
    return node;
}

DiagramEdge readEdge(const QJsonObject &object)
{
    const Reader read(object, QStringLiteral("a connection's"));
    DiagramEdge edge;
    edge.id = read.requiredString(QStringLiteral("id"));
    edge.fromNode = read.requiredString(QStringLiteral("fromNode"));
    // An unrecognised side name leaves the side unset, the same as no side at all.
    if (const auto side = read.optionalString(QStringLiteral("fromSide")))
        edge.fromSide = diagramSide(*side);
    edge.toNode = read.requiredString(QStringLiteral("toNode"));
    if (const auto side = read.optionalString(QStringLiteral("toSide")))
        edge.toSide = diagramSide(*side);
    // The two ends have opposite defaults. An empty optional equals no string, so a missing
    // "fromEnd" gives no arrow and a missing "toEnd" gives one; only the exact text "none" removes
    // the end arrow.
    edge.hasStartArrow = read.optionalString(QStringLiteral("fromEnd")) == QStringLiteral("arrow");
    edge.hasEndArrow = read.optionalString(QStringLiteral("toEnd")) != QStringLiteral("none");
    edge.color = read.optionalString(QStringLiteral("color"));
    edge.label = read.optionalString(QStringLiteral("label"));
    // Any other value, or none, leaves the line at its default, curved.
    if (read.optionalString(QStringLiteral("line")) == QStringLiteral("elbow"))
        edge.line = DiagramLine::elbow;
    edge.extras = read.extras(isEdgeKey);
    return edge;
}

DiagramStroke readStroke(const QJsonObject &object)
{
    const Reader read(object, QStringLiteral("a drawing's"));
    DiagramStroke stroke;
    stroke.id = read.requiredString(QStringLiteral("id"));
    const QJsonValue points = read.value(QStringLiteral("points"));
    if (Json::isAbsent(points))
        fail(describe(QStringLiteral("a drawing's"), QStringLiteral("points"), QStringLiteral("is missing")));
    // Built once ahead of the checks because both the outer list and each inner list can fail with
    // it.
    const QString notPoints = describe(QStringLiteral("a drawing's"), QStringLiteral("points"),
                                       QStringLiteral("are not lists of numbers"));
    const std::optional<QJsonArray> outer = Json::as<QJsonArray>(points);
    if (!outer)
        fail(notPoints);
    stroke.points.reserve(outer->size());
    for (const QJsonValue &inner : *outer) {
        // The length of an inner list is not checked: [1, 2, 0.5] is kept as three numbers and
        // written back as three.
        const std::optional<QList<double>> numbers = Json::elements<double>(inner);
        if (!numbers)
            fail(notPoints);
        stroke.points.emplace_back(numbers->begin(), numbers->end());
    }
    stroke.color = read.optionalString(QStringLiteral("color"));
    stroke.width = read.requiredNumber(QStringLiteral("width"));
    return stroke;
}

template<typename Element>
SharedList<Element> readList(const QJsonObject &top, const QString &key, Element (*readElement)(const QJsonObject &))
{
    SharedList<Element> list;
    const QJsonValue value = top.value(key);
    // An absent list is an empty one, but a value of another type is refused.
    if (Json::isAbsent(value))
        return list;
    if (!value.isArray())
        fail(QStringLiteral("The diagram can't be read: \"%1\" is not a list.").arg(key));
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One bad entry fails the whole parse instead of being skipped, since skipping it would
        // drop it from the file on the next save.
        if (!element.isObject())
            fail(QStringLiteral("The diagram can't be read: an entry of \"%1\" is not an object.").arg(key));
        list.push_back(readElement(element.toObject()));
    }
    return list;
}

// ---- Writing ------------------------------------------------------------------------------

constexpr double kTwoTo63 = 9223372036854775808.0;

bool inInt64Range(double whole)
{
    // The lower bound is included because -2^63 is a valid qint64. The upper one is excluded: the
    // largest qint64 is 2^63 - 1, and casting 2^63 itself would be undefined behaviour.
    return whole >= -kTwoTo63 && whole < kTwoTo63;
}

void requireFinite(double value)
{
    // JSON has no notation for infinity or NaN, so the write is refused as a whole.
    if (!std::isfinite(value))
        fail(QStringLiteral("The diagram holds a number that can't be written."));
}

// Whole values in the 64-bit range go to the writer as integers, so they come out as plain digits.
QJsonValue number(double value)
{
    requireFinite(value);
    // 3.0 is written as 3 and 2.5 stays 2.5. 1e300 is whole too but fails the range test, so it is
    // never cast.
    if (value == std::trunc(value) && inInt64Range(value))
        return QJsonValue(qint64(value));
    return QJsonValue(value);
}

// Node geometry is written rounded (halves away from zero). A value beyond the 64-bit range
// stays a floating value rather than being cut.
QJsonValue wholeNumber(double value)
{
    // Finiteness is checked before rounding and the range after it, on the value that is really
    // cast. 10.4 gives 10, 2.5 gives 3 and -2.5 gives -3.
    requireFinite(value);
    const double rounded = std::round(value);
    if (inInt64Range(rounded))
        return QJsonValue(qint64(rounded));
    return QJsonValue(rounded);
}

QJsonValue writable(const QJsonValue &value)
{
    // Uses number(), not wholeNumber(), so fractions in uninterpreted keys survive. A non-finite
    // number at any depth throws.
    return withNumbers(value, [](double d) { return number(d); });
}

void addExtras(QJsonObject &object, const QJsonObject &extras)
{
    // insert() replaces an existing key, so this has to run before the interpreted fields are
    // added.
    for (auto it = extras.begin(); it != extras.end(); ++it)
        object.insert(it.key(), writable(it.value()));
}

QJsonObject writeNode(const DiagramNode &node)
{
    QJsonObject object;
    // Extras first: a known key can never be among them, but the known fields must win anyway.
    addExtras(object, node.extras);
    object.insert(QStringLiteral("id"), node.id);
    object.insert(QStringLiteral("type"), node.type);
    object.insert(QStringLiteral("x"), wholeNumber(node.x));
    object.insert(QStringLiteral("y"), wholeNumber(node.y));
    object.insert(QStringLiteral("width"), wholeNumber(node.width));
    object.insert(QStringLiteral("height"), wholeNumber(node.height));
    if (node.text)
        object.insert(QStringLiteral("text"), *node.text);
    if (node.color)
        object.insert(QStringLiteral("color"), *node.color);
    // Rectangle is what readNode assumes without the key, so leaving it out loses nothing.
    if (node.shape != DiagramShape::rectangle)
        object.insert(QStringLiteral("shape"), name(node.shape));
    return object;
}

QJsonObject writeEdge(const DiagramEdge &edge)
{
    QJsonObject object;
    addExtras(object, edge.extras);
    object.insert(QStringLiteral("id"), edge.id);
    object.insert(QStringLiteral("fromNode"), edge.fromNode);
    if (edge.fromSide)
        object.insert(QStringLiteral("fromSide"), name(*edge.fromSide));
    object.insert(QStringLiteral("toNode"), edge.toNode);
    if (edge.toSide)
        object.insert(QStringLiteral("toSide"), name(*edge.toSide));
    // Written only when set, as its absence already means no arrow; "toEnd" below is always
    // spelled out.
    if (edge.hasStartArrow)
        object.insert(QStringLiteral("fromEnd"), QStringLiteral("arrow"));
    object.insert(QStringLiteral("toEnd"), edge.hasEndArrow ? QStringLiteral("arrow") : QStringLiteral("none"));
    if (edge.color)
        object.insert(QStringLiteral("color"), *edge.color);
    if (edge.label)
        object.insert(QStringLiteral("label"), *edge.label);
    if (edge.line == DiagramLine::elbow)
        object.insert(QStringLiteral("line"), QStringLiteral("elbow"));
    return object;
}

QJsonObject writeStroke(const DiagramStroke &stroke)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), stroke.id);
    QJsonArray points;
    for (const std::vector<double> &point : stroke.points) {
        QJsonArray numbers;
        // Coordinates keep their fractions: the tenths that DiagramStroke::make stores, such as
        // 12.3, must not be rounded away like node geometry.
        for (double coordinate : point)
            numbers.append(number(coordinate));
        points.append(numbers);
    }
    object.insert(QStringLiteral("points"), points);
    if (stroke.color)
        object.insert(QStringLiteral("color"), *stroke.color);
    object.insert(QStringLiteral("width"), number(stroke.width));
    return object;
}

} // namespace

Diagram CanvasFormat::parse(const QString &text)
{
    // Must come before the JSON parser, which reports empty input as an error.
    if (Text::trimWhiteSpace(text).isEmpty())
        return Diagram();
    // A leading byte order mark is no part of the JSON text.
    const QByteArray bytes = (text.startsWith(QChar(0xFEFF)) ? QStringView(text).mid(1) : QStringView(text)).toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        fail(QStringLiteral("The diagram can't be read: %1 at character %2.")
                 .arg(error.errorString())
                 .arg(error.offset));
    // Qt's reader also takes raw control characters in strings, unknown escapes (dropping the
    // backslash), ".5" and "1."; such a file is not JSON, and writing it back would change it.
    if (!Json::isWellFormed(bytes))
        fail(QStringLiteral("The diagram can't be read: the file is not valid JSON."));
    // A top-level array such as [] is valid JSON and gets this far, but has no keys to read.
    if (!document.isObject())
        fail(QStringLiteral("The diagram can't be read: the file is not a JSON object."));
    const QJsonObject top = document.object();

    Diagram diagram;
    diagram.nodes = readList(top, kNodes, readNode);
    diagram.edges = readList(top, kEdges, readEdge);
    diagram.strokes = readList(top, kStrokes, readStroke);
    // The three lists were handled above; everything else is kept for serialized() to write back.
    for (auto it = top.begin(); it != top.end(); ++it) {
        if (it.key() != kNodes && it.key() != kEdges && it.key() != kStrokes)
            diagram.extras.insert(it.key(), heldAsDouble(it.value()));
    }
    return diagram;
}

QString CanvasFormat::serialized(const Diagram &diagram)
{
    QJsonObject top;
    addExtras(top, diagram.extras);
    QJsonArray nodes;
    for (const DiagramNode &node : diagram.nodes)
        nodes.append(writeNode(node));
    QJsonArray edges;
    for (const DiagramEdge &edge : diagram.edges)
        edges.append(writeEdge(edge));
    // Both lists are written even when empty, whereas "strokes" appears only when there is a
    // drawing.
    top.insert(kNodes, nodes);
    top.insert(kEdges, edges);
    if (!diagram.strokes.empty()) {
        QJsonArray strokes;
        for (const DiagramStroke &stroke : diagram.strokes)
            strokes.append(writeStroke(stroke));
        top.insert(kStrokes, strokes);
    }
    QByteArray bytes = Json::write(top, Json::pretty);
    bytes += '\n';
    return QString::fromUtf8(bytes);
}

} // namespace zelk
