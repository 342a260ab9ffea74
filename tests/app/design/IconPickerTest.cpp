// The icon sheet driven with clicks and keys, its 48 icons read back as exact texts, and the
// six tag colours.
#include "DesignTestSupport.h"
#include "TestSupport.h"

#include "design/IconPicker.h"
#include "design/PointerButton.h"
#include "design/TagColors.h"

#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// The folder carries no icon here; each test passes the stored one to the picker separately.
FolderNode folder()
{
    FolderNode node;
    node.id = QStringLiteral("Projects/Website");
    node.name = QStringLiteral("Website");
    node.bucket = Bucket::projects;
    return node;
}

// Spells a text as upper-case hex code points with spaces between, such as "2B50 FE0F", so that an
// invisible selector shows up in a failure message.
QString codePoints(const QString &text)
{
    QStringList hex;
    // toUcs4 joins surrogate pairs: U+1F4C1 takes two QChars but comes out as the single 1F4C1.
    for (const char32_t c : text.toUcs4())
        hex << QString::number(uint(c), 16).toUpper();
    return hex.join(QLatin1Char(' '));
}

// The first argument of the i-th emission. An empty optional is itself an answer, the removal of
// the icon, so callers assert the count first to know that the emission exists.
std::optional<QString> answer(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).value<std::optional<QString>>();
}

} // namespace

TEST(IconPickerTest, FolderWithoutAnIconHasNoHighlightAndNoRemoval)
{
    IconPicker picker(folder(), std::nullopt);
    picker.show();
    EXPECT_EQ(picker.highlighted(), nullptr);
    EXPECT_EQ(picker.noIconButton(), nullptr);
    EXPECT_EQ(picker.width(), IconPicker::sheetWidth);
    EXPECT_EQ(picker.windowModality(), Qt::WindowModal);
}

TEST(IconPickerTest, CurrentIconIsHighlightedAndPickedAgain)
{
    // Two code points, the star and the variation selector U+FE0F. Icons are compared as exact
    // texts, so both must be present for a match.
    const QString star = QStringLiteral("\u2B50\uFE0F");
    IconPicker picker(folder(), star);
    picker.show();
    ASSERT_NE(picker.highlighted(), nullptr);
    EXPECT_EQ(picker.highlighted()->text(), star);
    QSignalSpy picked(&picker, &IconPicker::picked);
    // Clicking the icon that is already set still counts as an answer and is emitted like any
    // other.
    QTest::mouseClick(picker.highlighted(), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(answer(picked, 0), star);

    // Without its selector the stored star is another text: nothing is highlighted.
    IconPicker bare(folder(), QStringLiteral("\u2B50"));
    EXPECT_EQ(bare.highlighted(), nullptr);
}

// The stored icon is not among the grid's, so no cell can be highlighted, yet removal is offered
// because it depends only on an icon being stored.
TEST(IconPickerTest, UnknownStoredIconOffersOnlyRemoval)
{
    IconPicker picker(folder(), QStringLiteral("\U0001F984"));
    picker.show();
    EXPECT_EQ(picker.highlighted(), nullptr);
    ASSERT_NE(picker.noIconButton(), nullptr);
    QSignalSpy picked(&picker, &IconPicker::picked);
    QSignalSpy cancelled(&picker, &IconPicker::cancelled);
    QTest::mouseClick(picker.noIconButton(), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(answer(picked, 0), std::nullopt);
    // An answer is one signal only; picking must not also report a cancel.
    EXPECT_EQ(cancelled.count(), 0);
}

TEST(IconPickerTest, EscapeCancelsAndPicksNothing)
{
    IconPicker picker(folder(), QStringLiteral("\U0001F4C1"));
    picker.show();
    QSignalSpy picked(&picker, &IconPicker::picked);
    QSignalSpy cancelled(&picker, &IconPicker::cancelled);
    QTest::keyClick(&picker, Qt::Key_Escape);
    EXPECT_EQ(cancelled.count(), 1);
    // The sheet is still open after Escape, so its button can cancel a second time, and the count
    // goes from 1 to 2.
    QTest::mouseClick(picker.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.count(), 2);
    EXPECT_EQ(picked.count(), 0);
    // Closing the sheet is the caller's answer to the cancel.
    EXPECT_TRUE(picker.isVisible());
}

TEST(IconPickerTest, GridHoldsFortyEightDistinctIconsEightAcross)
{
    IconPicker picker(folder(), std::nullopt);
    picker.show();
    ASSERT_EQ(picker.cells().size(), 48);
    // A set drops duplicates, so it keeps 48 entries only if no icon occurs twice.
    EXPECT_EQ(QSet<QString>(IconPicker::icons().begin(), IconPicker::icons().end()).size(), 48);
    // Cells run row by row: i = 11 is column 11 % 8 = 3 in row 11 / 8 = 1, so it lies 132 right of
    // and 44 below the first cell.
    for (int i = 0; i < 48; ++i) {
        Button *cell = picker.cells()[i];
        EXPECT_EQ(cell->text(), IconPicker::icons()[i]);
        EXPECT_EQ(cell->size(), QSize(40, 40));
        EXPECT_EQ(cell->cursor().shape(), Qt::PointingHandCursor);
        // 44 apart both ways: 40 wide and 4 between.
        EXPECT_EQ(cell->pos(), picker.cells()[0]->pos() + QPoint((i % 8) * 44, (i / 8) * 44)) << i;
    }
    // The grid stands centred in the 380-wide sheet.
    EXPECT_EQ(picker.cells()[0]->x(), 16);
}

namespace {

// The position is an index into cells(), from 0 to 47, and the expected text is written the way
// codePoints() spells it.
struct IconCase
{
    const char *name;
    int position;
    const char *codePoints;
};

void PrintTo(const IconCase &c, std::ostream *out) { *out << c.name; }

class IconTextTest : public ::testing::TestWithParam<IconCase>
{
};

} // namespace

// Follows one icon from its cell through the click to the emitted signal, so a selector lost
// anywhere on that way shows.
TEST_P(IconTextTest, PickedIconCarriesItsVariationSelector)
{
    const IconCase &c = GetParam();
    IconPicker picker(folder(), std::nullopt);
    picker.show();
    QSignalSpy picked(&picker, &IconPicker::picked);
    QTest::mouseClick(picker.cells()[c.position], Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    const std::optional<QString> icon = answer(picked, 0);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(codePoints(*icon), str(c.codePoints));
}

// The first eight rows expect the selector; the last four are icons of a single code point that
// must come without one.
INSTANTIATE_TEST_SUITE_P(IconPicker, IconTextTest, ::testing::Values(
    IconCase{"dividers", 2, "1F5C2 FE0F"},
    IconCase{"star", 11, "2B50 FE0F"},
    IconCase{"gear", 17, "2699 FE0F"},
    IconCase{"hammerAndWrench", 18, "1F6E0 FE0F"},
    IconCase{"envelope", 29, "2709 FE0F"},
    IconCase{"aeroplane", 34, "2708 FE0F"},
    IconCase{"heart", 36, "2764 FE0F"},
    IconCase{"football", 43, "26BD FE0F"},
    IconCase{"folder", 0, "1F4C1"},
    IconCase{"checkMark", 8, "2705"},
    IconCase{"alarmClock", 31, "23F0"},
    IconCase{"lock", 47, "1F512"}),
    [](const auto &info) { return std::string(info.param.name); });

// Counts over the whole list. Since the eight rows above each have a selector, a total of 8 means
// no other icon does.
TEST(IconPickerTest, OnlyTheListedIconsCarryASelector)
{
    int withSelector = 0;
    for (const QString &icon : IconPicker::icons())
        withSelector += icon.endsWith(QChar(0xFE0F)) ? 1 : 0;
    EXPECT_EQ(withSelector, 8);
}

TEST(IconPickerTest, SixTagColoursInMenuOrder)
{
    const QList<TagColor> all = TagColors::all();
    EXPECT_EQ(pluck(all, &TagColor::name), strings({"Red", "Amber", "Green", "Blue", "Purple", "Pink"}));
    EXPECT_EQ(pluck(all, &TagColor::hex), strings({"C8483C", "A86A12", "2F855A", "1F6FA8", "84408F", "C0366B"}));
    // Every stored text reads back as its own colour.
    for (const TagColor &colour : all)
        EXPECT_EQ(TagColors::parse(colour.hex)->name().toUpper(), QStringLiteral("#") + colour.hex);
}
