// The small controls driven as a user would: the paged list's "Show more", the menu's title
// fonts, the breadcrumbs' paths, the dot meter's rounding, tag
// chips read back pixel by pixel, and the pointing hand on every clickable control.
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "design/Controls.h"
#include "design/DesignResources.h"
#include "design/PageElements.h"
#include "design/Paged.h"
#include "design/MarkdownStyler.h"
#include "design/TagColors.h"
#include "design/Toggle.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

QStringList numbered(int count, int from = 0)
{
    QStringList items;
    for (int i = from; i < from + count; ++i)
        items << QStringLiteral("Note %1").arg(i);
    return items;
}

struct PagedCase
{
    const char *name;
    int items;
    int clicks;
    int shown;
    // Empty when no button is offered.
    const char *button;
};

void PrintTo(const PagedCase &c, std::ostream *out) { *out << c.name; }

class PagedTest : public ::testing::TestWithParam<PagedCase>
{
};

} // namespace

TEST_P(PagedTest, ShowsAPageThenMoreOnEachClick)
{
    const PagedCase &c = GetParam();
    QStringListModel items(numbered(c.items));
    Paged paged(&items, 50, 4);
    paged.resize(400, 600);
    paged.show();
    for (int i = 0; i < c.clicks; ++i) {
        ASSERT_NE(paged.showMoreButton(), nullptr);
        QTest::mouseClick(paged.showMoreButton(), Qt::LeftButton);
    }
    // Only the shown rows exist in the view's model.
    EXPECT_EQ(paged.view()->model()->rowCount(), c.shown);
    EXPECT_EQ(paged.model()->hidden(), c.items - c.shown);
    if (*c.button) {
        ASSERT_NE(paged.showMoreButton(), nullptr);
        EXPECT_TRUE(paged.showMoreButton()->isVisible());
        EXPECT_EQ(paged.showMoreButton()->text(), str(c.button));
        EXPECT_TRUE(paged.showMoreButton()->isSmall());
    } else {
        EXPECT_EQ(paged.showMoreButton(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, PagedTest, ::testing::Values(
    PagedCase{"empty", 0, 0, 0, ""},
    PagedCase{"exactlyAPage", 50, 0, 50, ""},
    PagedCase{"onePastAPage", 51, 0, 50, "Show more (1)"},
    PagedCase{"onePastAPageClicked", 51, 1, 51, ""},
    PagedCase{"threePagesClickedOnce", 120, 1, 100, "Show more (20)"},
    PagedCase{"threePagesClickedTwice", 120, 2, 120, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ControlsTest, PagedKeepsItsLimitWhenTheItemsChange)
{
    QStringListModel items(numbered(60));
    Paged paged(&items, 50);
    paged.show();
    QTest::mouseClick(paged.showMoreButton(), Qt::LeftButton);
    ASSERT_EQ(paged.model()->limit(), 100);

    items.setStringList(numbered(250));
    EXPECT_EQ(paged.view()->model()->rowCount(), 100);
    ASSERT_NE(paged.showMoreButton(), nullptr);
    EXPECT_EQ(paged.showMoreButton()->text(), str("Show more (150)"));

    // Rows inserted among the shown ones push the last shown out; removed ones pull the next in.
    items.insertRows(10, 5);
    items.setData(items.index(10), QStringLiteral("Inserted"));
    EXPECT_EQ(paged.view()->model()->rowCount(), 100);
    EXPECT_EQ(paged.view()->model()->index(10, 0).data().toString(), str("Inserted"));
    EXPECT_EQ(paged.view()->model()->index(99, 0).data().toString(), str("Note 94"));
    items.removeRows(0, 20);
    EXPECT_EQ(paged.view()->model()->rowCount(), 100);
    EXPECT_EQ(paged.view()->model()->index(0, 0).data().toString(), str("Note 15"));
    EXPECT_EQ(paged.view()->model()->index(99, 0).data().toString(), str("Note 114"));
    EXPECT_EQ(paged.showMoreButton()->text(), str("Show more (135)"));

    items.setStringList(numbered(30));
    EXPECT_EQ(paged.view()->model()->rowCount(), 30);
    EXPECT_EQ(paged.showMoreButton(), nullptr);
}

TEST(ControlsTest, PagedViewIsAsTallAsItsShownRows)
{
    for (const bool uniform : {false, true}) {
        QStringListModel items(numbered(51));
        Paged paged(&items, 50, 6);
        paged.view()->setUniformItemSizes(uniform);
        paged.show();
        // Each row and the 6 below it, but nothing below the last.
        const int row = paged.view()->sizeHintForRow(0) - 6;
        EXPECT_GT(row, 10);
        EXPECT_EQ(paged.view()->height(), 50 * row + 49 * 6) << uniform;
        QTest::mouseClick(paged.showMoreButton(), Qt::LeftButton);
        EXPECT_EQ(paged.view()->height(), 51 * row + 50 * 6) << uniform;
        // The second row starts below the first and its space.
        EXPECT_EQ(paged.view()->visualRect(paged.view()->model()->index(1, 0)).top(), row + 6) << uniform;
    }
}

TEST(ControlsTest, PagedRowWidgetsOfKnownHeightsAreMadeOnlyNearSight)
{
    // 400 rows of 20, 30 and 40 in turn, 4 apart, in a page 300 tall that scrolls them.
    QStringListModel items(numbered(400));
    QScrollArea page;
    page.setWidgetResizable(true);
    page.resize(300, 300);
    auto *paged = new Paged(&items, 400, 4);
    page.setWidget(paged);
    int asked = 0;
    paged->setRowWidgets([](const QModelIndex &index) { return new QLabel(index.data().toString()); },
                         [&asked](const QModelIndex &index, int) {
                             ++asked;
                             return 20 + 10 * (index.row() % 3);
                         });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    // Every row laid out at its own height, so the list is as tall as all of them.
    EXPECT_GE(asked, 400);
    const int laidOut = asked;
    const int third = 20 + 30 + 40 + 3 * 4;
    EXPECT_EQ(paged->view()->height(), 133 * third + 20 - 4 + 4);
    const auto made = [&] {
        QStringList texts;
        for (QLabel *label : paged->view()->viewport()->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (label->isVisible())
                texts << label->text();
        return texts;
    };
    // The rows in sight and those within the margin, no more.
    const int reach = (300 + Paged::sightMargin) / 20 + 1;
    EXPECT_TRUE(made().contains(str("Note 0")));
    EXPECT_LT(made().size(), reach);

    // Scrolled to the middle: the row at the top of the page is the one placed there.
    page.verticalScrollBar()->setValue(100 * third);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget *top = page.viewport()->childAt(QPoint(10, 2));
    auto *label = qobject_cast<QLabel *>(top);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), str("Note 300"));
    EXPECT_EQ(label->height(), 20);
    EXPECT_FALSE(made().contains(str("Note 0")));
    EXPECT_LT(made().size(), 2 * reach);
    // Scrolling asks no height again.
    EXPECT_EQ(asked, laidOut);
    // A row's widget asked for far from sight is made on the spot.
    auto *far = qobject_cast<QLabel *>(paged->rowWidget(paged->view()->model()->index(5, 0)));
    ASSERT_TRUE(far);
    EXPECT_EQ(far->text(), str("Note 5"));
}

TEST(ControlsTest, PagedRowsMadeNearSightKeepTheirTabOrder)
{
    // Rows scrolled far off and back are made again above rows still held: Tab still goes
    // through them in their order.
    QStringListModel items(numbered(300));
    QScrollArea page;
    page.setWidgetResizable(true);
    page.resize(300, 300);
    auto *paged = new Paged(&items, 300, 0);
    page.setWidget(paged);
    paged->setRowWidgets([](const QModelIndex &index) { return new QPushButton(index.data().toString()); },
                         [](const QModelIndex &, int) { return 30; });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    QCoreApplication::processEvents();
    for (const int at : {30 * 40, 30 * 25, 0}) {
        page.verticalScrollBar()->setValue(at);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // From the first row, as many stops as there are rows made.
    int made = 0;
    for (QPushButton *button : paged->view()->viewport()->findChildren<QPushButton *>())
        made += button->isVisible() ? 1 : 0;
    QStringList order;
    QWidget *stop = paged->rowWidget(paged->view()->model()->index(0, 0));
    ASSERT_TRUE(stop);
    for (int i = 0; i < made && stop; ++i) {
        if (auto *button = qobject_cast<QPushButton *>(stop))
            order << button->text();
        stop = stop->nextInFocusChain();
        while (stop && !qobject_cast<QPushButton *>(stop) && stop != &page)
            stop = stop->nextInFocusChain();
    }
    EXPECT_EQ(order, numbered(made));
    EXPECT_GT(made, 20);
}

TEST(ControlsTest, ASelectMenuFilledLaterFillsOnceWhenAskedOrAboutToShow)
{
    int fills = 0;
    const auto fill = [&fills](QMenu *menu) {
        ++fills;
        menu->addAction(QStringLiteral("One"));
        menu->addAction(QStringLiteral("Two"));
    };
    SelectMenu asked(QStringLiteral("Choose"));
    asked.fillLater(fill);
    EXPECT_EQ(fills, 0);
    ASSERT_EQ(asked.entries()->actions().size(), 2);
    EXPECT_EQ(asked.entries()->actions().at(1)->text(), str("Two"));
    EXPECT_EQ(fills, 1);

    SelectMenu shown(QStringLiteral("Choose"));
    shown.fillLater(fill);
    Q_EMIT shown.menu()->aboutToShow();
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(shown.entries()->actions().size(), 2);
    EXPECT_EQ(fills, 2);
}

TEST(ControlsTest, SelectMenuTitleFollowsItsHeight)
{
    SelectMenu low(QStringLiteral("Week"), 30);
    EXPECT_EQ(low.titleFont().pixelSize(), 12);
    EXPECT_EQ(low.titleFont().weight(), QFont::Medium);
    SelectMenu tall(QStringLiteral("Week"), 36);
    EXPECT_EQ(tall.titleFont().pixelSize(), 13);
    EXPECT_EQ(tall.titleFont().weight(), QFont::Normal);
    EXPECT_EQ(tall.height(), 36);

    // Natural width unless it stretches.
    EXPECT_EQ(low.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QWidget row;
    auto *wide = new SelectMenu(QStringLiteral("Week"), 30, true);
    auto *layout = new QHBoxLayout(&row);
    layout->addWidget(wide);
    row.resize(500, 40);
    row.show();
    EXPECT_GT(wide->width(), wide->sizeHint().width() * 2);
    EXPECT_EQ(low.popupMode(), QToolButton::InstantPopup);
    EXPECT_NE(low.menu(), nullptr);
}

TEST(ControlsTest, BreadcrumbsHandOverThePathUpToTheClickedPiece)
{
    QStringList opened;
    Breadcrumbs crumbs(QStringLiteral("Projects/Website//Assets/"), [&opened](const QString &path) { opened << path; });
    crumbs.show();
    ASSERT_EQ(crumbs.pieces().size(), 3);
    EXPECT_EQ(crumbs.pieces()[1]->text(), str("Website"));

    QTest::mouseClick(crumbs.pieces()[1], Qt::LeftButton);
    QTest::mouseClick(crumbs.pieces()[0], Qt::LeftButton);
    QTest::mouseClick(crumbs.pieces()[2], Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({str("Projects/Website"), str("Projects"), str("Projects/Website/Assets")}));
}

TEST(ControlsTest, DotMeterRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(DotMeter::filledCount(1, 3, 5), 2);
    EXPECT_EQ(DotMeter::filledCount(1, 2, 5), 3);
    EXPECT_EQ(DotMeter::filledCount(1, 0, 5), 0);
    EXPECT_EQ(DotMeter::filledCount(3, -1, 5), 0);
    EXPECT_EQ(DotMeter::filledCount(0, 8, 8), 0);

    useAppearance(false);
    DotMeter meter(1, 2, 5, ZColor{0xCCCCCC, 0x333333});
    EXPECT_EQ(meter.size(), QSize(45, 5));
    EXPECT_EQ(meter.accessibleName(), str("1 of 2"));
    const QImage image = grabbed(&meter);
    for (int i = 0; i < 5; ++i) {
        const QColor centre = image.pixelColor(i * 10 + 2, 2);
        EXPECT_LE(colourDistance(centre, i < 3 ? Theme::accent() : QColor(0xCCCCCC)), 2) << "dot " << i;
    }
    // More than the total fills every dot, no more.
    DotMeter over(9, 3, 4, ZColor{0xCCCCCC, 0x333333});
    const QImage full = grabbed(&over);
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(colourDistance(full.pixelColor(i * 10 + 2, 2), Theme::accent()), 2);
}

namespace {

struct HexCase
{
    const char *name;
    const char *text;
    bool reads;
    QRgb colour;
};

void PrintTo(const HexCase &c, std::ostream *out) { *out << c.name; }

class TagColourTextTest : public ::testing::TestWithParam<HexCase>
{
};

} // namespace

TEST_P(TagColourTextTest, OnlyHexadecimalDigitsRead)
{
    const HexCase &c = GetParam();
    const auto colour = TagColors::parse(str(c.text));
    ASSERT_EQ(colour.has_value(), c.reads);
    if (c.reads) {
        EXPECT_EQ(colour->rgb(), c.colour);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, TagColourTextTest, ::testing::Values(
    HexCase{"upperCase", "2F855A", true, 0xFF2F855A},
    HexCase{"lowerCase", "c8483c", true, 0xFFC8483C},
    HexCase{"oneDigit", "F", true, 0xFF00000F},
    HexCase{"eightDigitsKeepTheLowColour", "FF1F6FA8", true, 0xFF1F6FA8},
    HexCase{"empty", "", false, 0},
    HexCase{"withHash", "#2F855A", false, 0},
    HexCase{"withZeroX", "0x2F855A", false, 0},
    HexCase{"leadingSpace", " C8483C", false, 0},
    HexCase{"trailingLineBreak", "C8483C\n", false, 0},
    HexCase{"withSign", "+2F855A", false, 0},
    HexCase{"nineDigits", "12F855A00", false, 0},
    HexCase{"fullWidthDigits", "\xEF\xBC\x92\xEF\xBC\x98", false, 0},
    HexCase{"name", "Green", false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A chip on a plain white or black page, grabbed with the page.
struct ChipShot
{
    ChipShot(const QString &tag, bool soft, const QColor &page)
    {
        holder.setAutoFillBackground(true);
        QPalette palette = holder.palette();
        palette.setColor(QPalette::Window, page);
        holder.setPalette(palette);
        auto *layout = new QHBoxLayout(&holder);
        layout->setContentsMargins(10, 10, 10, 10);
        chip = new TagChip(tag, soft, &holder);
        layout->addWidget(chip);
        holder.adjustSize();
        image = grabbed(&holder);
        origin = chip->geometry().topLeft();
    }

    // Inside the capsule, left of the text, away from the hairline.
    QColor background() const { return image.pixelColor(origin + QPoint(5, 11)); }
    // The text pixel farthest from the background: where a stroke covers a whole pixel.
    QColor strongestText() const
    {
        const QColor back = background();
        QColor best = back;
        for (int y = 4; y < 18; ++y)
            for (int x = 8; x < chip->width() - 8; ++x) {
                const QColor c = image.pixelColor(origin + QPoint(x, y));
                if (colourDistance(c, back) > colourDistance(best, back))
                    best = c;
            }
        return best;
    }

    QWidget holder;
    TagChip *chip = nullptr;
    QImage image;
    QPoint origin;
};

} // namespace

TEST(ControlsTest, TagChipTakesTheTagsOwnColourInBothAppearances)
{
    MarkdownStyler::snapshot.appearance.tagColors = QMap<QString, QString>{{QStringLiteral("garden"), QStringLiteral("2F855A")}};
    const QColor green(0x2F855A);

    useAppearance(false);
    ChipShot light(QStringLiteral("garden"), false, Qt::white);
    EXPECT_LE(colourDistance(light.background(), composited(green, 0.14, Qt::white)), 2);
    EXPECT_LE(colourDistance(light.strongestText(), green), 24);
    EXPECT_EQ(light.chip->textColor(), green);

    useAppearance(true);
    ChipShot dark(QStringLiteral("garden"), false, Qt::black);
    EXPECT_LE(colourDistance(dark.background(), composited(green, 0.14, Qt::black)), 2);
    // Brightened by 0.3 in the dark: every channel 76.5 higher.
    const QColor bright(0x2F + 76, 0x85 + 76, 0x5A + 76);
    EXPECT_LE(colourDistance(dark.chip->textColor(), bright), 1);
    EXPECT_LE(colourDistance(dark.strongestText(), bright), 24);
    EXPECT_GT(dark.strongestText().green(), 0x85 + 40);
    useAppearance(false);
}

TEST(ControlsTest, TagChipWithAnUnreadableColourKeepsItsDefaultColours)
{
    MarkdownStyler::snapshot.appearance.tagColors = QMap<QString, QString>{{QStringLiteral("hash"), QStringLiteral("#2F855A")},
                           {QStringLiteral("hex"), QStringLiteral("0x2F855A")},
                           {QStringLiteral("spaced"), QStringLiteral(" C8483C")}};
    useAppearance(false);
    for (const QString &tag : {QStringLiteral("hash"), QStringLiteral("hex"), QStringLiteral("spaced"),
                              QStringLiteral("plain")}) {
        ChipShot chip(tag, false, Qt::white);
        EXPECT_LE(colourDistance(chip.background(), Theme::surface().color()), 2) << tag.toStdString();
        EXPECT_EQ(chip.chip->textColor(), Theme::ink2.color()) << tag.toStdString();
        EXPECT_LE(colourDistance(chip.strongestText(), Theme::ink2.color()), 24) << tag.toStdString();
        ChipShot soft(tag, true, Qt::white);
        EXPECT_LE(colourDistance(soft.background(), Theme::accentSoft().color()), 2) << tag.toStdString();
        EXPECT_EQ(soft.chip->textColor(), Theme::accentText().color()) << tag.toStdString();
    }
}

TEST(ControlsTest, ButtonStylesKeepTheirHeights)
{
    EXPECT_EQ(SecondaryButton(QStringLiteral("Cancel"), true).height(), 26);
    EXPECT_EQ(SecondaryButton(QStringLiteral("Cancel"), false).height(), 30);
    EXPECT_EQ(PrimaryButton(QStringLiteral("Save"), false).height(), 30);
    EXPECT_EQ(PrimaryButton(QStringLiteral("Save"), true).height(), 36);
    SecondaryButton small(QStringLiteral("Cancel"), true);
    EXPECT_EQ(small.font().pixelSize(), 12);
    EXPECT_EQ(small.sizeHint().width(), Button::textWidth(small.font(), small.text()) + 24);
    PrimaryButton large(QStringLiteral("Save"), true);
    EXPECT_EQ(large.font().pixelSize(), 14);
    EXPECT_EQ(large.sizeHint().width(), Button::textWidth(large.font(), large.text()) + 36);
}

// Buttons draw their label as written, so a name like "R&D" must not also become Alt+D.
TEST(ControlsTest, AnAmpersandInAButtonsLabelIsNoShortcut)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // One letter each: a shortcut two buttons share only moves the focus.
    const QList<std::pair<Button *, Qt::Key>> buttons = {
        {new Button(QStringLiteral("R&D")), Qt::Key_D},
        {new PrimaryButton(QStringLiteral("Q&A")), Qt::Key_A},
        {new SecondaryButton(QStringLiteral("P&L")), Qt::Key_L},
        {new QuietButton(QStringLiteral("B&B"), 12, Theme::ink2), Qt::Key_B}};
    QMap<Button *, int> clicks;
    for (const auto &[button, key] : buttons) {
        layout->addWidget(button);
        QObject::connect(button, &Button::clicked, button, [&clicks, button] { ++clicks[button]; });
    }
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto &[button, key] : buttons)
        QTest::keyClick(&window, key, Qt::AltModifier);
    // A label given later is read the same way.
    Button *renamed = buttons[2].first;
    renamed->setText(QStringLiteral("M&S"));
    QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
    // A shortcut clicks a button as an animation of 100 ms.
    QTest::qWait(300);
    for (const auto &[button, key] : buttons)
        EXPECT_EQ(clicks.value(button), 0) << button->text().toStdString();
    QTest::mouseClick(renamed, Qt::LeftButton);
    EXPECT_EQ(clicks.value(renamed), 1);
}

TEST(ControlsTest, EveryClickableControlShowsThePointingHand)
{
    QStringListModel items(numbered(60));
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *crumbs = new Breadcrumbs(QStringLiteral("Areas/Health"), {});
    auto *paged = new Paged(&items, 50);
    const QList<QWidget *> clickable = {
        new Button(QStringLiteral("Plain")), new PrimaryButton(QStringLiteral("Primary")),
        new SecondaryButton(QStringLiteral("Secondary")), new SurfaceButton(false),
        new QuietButton(QStringLiteral("Quiet"), 12, Theme::ink2), new SelectMenu(QStringLiteral("Menu")),
        crumbs->pieces()[0], crumbs->pieces()[1], paged->showMoreButton()};
    for (QWidget *w : clickable)
        if (!w->parentWidget())
            layout->addWidget(w);
    layout->addWidget(crumbs);
    layout->addWidget(paged);
    for (QWidget *w : clickable)
        EXPECT_EQ(w->cursor().shape(), Qt::PointingHandCursor) << w->metaObject()->className();
}

// The mascot and the icons are shapes in one colour: drawn on white, every pixel is a grey
// between the ink and white, and no edge pixel comes out coloured.
TEST(ControlsTest, TintedPicturesHoldOnlyTheirColour)
{
    for (const auto &[name, folder] : {std::pair{"zelk-hello", "Mascot"}, std::pair{"zelk-idea", "Mascot"}, std::pair{"inbox", "Icons"}}) {
        SCOPED_TRACE(name);
        const std::optional<QImage> picture = DesignResources::image(QString::fromLatin1(name), QString::fromLatin1(folder));
        ASSERT_TRUE(picture.has_value());
        for (const int size : {12, 64, 110}) {
            const QImage shape = DesignResources::tinted(*picture, QSize(size, size), QColor(0x1D1D1F));
            QImage drawn(shape.size(), QImage::Format_RGB32);
            drawn.fill(Qt::white);
            QPainter(&drawn).drawImage(0, 0, shape);
            int coloured = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb c = drawn.pixel(x, y);
                    if (std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 6)
                        ++coloured;
                }
            EXPECT_EQ(coloured, 0) << size;
            EXPECT_EQ(qAlpha(shape.pixel(shape.width() / 2, 0)), qAlpha(picture->scaled(shape.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation).pixel(shape.width() / 2, 0)));
        }
    }
}

// The icons are made once per name, size, colour and device pixel ratio: the same asks give
// the picture kept, a new colour a picture in that colour, a new ratio one of as many more
// pixels that says its ratio; each as the tinting itself makes it. A missing icon is null.
TEST(ControlsTest, IconsAreMadeOncePerSizeColourAndRatio)
{
    const std::optional<QImage> picture = DesignResources::image(QStringLiteral("inbox"), QStringLiteral("Icons"));
    ASSERT_TRUE(picture.has_value());
    const QColor ink(0x1D1D1F), amber(0xA86A12);
    const QImage first = DesignResources::tintedIcon(QStringLiteral("inbox"), QSize(16, 16), ink, 1);
    const qsizetype kept = DesignResources::cachedPictures();
    const QImage again = DesignResources::tintedIcon(QStringLiteral("inbox"), QSize(16, 16), ink, 1);
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    EXPECT_EQ(DesignResources::cachedPictures(), kept);
    EXPECT_EQ(first, DesignResources::tinted(*picture, QSize(16, 16), ink));

    const QImage recoloured = DesignResources::tintedIcon(QStringLiteral("inbox"), QSize(16, 16), amber, 1);
    EXPECT_EQ(recoloured, DesignResources::tinted(*picture, QSize(16, 16), amber));
    EXPECT_NE(recoloured, first);
    const auto opaquest = [](const QImage &image) {
        QPoint best;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > qAlpha(image.pixel(best)))
                    best = QPoint(x, y);
        return image.pixelColor(best);
    };
    EXPECT_EQ(opaquest(recoloured).rgb(), amber.rgb());

    const QImage sharp = DesignResources::tintedIcon(QStringLiteral("inbox"), QSize(32, 32), ink, 2);
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_NE(sharp.cacheKey(), first.cacheKey());
    EXPECT_EQ(DesignResources::tintedIcon(QStringLiteral("inbox"), QSize(32, 32), ink, 1).devicePixelRatio(), 1);
    EXPECT_EQ(DesignResources::cachedPictures(), kept + 3);

    EXPECT_TRUE(DesignResources::tintedIcon(QStringLiteral("no-such-icon"), QSize(16, 16), ink, 1).isNull());

    // What the icon draws is the kept picture, in the colour asked for.
    QImage drawn(16, 16, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        Icon::paint(painter, QStringLiteral("inbox"), QRectF(0, 0, 16, 16), amber);
    }
    EXPECT_EQ(opaquest(drawn).rgb(), amber.rgb());
}

// The switch shows the caller's value: a press flips it and says so, a value set elsewhere
// moves the knob without a press, and two quick presses end where they began.
TEST(ControlsTest, ZelkToggleFollowsItsValue)
{
    QWidget window;
    auto *toggle = new ZelkToggle(false, &window);
    window.show();
    QList<bool> switched;
    QObject::connect(toggle, &ZelkToggle::switched, [&](bool on) { switched.append(on); });
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(16, 10));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(16, 10));
    EXPECT_EQ(switched, (QList<bool>{true, false}));
    EXPECT_FALSE(toggle->isOn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->animation()->state() == QAbstractAnimation::Stopped; }, 2000));
    EXPECT_EQ(toggle->position(), 0.0);

    toggle->setOn(true);
    EXPECT_TRUE(switched.size() == 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toggle->position() == 1.0; }, 2000));
    // Only the capsule is the switch: its rounded corner is not.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(toggle->isOn());
}
