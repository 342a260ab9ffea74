/*
 * Keeps the palette in force and turns light and dark pairs into a QColor at the moment of asking.
 * Derived colours read that palette on each call, so setPalette reaches them at once, but it
 * repaints nothing itself.
 */
#include "design/Theme.h"

#include "design/Appearance.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <cmath>

namespace zelk {

namespace {

ThemePalette &currentPalette()
{
    // Built on first use, so no other file's static initialisation can meet it unmade.
    static ThemePalette palette = ThemePalette::standard();
    return palette;
}

QColor rgb(quint32 value, qreal opacity)
{
    QColor colour(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace

QColor ZColor::resolved(bool isDark) const
{
    return rgb(isDark ? dark : light, opacity);
}

QColor ZColor::color() const
{
    return resolved(Appearance::isDark());
}

namespace Theme {

const ThemePalette &palette()
{
    return currentPalette();
}

void setPalette(const ThemePalette &palette)
{
    currentPalette() = palette;
}

QColor accent()
{
    return rgb(palette().accent, 1.0);
}

ZColor accentText()
{
    // The dark value is the accent halfway to white: 0x1F6FA8 gives 0x8FB7D3.
    return {palette().accentText, blend(palette().accent, 0xFFFFFF, 0.5)};
}

ZColor accentSoft()
{
    return {palette().accentSoft, blend(palette().accent, 0x19191C, 0.72)};
}

ZColor surface()
{
    return {palette().surface, 0x19191C};
}

quint32 blend(quint32 a, quint32 b, double t)
{
    quint32 out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = double((a >> shift) & 0xFF);
        const double cb = double((b >> shift) & 0xFF);
        // t has to stay within 0 to 1: beyond that a channel could leave its eight bits and spoil
        // its neighbours.
        out |= quint32(std::trunc(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

QColor readable(const QColor &text, const QColor &ground)
{
    const quint32 from = text.rgb() & 0xFFFFFF;
    const quint32 under = ground.rgb() & 0xFFFFFF;
    const quint32 towards = ink.color().rgb() & 0xFFFFFF;
    quint32 shown = from;
    // Ink reaches far more than the contrast asked on every ground it is drawn on.
    for (int step = 1; step <= 20 && ThemePalette::contrast(shown, under) < readableContrast; ++step)
        shown = blend(from, towards, step / 20.0);
    // Contrast is judged as if opaque; the text's own alpha is put back here.
    return rgb(shown, text.alphaF());
}

QFont font(qreal points, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Sized in pixels, so the screen's DPI setting does not scale it; 12.5 rounds to 13.
    font.setPixelSize(qRound(points));
    font.setWeight(weight);
    return font;
}

QFont monospaced(qreal points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qRound(points));
    font.setWeight(QFont::Normal);
    return font;
}

} // namespace Theme

} // namespace zelk
