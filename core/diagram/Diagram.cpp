/*
 * Implements the small operations of the diagram values: converting enum cases to and from their
 * file names, building nodes, edges and strokes with the remaining fields at their defaults,
 * choosing a node's display text and making ids. The functions share no mutable state.
 * CanvasFormat uses the name conversions in both directions.
 */
#include "diagram/Diagram.h"

#include "support/FreshID.h"
#include "support/RawValue.h"

#include <QUuid>
#include <cmath>

namespace zelk {

namespace {

// 12.34 becomes 123.4, then 123, then 12.3.
double roundToTenth(double value)
{
    return std::round(value * 10) / 10;
}

} // namespace

// The case's number is the array index, so reordering an enum means reordering its name array too.
QString name(DiagramShape shape) { return diagramShapeNames[std::size_t(shape)].toString(); }
QString name(DiagramSide side) { return diagramSideNames[std::size_t(side)].toString(); }
QString name(DiagramLine line) { return diagramLineNames[std::size_t(line)].toString(); }

// An unknown name gives nothing, and the caller picks the fallback.
std::optional<DiagramShape> diagramShape(QStringView text) { return caseWithRawValue<DiagramShape>(text, diagramShapeNames); }
std::optional<DiagramSide> diagramSide(QStringView text) { return caseWithRawValue<DiagramSide>(text, diagramSideNames); }
std::optional<DiagramLine> diagramLine(QStringView text) { return caseWithRawValue<DiagramLine>(text, diagramLineNames); }

DiagramNode DiagramNode::make(const QString &id, double x, double y, double width, double height,
                              const std::optional<QString> &text, DiagramShape shape)
{
    DiagramNode node;
    node.id = id;
    node.x = x;
    node.y = y;
    node.width = width;
    node.height = height;
    node.text = text;
    node.shape = shape;
    return node;
}

QString DiagramNode::label() const
{
    // A text that is set but empty still wins, so the extras are not consulted.
    if (text)
        return *text;
    for (QLatin1String key : {QLatin1String("label"), QLatin1String("file"), QLatin1String("url")}) {
        const QJsonValue value = extras.value(key);
        // A missing key or a value that is not a string moves on to the next key.
        if (value.isString())
            return value.toString();
    }
    return {};
}

DiagramEdge DiagramEdge::make(const QString &id, const QString &from, std::optional<DiagramSide> fromSide,
                              const QString &to, std::optional<DiagramSide> toSide)
{
    // The edge keeps the default curved line with an arrow at its end only.
    DiagramEdge edge;
    edge.id = id;
    edge.fromNode = from;
    edge.fromSide = fromSide;
    edge.toNode = to;
    edge.toSide = toSide;
    return edge;
}

DiagramStroke DiagramStroke::make(const QString &id, const std::vector<QPointF> &points,
                                  const std::optional<QString> &color, double width)
{
    DiagramStroke stroke;
    stroke.id = id;
    stroke.points.reserve(points.size());
    for (const QPointF &point : points)
        stroke.points.push_back({roundToTenth(point.x()), roundToTenth(point.y())});
    stroke.color = color;
    stroke.width = width;
    return stroke;
}

// The result is not compared with ids already in a diagram.
QString Diagram::newID()
{
    // Id128 is the 32 lower-case hexadecimal digits without dashes or braces.
    return FreshID::uuid().toString(QUuid::Id128).left(16);
}

} // namespace zelk
