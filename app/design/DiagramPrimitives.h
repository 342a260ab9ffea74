// What every picture of a diagram is drawn with, so the canvas, the inspector's swatches and the
// miniatures look the same: the screen colours of a stored colour value, the outline of each
// node shape, and the smoothed curve of a pen drawing. Pure functions; nothing is drawn here.
#pragma once

#include "design/Theme.h"

#include "diagram/Diagram.h"

#include <QColor>
#include <QPainterPath>
#include <QStringView>
#include <array>
#include <optional>
#include <span>

namespace zelk {

struct DiagramColors
{
    // Resolved when painted: the presets' fills differ between light and dark.
    ZColor fill;
    // One colour in both appearances.
    QColor stroke;

    friend bool operator==(const DiagramColors &, const DiagramColors &) = default;
};

struct DiagramPreset
{
    // The stored value; none is the row that stands for no colour.
    std::optional<QStringView> id;
    // 0xRRGGBB: the light appearance's fill (the dark one blends the stroke), and the stroke.
    quint32 fill = 0;
    quint32 stroke = 0;

    std::optional<QString> value() const { return id ? std::optional(id->toString()) : std::nullopt; }
};

struct DiagramPalette
{
    // No colour, then the JSON Canvas presets "1" to "6" (red, orange, yellow, green, cyan,
    // purple): the swatches in the inspector's order. The first row's fill is not used: no
    // colour fills with the panel colour.
    static constexpr std::array<DiagramPreset, 7> presets{{
        {std::nullopt, 0xFFFFFF, 0x3E6B4F},
        {u"1", 0xFDECEC, 0xC8483C},
        {u"2", 0xFDF0E3, 0xC2701C},
        {u"3", 0xFDF6D8, 0xA88A12},
        {u"4", 0xE6F4EC, 0x2F855A},
        {u"5", 0xE3F2F7, 0x2A7F9E},
        {u"6", 0xEEEEFA, 0x5457B8},
    }};
    static constexpr quint32 defaultStroke = 0x3E6B4F;
    // In the dark appearance a preset fills with its stroke blended this far towards the base.
    static constexpr quint32 darkFillBase = 0x19191C;
    static constexpr double darkFillBlend = 0.72;
    static constexpr double customFillOpacity = 0.14;

    // A custom colour ("#" and hexadecimal digits) strokes in that colour and fills with it
    // faintly; a preset id strokes and fills as its row; anything else is the default.
    static DiagramColors colors(const std::optional<QString> &value);
    // The 0xRRGGBB a custom colour names: "#" followed by hexadecimal digits only (either case,
    // any number of them) whose number fits in 32 bits; its top eight bits are ignored.
    static std::optional<quint32> customColor(QStringView value);
};

// The outline of a node: the diamond through the middles of the sides, the inscribed ellipse,
// or a rectangle with continuous corners. Its radii are in the rectangle's units and never
// scale, so a miniature passes the scaled rectangle and gets the same corners.
struct NodeOutline
{
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal stickyCornerRadius = 4;

    DiagramShape shape = DiagramShape::rectangle;

    QPainterPath path(const QRectF &rect) const;
};

// The curve of a pen drawing: through the midpoints between recorded points, bending at the
// points themselves, straight from the first point and into the last (quadratic segments, which
// Qt keeps as cubics). One point, or several equal ones, is a path of no length that a pen
// strokes as nothing: a dot has to be drawn as one.
QPainterPath smoothPath(std::span<const QPointF> points);

} // namespace zelk
