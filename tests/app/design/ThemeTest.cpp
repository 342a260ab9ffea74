// Colours: the blend of two colours, the palette's derived colours, a light/dark pair painted
// by one widget in both appearances without being rebuilt, the stored appearance choice.
#include "TestSupport.h"
#include "design/Appearance.h"
#include "design/DesignResources.h"
#include "design/Mascot.h"
#include "design/Theme.h"
#include "services/Gallery.h"

#include <QPainter>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// One row of the blend table. The colours are 0xRRGGBB numbers with no alpha byte, and t is the
// share of b: 0 gives a, 1 gives b.
struct BlendCase
{
    const char *name;
    // GoogleTest finds this by argument lookup and prints the case's name in messages instead of
    // the struct's raw bytes.
    friend void PrintTo(const BlendCase &c, std::ostream *os) { *os << c.name; }
    quint32 a, b;
    double t;
    quint32 expected;
};

class ThemeBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(ThemeBlend, MixesChannelsTruncating)
{
    const BlendCase &c = GetParam();
    // The text after the check is only produced on failure. It repeats the result in hex, so that
    // a wrong channel can be read off against the table.
    EXPECT_EQ(Theme::blend(c.a, c.b, c.t), c.expected) << std::hex << Theme::blend(c.a, c.b, c.t);
}

// accentHalfWhite by channel: 0x3E is 62, and 62 + 193 * 0.5 = 158.5 is cut to 158 (0x9E); 107 +
// 74 = 181 (0xB5); 79 + 88 = 167 (0xA7). Rounding instead of cutting would change the first
// channel.
INSTANTIATE_TEST_SUITE_P(Cases, ThemeBlend, ::testing::Values(
    BlendCase{"zeroGivesFirst", 0x3E6B4F, 0x19191C, 0.0, 0x3E6B4F},
    BlendCase{"oneGivesSecond", 0x3E6B4F, 0x19191C, 1.0, 0x19191C},
    // 0x6B + (0x19 - 0x6B) * 0.72 = 47.96: truncated to 47 (0x2F), not rounded to 48.
    BlendCase{"accentIntoDarkSurface", 0x3E6B4F, 0x19191C, 0.72, 0x232F2A},
    BlendCase{"accentHalfWhite", 0x3E6B4F, 0xFFFFFF, 0.5, 0x9EB5A7}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ThemePalette, DerivedColoursFollowTheCurrentPalette)
{
    // The numbers below hold for the standard palette only, so the test stops here if another one
    // is still set.
    ASSERT_EQ(Theme::palette(), ThemePalette::standard());
    EXPECT_EQ(Theme::accent(), QColor(0x3E6B4F));
    // The dark halves are blends of the accent: 0x9EB5A7 here is the accentHalfWhite case above,
    // and 0x232F2A in the next check is accentIntoDarkSurface.
    EXPECT_EQ(Theme::accentText(), (ZColor{0x345C43, 0x9EB5A7}));
    EXPECT_EQ(Theme::accentSoft(), (ZColor{0xE6EEE8, 0x232F2A}));
    EXPECT_EQ(Theme::surface(), (ZColor{0xF5F5F2, 0x19191C}));

    Theme::setPalette({0x5457B8, 0x3F418A, 0xE7E7F6, 0xF6F6FA});
    EXPECT_EQ(Theme::accent(), QColor(0x5457B8));
    EXPECT_EQ(Theme::accentText().dark, Theme::blend(0x5457B8, 0xFFFFFF, 0.5));
    EXPECT_EQ(Theme::accentSoft().light, 0xE7E7F6u);
    // The dark surface does not follow the palette: it is 0x19191C under this one as it was under
    // the standard one.
    EXPECT_EQ(Theme::surface().dark, 0x19191Cu);
    // The palette is shared by the whole process, so it is put back for the tests that run after
    // this one.
    Theme::setPalette(ThemePalette::standard());
}

// The theme's own text colours on the grounds screens draw them on, in every built-in theme
// and the standard palette, light and dark: the accent text on cards, pages and the soft accent
// fill, and a primary button's white on the accent.
TEST(ThemeReadable, TheThemesTextColoursKeepTheirContrastOnTheirGrounds)
{
    std::vector<std::pair<QString, ThemePalette>> palettes{{QStringLiteral("standard"), ThemePalette::standard()}};
    // A theme whose body does not parse stays in the list as a default ThemePalette instead of
    // being dropped, so it is still counted and checked.
    for (const VaultItem &item : Gallery::items(Guide::Language::english))
        if (item.kind() == VaultItem::Kind::theme)
            palettes.emplace_back(item.title, ThemePalette::parse(item.body).value_or(ThemePalette{}));
    // The standard palette and at least ten themes. Without this floor an empty gallery would let
    // the loop below pass after checking almost nothing.
    ASSERT_GE(palettes.size(), 11u);
    for (const auto &[name, palette] : palettes) {
        // The accessors used below read the current palette, so it has to be set before any colour
        // is taken.
        Theme::setPalette(palette);
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(name.toStdString() + (dark ? " dark" : " light"));
            const quint32 text = dark ? Theme::accentText().dark : Theme::accentText().light;
            const quint32 panel = dark ? Theme::panel.dark : Theme::panel.light;
            const quint32 surface = dark ? Theme::surface().dark : Theme::surface().light;
            const quint32 soft = dark ? Theme::accentSoft().dark : Theme::accentSoft().light;
            EXPECT_GE(ThemePalette::contrast(text, panel), Theme::readableContrast);
            EXPECT_GE(ThemePalette::contrast(text, surface), Theme::readableContrast);
            EXPECT_GE(ThemePalette::contrast(text, soft), Theme::readableContrast);
            // White on the accent does not depend on the appearance, so this check gives the same
            // answer in both rounds.
            EXPECT_GE(ThemePalette::contrast(0xFFFFFF, palette.accent), Theme::readableContrast);
        }
    }
    Theme::setPalette(ThemePalette::standard());
}

TEST(ThemeColour, HairlineIsTheShadeAtLowOpacity)
{
    EXPECT_EQ(Theme::line.resolved(false).rgba(), qRgba(0, 0, 0, 23));
    EXPECT_EQ(Theme::line.resolved(true).rgba(), qRgba(255, 255, 255, 23));
}

// A widget that fills itself with a pair of colours each time it paints.
class Swatch : public QWidget
{
public:
    // Twenty pixels a side puts the pixel at (10, 10), which the test reads, well inside the fill.
    explicit Swatch(ZColor colour) : m_colour(colour) { resize(20, 20); }

protected:
    // The pair is kept as a pair and turned into one colour only here, so a repaint is enough to
    // follow a change of appearance.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    ZColor m_colour;
};

// Stores the choice and has the shared Appearance read it again. QSettings objects for the same
// organisation and application share their values within a process, so the refresh sees the new
// value at once.
void choose(const char *appearance)
{
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"), QString::fromLatin1(appearance));
    Appearance::shared().refresh();
}

TEST(ThemeColour, OnePairPaintsBothAppearancesWithoutRebuilding)
{
    choose("light");
    // The spy starts after light is chosen, so that getting to the starting point is not counted.
    QSignalSpy changes(&Appearance::shared(), &Appearance::changed);
    Swatch swatch(ZColor{0xFFFFFF, 0x25252A});
    EXPECT_EQ(swatch.grab().toImage().pixelColor(10, 10), QColor(0xFFFFFF));

    choose("dark");
    EXPECT_TRUE(Appearance::isDark());
    EXPECT_EQ(swatch.grab().toImage().pixelColor(10, 10), QColor(0x25252A));
    // Choosing dark a second time must not emit: light to dark is one change, dark to dark none,
    // dark to light the second.
    choose("dark");
    choose("light");
    EXPECT_EQ(swatch.grab().toImage().pixelColor(10, 10), QColor(0xFFFFFF));
    // Two changes, and nothing for choosing dark again.
    EXPECT_EQ(changes.size(), 2);
}

struct ModeCase
{
    const char *name;
    friend void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.name; }
    // nullopt means the key is removed, which is a different case from a stored empty string.
    std::optional<const char *> stored;
    AppearanceMode expected;
};

class ThemeAppearanceMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ThemeAppearanceMode, ReadsTheStoredChoice)
{
    QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    if (GetParam().stored)
        settings.setValue(QStringLiteral("appearance"), QString::fromLatin1(*GetParam().stored));
    else
        settings.remove(QStringLiteral("appearance"));
    settings.sync();
    // The mode is read straight from the settings here, with no refresh of the shared Appearance
    // in between.
    EXPECT_EQ(AppearanceMode::current(), GetParam().expected);
}

// Names match exactly, case included: "Dark" and the empty string both fall back to system, as a
// missing key does.
INSTANTIATE_TEST_SUITE_P(Cases, ThemeAppearanceMode, ::testing::Values(
    ModeCase{"absent", std::nullopt, AppearanceMode::system},
    ModeCase{"system", "system", AppearanceMode::system},
    ModeCase{"light", "light", AppearanceMode::light},
    ModeCase{"dark", "dark", AppearanceMode::dark},
    ModeCase{"capitalDark", "Dark", AppearanceMode::system},
    ModeCase{"empty", "", AppearanceMode::system}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ThemeResources, ImagesAreCachedByNameAlone)
{
    const std::optional<QImage> inbox = DesignResources::image(QStringLiteral("inbox"), QStringLiteral("Icons"));
    ASSERT_TRUE(inbox);
    EXPECT_FALSE(inbox->isNull());
    // The Logos folder has no "inbox": the picture from Icons comes back from the cache.
    const std::optional<QImage> again = DesignResources::image(QStringLiteral("inbox"), QStringLiteral("Logos"));
    ASSERT_TRUE(again);
    // Copies of a QImage share one cache key while a second load would get a new one, so equal
    // keys show that the picture was not read again.
    EXPECT_EQ(again->cacheKey(), inbox->cacheKey());
    EXPECT_FALSE(DesignResources::image(QStringLiteral("no-such-picture"), QStringLiteral("Icons")));
    // A picture outside its folder is found at the bundle's top level only.
    EXPECT_FALSE(DesignResources::image(QStringLiteral("zelk"), QStringLiteral("Icons")));
    // This comes after the Icons lookup on purpose: once "zelk" is in the cache by name, asking
    // for it in Icons would find it too.
    EXPECT_TRUE(DesignResources::image(QStringLiteral("zelk"), QStringLiteral("Logos")));
}

TEST(ThemeResources, MenuBarIconIsAnEighteenPointMask)
{
    const QIcon icon = DesignResources::menuBarIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.isMask());
    // value(0) gives an invalid size when the list is empty, so an icon without sizes fails the
    // check instead of reading past the end.
    EXPECT_EQ(icon.availableSizes().value(0), QSize(18, 18));
}

TEST(ThemeMascot, EveryPoseIsDrawnInTheInkColour)
{
    choose("dark");
    for (Mascot::Pose pose : Mascot::Pose::allCases()) {
        Mascot mascot(pose, 64);
        ASSERT_TRUE(mascot.hasPicture()) << pose.rawValue().toStdString();
        EXPECT_EQ(mascot.size(), QSize(64, 64));
        const QImage picture = mascot.grab().toImage();
        // Every drawn pixel has the dark ink's colour; the picture's own black is gone.
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Only opaque pixels are compared; those with partial alpha, as on smoothed edges,
                // are passed over.
                if (pixel.alpha() == 255) {
                    ++drawn;
                    EXPECT_EQ(pixel.rgb(), QColor(0xECECEF).rgb());
                }
            }
        // A picture with no opaque pixels would never reach the colour check, so a minimum number
        // of them is asked for.
        EXPECT_GT(drawn, 50);
    }
    choose("light");
}

} // namespace
