// Table cards: the column-width search, what is kept and when the store is emptied, and the
// card drawn with the colours of the appearance current at each draw.
#include "TestSupport.h"

#include "design/Appearance.h"
#include "design/Theme.h"
#include "views/editor/TableRenderer.h"

#include <QImage>
#include <QPainter>
#include <QSettings>
#include <gtest/gtest.h>

namespace zelk::test {

namespace {

// Exercises two sides of TableRenderer: the width search in narrowed, fed from a list of cases,
// and image, which keeps its cards in a store shared by the whole process. The store's tests empty
// it before and after they run, so the counts they read start from nothing. The colour test draws
// one kept card several times through pixel and changes the appearance in between, so the colours
// must be looked up while drawing.
struct WidthCase
{
    const char *name;
    std::vector<qreal> natural;
    qreal maxWidth;
    std::vector<qreal> expected;
};

class TableRendererWidths : public ::testing::TestWithParam<WidthCase>
{};

TEST_P(TableRendererWidths, NarrowsTheWidestFirst)
{
    EXPECT_EQ(TableRenderer::narrowed(GetParam().natural, GetParam().maxWidth), GetParam().expected);
}

// The widest column gives up the whole excess at once but stops at 64, then the next widest gives.
// Three columns of 200 in 400 are 200 over: the first gives 136 and lands on 64, the second gives
// the other 64 and lands on 136. In the second case the excess is 230, so 300 drops straight to
// 70, past its neighbour's 280. Columns of 64 or less keep their width, even if the table then
// stays too wide, as 164 does in 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableRendererWidths,
    ::testing::Values(WidthCase{"OneStep", {300, 120, 50}, 300, {130, 120, 50}},
                      WidthCase{"TieGoesToTheLeftmost", {300, 280, 50}, 400, {70, 280, 50}},
                      WidthCase{"EqualColumns", {200, 200, 200}, 400, {64, 136, 200}},
                      WidthCase{"NarrowColumnsNeverGive", {64, 60, 40}, 100, {64, 60, 40}},
                      WidthCase{"FitsAlready", {100, 100}, 400, {100, 100}}),
    [](const auto &info) { return std::string(info.param.name); });

// The number lands in a cell, so a different n is a different source text and takes its own place
// in the store.
QString table(int n) { return QStringLiteral("| a | b |\n| --- | --- |\n| %1 | x |").arg(n); }

class TableRendererCache : public ::testing::Test
{
protected:
    void SetUp() override { TableRenderer::clearCache(); }
    void TearDown() override { TableRenderer::clearCache(); }
};

// The fraction is cut off, not rounded: 500.2, 500.9 and 500 share one entry, and 501 makes the
// second.
TEST_F(TableRendererCache, KeyedByWholeWidth)
{
    ASSERT_TRUE(TableRenderer::image(table(1), 500.2));
    ASSERT_TRUE(TableRenderer::image(table(1), 500.9));
    EXPECT_EQ(TableRenderer::cachedCount(), 1);
    ASSERT_TRUE(TableRenderer::image(table(1), 500));
    ASSERT_TRUE(TableRenderer::image(table(1), 501));
    EXPECT_EQ(TableRenderer::cachedCount(), 2);
}

TEST_F(TableRendererCache, EmptiedWhenFull)
{
    for (int n = 0; n < 200; ++n)
        ASSERT_TRUE(TableRenderer::image(table(n), 400));
    EXPECT_EQ(TableRenderer::cachedCount(), 200);
    ASSERT_TRUE(TableRenderer::image(table(200), 400));
    EXPECT_EQ(TableRenderer::cachedCount(), 201);
    // The next new table finds more than 200 and starts again alone.
    ASSERT_TRUE(TableRenderer::image(table(201), 400));
    EXPECT_EQ(TableRenderer::cachedCount(), 1);
}

TEST_F(TableRendererCache, NoTableKeepsNothing)
{
    // In turn: no delimiter row, a second line that is not one, and a delimiter row with fewer
    // cells than the header.
    for (const QString &text : {QStringLiteral("| a | b |"), QStringLiteral("| a | b |\n| x | y |"),
                                QStringLiteral("| a | b |\n| --- |")}) {
        EXPECT_FALSE(TableRenderer::image(text, 400)) << text.toStdString();
    }
    EXPECT_EQ(TableRenderer::cachedCount(), 0);
}

// Exact doubling means that both rows are equally high and that the card adds no height beyond its
// rows.
TEST_F(TableRendererCache, HeaderOnlyIsOneRowHigh)
{
    const auto header = TableRenderer::image(QStringLiteral("| a | b |\n| --- | --- |"), 400);
    const auto two = TableRenderer::image(table(1), 400);
    ASSERT_TRUE(header && two);
    EXPECT_DOUBLE_EQ(two->size.height(), 2 * header->size.height());
}

QColor pixel(const DrawnImage &card, QPoint at)
{
    // A new QImage has undefined contents; the transparent fill keeps a spot the card left
    // unpainted from passing as a colour.
    QImage image(card.size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    card.paint(painter, QRectF(QPointF(0, 0), card.size));
    painter.end();
    return image.pixelColor(at);
}

TEST_F(TableRendererCache, ColoursFollowTheAppearanceWithoutARedraw)
{
    const auto card = TableRenderer::image(table(1), 400);
    ASSERT_TRUE(card);
    const auto set = [](const char *mode) {
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("appearance"), QString::fromLatin1(mode));
        Appearance::shared().refresh();
    };
    set("dark");
    // The header band's middle, between the cells' text and the frame.
    const QPoint header(int(card->size.width() / 4), 3);
    const QPoint body(int(card->size.width() / 4), int(card->size.height()) - 4);
    EXPECT_EQ(pixel(*card, header), Theme::surface().resolved(true));
    EXPECT_EQ(pixel(*card, body), Theme::panel.resolved(true));
    set("light");
    // The same identity after the switch shows that the kept card was handed out again and not
    // made anew for the light colours.
    EXPECT_EQ(TableRenderer::image(table(1), 400)->identity, card->identity);
    EXPECT_EQ(pixel(*card, header), Theme::surface().resolved(false));
    EXPECT_EQ(pixel(*card, body), Theme::panel.resolved(false));
    // The setting outlives this test, so it is removed and the appearance refreshed for whatever
    // runs next in the process.
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(QStringLiteral("appearance"));
    Appearance::shared().refresh();
}

} // namespace

} // namespace zelk::test
