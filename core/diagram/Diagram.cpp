#include "diagram/Diagram.h"

#include <QUuid>
#include <cmath>

namespace zelk {

namespace {

template<typename Enum, std::size_t N>
std::optional<Enum> caseNamed(QStringView text, const std::array<Enum, N> &cases)
{
    for (Enum value : cases) {
        if (name(value) == text)
            return value;
    }
    return std::nullopt;
}

double roundToTenth(double value)
{
    return std::round(value * 10) / 10;
}

} // namespace

QString name(DiagramShape shape)
{
    switch (shape) {
    case DiagramShape::rectangle: return QStringLiteral("rectangle");
    case DiagramShape::ellipse: return QStringLiteral("ellipse");
    case DiagramShape::diamond: return QStringLiteral("diamond");
    case DiagramShape::sticky: return QStringLiteral("sticky");
    case DiagramShape::text: return QStringLiteral("text");
    }
    return {};
}

QString name(DiagramSide side)
{
    switch (side) {
    case DiagramSide::top: return QStringLiteral("top");
    case DiagramSide::right: return QStringLiteral("right");
    case DiagramSide::bottom: return QStringLiteral("bottom");
    case DiagramSide::left: return QStringLiteral("left");
    }
    return {};
}

QString name(DiagramLine line)
{
    switch (line) {
    case DiagramLine::curved: return QStringLiteral("curved");
    case DiagramLine::elbow: return QStringLiteral("elbow");
    }
    return {};
}

std::optional<DiagramShape> diagramShape(QStringView text) { return caseNamed(text, allDiagramShapes); }
std::optional<DiagramSide> diagramSide(QStringView text) { return caseNamed(text, allDiagramSides); }
std::optional<DiagramLine> diagramLine(QStringView text) { return caseNamed(text, allDiagramLines); }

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
    if (text)
        return *text;
    for (QLatin1String key : {QLatin1String("label"), QLatin1String("file"), QLatin1String("url")}) {
        const QJsonValue value = extras.value(key);
        if (value.isString())
            return value.toString();
    }
    return {};
}

DiagramEdge DiagramEdge::make(const QString &id, const QString &from, std::optional<DiagramSide> fromSide,
                              const QString &to, std::optional<DiagramSide> toSide)
{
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

QString Diagram::newID()
{
    // Id128 is the 32 lower-case hexadecimal digits without dashes or braces.
    return QUuid::createUuid().toString(QUuid::Id128).left(16);
}

} // namespace zelk
