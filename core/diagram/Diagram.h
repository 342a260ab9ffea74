// The in-memory diagram: nodes, connections and pen strokes of one .canvas file, with every
// file key this system does not interpret kept in `extras`. Plain values only: no file access,
// no geometry beyond a node's frame, no checking of colours or ids.
#pragma once

#include "diagram/SharedList.h"

#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>
#include <vector>

namespace zelk {

enum class DiagramShape { rectangle, ellipse, diamond, sticky, text };
enum class DiagramSide { top, right, bottom, left };
enum class DiagramLine { curved, elbow };

// Every case in declaration order (the editor's connection handles follow the side order).
inline constexpr std::array<DiagramShape, 5> allDiagramShapes{
    DiagramShape::rectangle, DiagramShape::ellipse, DiagramShape::diamond,
    DiagramShape::sticky, DiagramShape::text};
inline constexpr std::array<DiagramSide, 4> allDiagramSides{
    DiagramSide::top, DiagramSide::right, DiagramSide::bottom, DiagramSide::left};
inline constexpr std::array<DiagramLine, 2> allDiagramLines{DiagramLine::curved, DiagramLine::elbow};

// The text value of each case is its name, indexed by the case; reading is exact (case-sensitive).
inline constexpr std::array<QStringView, 5> diagramShapeNames{u"rectangle", u"ellipse", u"diamond", u"sticky", u"text"};
inline constexpr std::array<QStringView, 4> diagramSideNames{u"top", u"right", u"bottom", u"left"};
inline constexpr std::array<QStringView, 2> diagramLineNames{u"curved", u"elbow"};
QString name(DiagramShape shape);
QString name(DiagramSide side);
QString name(DiagramLine line);
std::optional<DiagramShape> diagramShape(QStringView name);
std::optional<DiagramSide> diagramSide(QStringView name);
std::optional<DiagramLine> diagramLine(QStringView name);

struct DiagramNode
{
    QString id;
    QString type = QStringLiteral("text");
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::optional<QString> text;
    std::optional<QString> color;
    DiagramShape shape = DiagramShape::rectangle;
    QJsonObject extras;

    // A "text" node as the editor and the change language create it: no colour, no extras.
    static DiagramNode make(const QString &id, double x, double y, double width, double height,
                            const std::optional<QString> &text, DiagramShape shape);

    // Only "text" nodes (exactly) have editable text.
    bool isEditable() const { return type == QLatin1String("text"); }
    // The text to show: the node's text, else the "label", "file" or "url" string of a node
    // written by another tool, else empty.
    QString label() const;
    QRectF frame() const { return QRectF(x, y, width, height); }

    bool operator==(const DiagramNode &) const = default;
};

struct DiagramEdge
{
    QString id;
    QString fromNode;
    std::optional<DiagramSide> fromSide;
    QString toNode;
    std::optional<DiagramSide> toSide;
    bool hasStartArrow = false;
    bool hasEndArrow = true;
    std::optional<QString> color;
    std::optional<QString> label;
    DiagramLine line = DiagramLine::curved;
    QJsonObject extras;

    static DiagramEdge make(const QString &id, const QString &from, std::optional<DiagramSide> fromSide,
                            const QString &to, std::optional<DiagramSide> toSide);

    bool operator==(const DiagramEdge &) const = default;
};

// A pen drawing. Strokes keep no unknown keys.
struct DiagramStroke
{
    QString id;
    // Each inner list is normally one point [x, y]; other lengths are kept but ignored.
    SharedList<std::vector<double>> points;
    std::optional<QString> color;
    double width = 0;

    // Stores each point as [x, y] rounded to one decimal (halves away from zero).
    static DiagramStroke make(const QString &id, const std::vector<QPointF> &points,
                              const std::optional<QString> &color, double width);

    bool operator==(const DiagramStroke &) const = default;
};

struct Diagram
{
    // In file order; a later node lies above an earlier one. Copies share each list until it
    // changes (see SharedList).
    SharedList<DiagramNode> nodes;
    SharedList<DiagramEdge> edges;
    SharedList<DiagramStroke> strokes;
    // Top-level file keys other than "nodes", "edges" and "strokes".
    QJsonObject extras;

    // 16 lower-case hexadecimal digits cut from a new UUID (support/FreshID; the 13th is its
    // version digit).
    static QString newID();

    bool operator==(const Diagram &) const = default;
};

} // namespace zelk
