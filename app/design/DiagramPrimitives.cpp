/*
 * Turns stored diagram values into what a painter needs: a colour string into fill and stroke, a
 * node's shape and rectangle into an outline, and recorded pen points into a curve. Nothing is
 * kept between calls. A colour string is tried first as a custom colour, then as a preset, and
 * falls back to the default, so unknown values still draw.
 */
#include "design/DiagramPrimitives.h"

#include "design/Shapes.h"

namespace zelk {

namespace {

QColor opaque(quint32 rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

int hexDigit(QChar character)
{
    const char16_t c = character.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

std::optional<quint32> DiagramPalette::customColor(QStringView value)
{
    // Read by hand: QString::toUInt(…, 16) would also take "0x" and surrounding blanks.
    if (value.size() < 2 || value.front() != u'#')
        return std::nullopt;
    // Wider than the limit, so one more digit cannot wrap around before the check below sees it.
    quint64 number = 0;
    for (QChar character : value.sliced(1)) {
        const int digit = hexDigit(character);
        if (digit < 0)
            return std::nullopt;
        number = number * 16 + quint64(digit);
        if (number > 0xFFFFFFFFu)
            return std::nullopt;
    }
    // "#FF3E6B4F" gives 0x3E6B4F. Short forms are not expanded: "#FFF" is the number 0x000FFF.
    return quint32(number) & 0xFFFFFF;
}

DiagramColors DiagramPalette::colors(const std::optional<QString> &value)
{
    if (value) {
        if (const std::optional<quint32> rgb = customColor(*value))
            return {ZColor{*rgb, *rgb, customFillOpacity}, opaque(*rgb)};
        for (const DiagramPreset &preset : presets) {
            // The row without an id is passed over here; no colour is answered by the last return.
            if (preset.id && *preset.id == *value)
                return {ZColor{preset.fill, Theme::blend(preset.stroke, darkFillBase, darkFillBlend)},
                        opaque(preset.stroke)};
        }
    }
    return {Theme::panel, opaque(defaultStroke)};
}

QPainterPath NodeOutline::path(const QRectF &rect) const
{
    // A rectangle of negative width or height is turned the right way round first.
    const QRectF r = rect.normalized();
    switch (shape) {
    case DiagramShape::diamond: {
        QPainterPath path;
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.left(), r.center().y());
        path.closeSubpath();
        return path;
    }
    case DiagramShape::ellipse: {
        QPainterPath path;
        path.addEllipse(r);
        return path;
    }
    case DiagramShape::sticky:
        return Shapes::roundedRect(r, stickyCornerRadius);
    case DiagramShape::rectangle:
    case DiagramShape::text:
        break;
    }
    return Shapes::roundedRect(r, cornerRadius);
}

QPainterPath smoothPath(std::span<const QPointF> points)
{
    QPainterPath path;
    if (points.empty())
        return path;
    path.moveTo(points.front());
    // Each recorded point is the control of a segment ending halfway to the next. For (0,0),
    // (10,0), (10,10) the curve runs straight to (5,0), bends at (10,0) to (10,5), and the last
    // line reaches (10,10).
    for (std::size_t i = 1; i < points.size(); ++i)
        path.quadTo(points[i - 1], (points[i - 1] + points[i]) / 2);
    path.lineTo(points.back());
    return path;
}

} // namespace zelk
