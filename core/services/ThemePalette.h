// The four colours of a colour theme, read from a theme item's body ("accent: 5457B8" lines),
// the standard palette used when no theme applies, and the contrast ratio of two colours.
// Pure values and functions: no file access, no GUI types (the design system makes colours).
#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>

namespace zelk {

struct ThemePalette
{
    // Each colour is sRGB as 0xRRGGBB; bits 24 to 31 are kept but are no part of the colour.
    quint32 accent = 0;
    quint32 accentText = 0;
    quint32 accentSoft = 0;
    quint32 surface = 0;

    // The palette of a theme body, or nothing when the body is no valid palette: every
    // non-empty line must be "key: hex", and the keys accent, accentText, accentSoft and
    // surface must all be there (a later line with the same key wins; other keys are ignored).
    static std::optional<ThemePalette> parse(QStringView body);

    static constexpr ThemePalette standard() { return {0x3E6B4F, 0x345C43, 0xE6EEE8, 0xF5F5F2}; }

    // (L1 + 0.05) / (L2 + 0.05) of the two relative luminances, the larger one first.
    static double contrast(quint32 a, quint32 b);
    // The relative luminance of the colour's low 24 bits, 0 (black) to 1 (white).
    static double luminance(quint32 colour);

    friend bool operator==(const ThemePalette &, const ThemePalette &) = default;
};

} // namespace zelk
