// Every text of a note keeps 4.5:1 against what it is drawn on, in every built-in theme and the
// standard palette, light and dark: callout titles on their washes most of all. Read from the
// formats the editor paints its text with, over the editor's own panel.
#include "EditorFixture.h"
#include "TestSupport.h"

#include "design/Appearance.h"
#include "design/Theme.h"
#include "services/Gallery.h"
#include "services/ThemePalette.h"

#include <QSettings>
#include <QTextLayout>

namespace zelk::test {

namespace {

// Measures the colours the editor really applies. For each palette, light and dark, a fresh editor
// loads one sample note, and each coloured range of its text is compared with its own background
// blended over the panel. The palette and the appearance are global, so they are set before the
// editor is built and put back at the end.
struct PaletteCase
{
    QString name;
    ThemePalette palette;
};

// The standard palette comes first, then each gallery theme that parses. One that doesn't is left
// out here, and the count in the test is what notices.
QList<PaletteCase> everyPalette()
{
    QList<PaletteCase> palettes{{QStringLiteral("standard"), ThemePalette::standard()}};
    for (const VaultItem &item : Gallery::items(Guide::Language::english))
        if (item.kind() == VaultItem::Kind::theme)
            if (const std::optional<ThemePalette> palette = ThemePalette::parse(item.body))
                palettes.append({item.title, *palette});
    return palettes;
}

// The setting is stored before the refresh is asked for, and the temporary QSettings ends with its
// statement.
void choose(bool dark)
{
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"),
                                                                       dark ? QStringLiteral("dark") : QStringLiteral("light"));
    Appearance::shared().refresh();
}

// A brush over the panel, as the text is seen on it.
quint32 over(const QColor &panel, const QBrush &brush)
{
    // The mask drops the alpha byte, leaving the plain 0xRRGGBB value that the contrast function
    // is given.
    if (brush.style() == Qt::NoBrush)
        return panel.rgb() & 0xFFFFFF;
    const QColor wash = brush.color();
    const qreal a = wash.alphaF();
    // Moves from the panel towards the wash by its alpha. With a panel channel of 1.0, a wash of
    // 0.0 and an alpha of 0.2, the result is 0.8, or 204.
    const auto channel = [&](qreal under, qreal top) { return quint32(qRound((under + (top - under) * a) * 255)); };
    return channel(panel.redF(), wash.redF()) << 16 | channel(panel.greenF(), wash.greenF()) << 8
           | channel(panel.blueF(), wash.blueF());
}

// Five callouts, each title ending in " title" so the test can count them, then a line with a
// link, code, a tag and a note link.
const char *const calloutNote = "> [!note] Note title\n> inside\n\n"
                                "> [!info] Info title\n\n"
                                "> [!tip] Tip title\n\n"
                                "> [!warning] Warning title\n\n"
                                "> [!danger] Danger title\n\n"
                                "A [link](https://example.org) with `code` and #tag and [[Other note]].\n";

TEST(EditorReadableText, EveryTextReachesItsContrastInEveryTheme)
{
    const QList<PaletteCase> palettes = everyPalette();
    ASSERT_GE(palettes.size(), 11);
    for (const PaletteCase &theme : palettes) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(theme.name.toStdString() + (dark ? " dark" : " light"));
            Theme::setPalette(theme.palette);
            choose(dark);
            EditorFixture f(false);
            f.load(str(calloutNote));
            const QColor panel = Theme::panel.color();
            int titles = 0;
            for (QTextBlock block = f.editor->document()->begin(); block.isValid(); block = block.next()) {
                for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
                    // Text without a colour of its own is the editor's ink.
                    const QBrush own = range.format.foreground();
                    const QBrush ink = own.style() == Qt::NoBrush ? QBrush(Theme::ink.color()) : own;
                    // Ink that is partly or fully transparent has no single colour to measure, so
                    // it is passed over, as are empty ranges.
                    if (ink.color().alpha() < 255 || range.length == 0)
                        continue;
                    const QString text = block.text().mid(range.start, range.length);
                    if (text.endsWith(QStringLiteral(" title")))
                        ++titles;
                    const quint32 ground = over(panel, range.format.background());
                    const double contrast = ThemePalette::contrast(ink.color().rgb() & 0xFFFFFF, ground);
                    EXPECT_GE(contrast, Theme::readableContrast)
                        << '"' << text.toStdString() << "\" " << ink.color().name().toStdString() << " on #"
                        << QString::number(ground, 16).toStdString();
                }
            }
            // All five titles must have been met as ranges; otherwise the loop could pass without
            // having measured them.
            EXPECT_EQ(titles, 5);
        }
    }
    // Later tests in the same process would otherwise run with the last theme in its dark form.
    Theme::setPalette(ThemePalette::standard());
    choose(false);
}

} // namespace

} // namespace zelk::test
