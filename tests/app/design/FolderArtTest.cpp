// The folder illustration: which papers stand where, what a click reaches closed and open
// (through the sheets' turns and past the tilted flap), and the flap's perspective turn
// hit-tested through its inverse.
#include "DesignTestSupport.h"
#include "TestSupport.h"
#include "app/ShownToolTip.h"

#include "design/FolderArt.h"
#include "design/Theme.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

QList<FolderArt::Paper> papers(int count)
{
    QList<FolderArt::Paper> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Projects/Note %1.md").arg(i), QStringLiteral("Note %1").arg(i)});
    return list;
}

// The card a folder art stands on: it counts the clicks the art lets through.
class Card : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++presses;
        event->accept();
    }
};

struct PaperCase
{
    const char *name;
    int papers;
    QList<int> slots;
};

void PrintTo(const PaperCase &c, std::ostream *out) { *out << c.name; }

class FolderPapersTest : public ::testing::TestWithParam<PaperCase>
{
};

} // namespace

TEST_P(FolderPapersTest, PapersTakeTheirSlots)
{
    const PaperCase &c = GetParam();
    FolderArt art(papers(c.papers));
    QList<int> slots;
    QStringList ids;
    for (const auto &[paper, slot] : art.placedPapers()) {
        slots << slot;
        ids << paper.id;
    }
    EXPECT_EQ(slots, c.slots);
    // The first papers, in order; a fourth is not drawn.
    EXPECT_EQ(ids, pluck(papers(c.papers).mid(0, 3), &FolderArt::Paper::id));

    // Closed, a sheet's top shows above the flap exactly when there is a paper; the back's
    // tab shows beside it either way.
    useAppearance(false);
    const QImage image = grabbed(&art);
    const QPoint sheetTop(int(FolderArt::artRect().center().x()), int(FolderArt::sheetRect().top()) - 6 + 3);
    if (c.papers == 0)
        EXPECT_NE(image.pixelColor(sheetTop), Theme::panel.color());
    else
        EXPECT_EQ(image.pixelColor(sheetTop), Theme::panel.color());
    const QPoint tab(int(FolderArt::backRect().left()) + 20, int(FolderArt::backRect().top()) + 5);
    const QColor accent = Theme::accent();
    const QColor darker(accent.red() - 25, accent.green() - 25, accent.blue() - 25);
    EXPECT_LE(colourDistance(image.pixelColor(tab), darker), 1);
}

INSTANTIATE_TEST_SUITE_P(FolderArt, FolderPapersTest, ::testing::Values(
    PaperCase{"none", 0, {}},
    PaperCase{"one", 1, {2}},
    PaperCase{"three", 3, {0, 1, 2}},
    PaperCase{"four", 4, {0, 1, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FolderArtTest, OnePaperRisesSixtyWithoutTurningWhenOpen)
{
    const QRectF sheet = FolderArt::sheetRect();
    EXPECT_EQ(FolderArt::sheetTransform(2, 1).mapRect(sheet), sheet.translated(0, -60));
    EXPECT_EQ(FolderArt::sheetTransform(2, 0).mapRect(sheet), sheet.translated(0, -6));
    EXPECT_EQ(FolderArt::sheetTransform(0, 0).mapRect(sheet), sheet.translated(-7, -6));
    // The left sheet turns 12° to the left about its bottom centre, then moves.
    const QPointF bottomCentre(sheet.center().x(), sheet.bottom());
    EXPECT_EQ(FolderArt::sheetTransform(0, 1).map(bottomCentre), bottomCentre + QPointF(-76, -42));
    EXPECT_LT(FolderArt::sheetTransform(0, 1).map(sheet.topRight()).y(), FolderArt::sheetTransform(0, 1).map(sheet.topLeft()).y());
    // The fanned sheets stay inside the widget.
    FolderArt art(papers(3), true);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(QRectF(art.rect()).contains(FolderArt::sheetTransform(slot, 1).mapRect(sheet))) << slot;
}

TEST(FolderArtTest, ClosedSheetsTakeNoClicks)
{
    Card card;
    auto *art = new FolderArt(papers(3), false, &card);
    card.resize(art->size());
    card.show();
    QSignalSpy opened(art, &FolderArt::opened);
    const QPoint top = FolderArt::sheetTransform(2, 0).map(FolderArt::sheetRect().center() - QPointF(0, 50)).toPoint();
    ASSERT_EQ(art->hitTest(top).part, FolderArt::Part::sheet);
    QTest::mouseClick(art, Qt::LeftButton, {}, top);
    EXPECT_EQ(opened.count(), 0);
    // The click went on to the card.
    EXPECT_EQ(card.presses, 1);
    EXPECT_NE(art->cursor().shape(), Qt::PointingHandCursor);
}

TEST(FolderArtTest, OpenSheetsOpenThroughTheirTurnAndPastTheFlap)
{
    Card card;
    auto *art = new FolderArt(papers(3), true, &card);
    card.resize(art->size());
    card.show();
    QSignalSpy opened(art, &FolderArt::opened);

    // Near the top-left corner of the left sheet: inside the turned sheet, outside its upright place.
    const QRectF sheet = FolderArt::sheetRect();
    const QPointF corner = FolderArt::sheetTransform(0, 1).map(sheet.topLeft() + QPointF(6, 6));
    ASSERT_FALSE(FolderArt::sheetTransform(0, 1).mapRect(sheet).isEmpty());
    QTest::mouseClick(art, Qt::LeftButton, {}, corner.toPoint());
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<FolderArt::Paper>().id, str("Projects/Note 0.md"));

    // The middle sheet's lower part lies under the tilted flap, which takes no clicks when open.
    const QPointF under = FolderArt::sheetTransform(2, 1).map(QPointF(sheet.center().x(), sheet.bottom() - 10));
    EXPECT_EQ(art->hitTest(under).part, FolderArt::Part::flap);
    QTest::mouseClick(art, Qt::LeftButton, {}, under.toPoint());
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(1).at(0).value<FolderArt::Paper>().title, str("Note 2"));
    EXPECT_EQ(card.presses, 0);

    // On the flap beside the sheets the click goes on to the card.
    const QPointF flap(FolderArt::artRect().left() + 6, FolderArt::artRect().bottom() - 6);
    QTest::mouseClick(art, Qt::LeftButton, {}, flap.toPoint());
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(card.presses, 1);
}

// A sheet's tooltip is its note's title, shown as written even where it looks like markup.
TEST(FolderArtTest, ASheetsTooltipShowsItsTitleAsWritten)
{
    Card card;
    const QString title = str("<b>Plan</b> &amp; budget");
    auto *art = new FolderArt({FolderArt::Paper{str("Projects/Plan.md"), title}}, true, &card);
    card.resize(art->size());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    const QRectF sheet = FolderArt::sheetRect();
    const QPoint on = FolderArt::sheetTransform(art->placedPapers().first().second, 1).map(sheet.center()).toPoint();
    QHelpEvent help(QEvent::ToolTip, on, art->mapToGlobal(on));
    QApplication::sendEvent(art, &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(shownToolTip(QToolTip::text()), title);
    QToolTip::hideText();
}

TEST(FolderArtTest, TiltedFlapIsHitThroughItsInverse)
{
    FolderArt art({}, true);
    const QTransform tilt = FolderArt::flapTransform(1);
    const QRectF flap = FolderArt::flapRect();
    // The bottom edge stays; the top edge comes forward: wider, and no longer at the top.
    EXPECT_EQ(tilt.map(flap.bottomLeft()), flap.bottomLeft());
    const QPointF topLeft = tilt.map(flap.topLeft());
    const QPointF topRight = tilt.map(flap.topRight());
    EXPECT_GT(topRight.x() - topLeft.x(), flap.width() * 1.1);
    EXPECT_NEAR(topLeft.y(), flap.bottom() - flap.height() * 1.03, flap.height() * 0.05);
    EXPECT_TRUE(tilt.isAffine() == false);

    // Just inside the tilted top-left corner, outside the upright flap: the flap.
    const QPointF inside = tilt.map(flap.topLeft() + QPointF(9, 5));
    EXPECT_FALSE(flap.contains(inside));
    EXPECT_EQ(art.hitTest(inside).part, FolderArt::Part::flap);
    // Where the upright flap was but the tilted one is not: behind it.
    EXPECT_NE(FolderArt({}, false).hitTest(flap.topLeft() + QPointF(12, 3)).part, FolderArt::Part::none);
    EXPECT_EQ(FolderArt::flapTransform(0), QTransform());
}

TEST(FolderArtTest, BackHasItsTabOnTheLeft)
{
    const QRectF rect(0, 0, 176, 124);
    const QPainterPath back = FolderArt::folderBack(rect);
    const qreal tab = 0.42 * 176;
    EXPECT_TRUE(back.contains(QPointF(20, 2)));
    EXPECT_TRUE(back.contains(QPointF(tab - 10, 2)));
    EXPECT_FALSE(back.contains(QPointF(tab + 20, 10)));
    EXPECT_TRUE(back.contains(QPointF(tab + 20, 22)));
    EXPECT_FALSE(back.contains(QPointF(1, 1)));
    EXPECT_FALSE(back.contains(QPointF(175, 123)));
    EXPECT_EQ(back.boundingRect(), rect);
}
