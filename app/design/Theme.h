// The colours of every screen: fixed neutral pairs for the light and the dark appearance, the
// applied theme's palette and the colours derived from it, and the text font by point size.
// Colours are resolved when they are painted, so a change of appearance needs no rebuild.
#pragma once

#include "services/ThemePalette.h"

#include <QColor>
#include <QFont>

namespace zelk {

// A colour with a light and a dark value (0xRRGGBB), resolved when it is painted.
struct ZColor
{
    quint32 light = 0;
    quint32 dark = 0;
    qreal opacity = 1.0;

    QColor resolved(bool dark) const;
    // Resolved with the current appearance.
    QColor color() const;
    operator QColor() const { return color(); }

    friend bool operator==(const ZColor &, const ZColor &) = default;
};

namespace Theme {

inline constexpr ZColor panel{0xFFFFFF, 0x25252A};
inline constexpr ZColor shade{0x000000, 0xFFFFFF};
inline constexpr ZColor ink{0x1D1D1F, 0xECECEF};
inline constexpr ZColor ink2{0x5F5F66, 0xAEAEB6};
inline constexpr ZColor ink3{0x77777E, 0x8E8E96};
inline constexpr ZColor green{0x2F855A, 0x5CC48E};
inline constexpr ZColor amber{0xA86A12, 0xE0A64B};
// Hairline borders: the shade at 0.09; also what the note editor's text layout draws with.
inline constexpr ZColor line{0x000000, 0xFFFFFF, 0.09};
inline constexpr ZColor lineColor = line;

// The applied theme's palette; the standard one until the model applies a theme.
const ThemePalette &palette();
void setPalette(const ThemePalette &palette);

// Derived from the palette current when they are asked for.
QColor accent();
ZColor accentText();
ZColor accentSoft();
ZColor surface();

// The mix of two 0xRRGGBB colours, channel by channel, truncated: t = 0 gives a, 1 gives b.
quint32 blend(quint32 a, quint32 b, double t);

// The contrast every text keeps with its ground, by ThemePalette::contrast.
inline constexpr double readableContrast = 4.5;
// A text colour as drawn on an opaque ground: itself when it reaches readableContrast there,
// else the least mix of it with the appearance's ink that does (a theme's accent, say, on the
// dark appearance's panel).
QColor readable(const QColor &text, const QColor &ground);

// The application's font at a size in points (logical pixels) and weight.
QFont font(qreal points, QFont::Weight weight = QFont::Normal);
// The system's fixed-width font at a size in points, regular.
QFont monospaced(qreal points);

} // namespace Theme

} // namespace zelk
