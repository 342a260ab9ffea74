// The people of an event: no section without attendees, the count, the derived name above the
// address it came from, and a grid whose columns follow the width.
#include "TestSupport.h"

#include "design/PageElements.h"
#include "views/meetings/MeetingPeople.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(MeetingPeople, NoAttendeesNoSectionAndOneIsCounted)
{
    // An empty list gives a null pointer, not an empty section, so callers must check before they
    // use it.
    EXPECT_EQ(MeetingPeople::make({}), nullptr);
    // The section has no parent here, so the test owns it and deletes it through the pointer.
    std::unique_ptr<MeetingPeople> one(MeetingPeople::make({u"Grace Hopper"_s}));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->countText(), u"1"_s);
    ASSERT_EQ(one->cells().size(), 1);
    EXPECT_EQ(one->cells()[0]->initials(), u"GH"_s);
    // A plain name isn't derived from an address, so there is no second label.
    EXPECT_EQ(one->cells()[0]->addressLabel(), nullptr);
}

TEST(MeetingPeople, AnAddressShowsItsDerivedNameAboveIt)
{
    std::unique_ptr<MeetingPeople> people(MeetingPeople::make({u"first.last@x.com"_s}));
    PersonCell *cell = people->cells().at(0);
    EXPECT_EQ(cell->name(), u"First Last"_s);
    EXPECT_EQ(cell->initials(), u"FL"_s);
    ASSERT_NE(cell->addressLabel(), nullptr);
    EXPECT_EQ(cell->addressLabel()->text(), u"first.last@x.com"_s);
    people->resize(500, 200);
    // The labels get their places once the layout has run, which takes showing the section and
    // handling its events; their geometry says nothing before that.
    people->show();
    QCoreApplication::processEvents();
    const QList<Label *> labels = cell->findChildren<Label *>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_LT(labels[0]->geometry().top(), cell->addressLabel()->geometry().top());
}

TEST(MeetingPeople, TheGridFitsColumnsOfAtLeast220)
{
    // Narrower than one column still gives one, not zero.
    EXPECT_EQ(PeopleGridLayout::columnsFor(100), 1);
    EXPECT_EQ(PeopleGridLayout::columnsFor(455), 1);
    // Two columns need 2 * 220 + 16 = 456, so 455 falls back to one; three need 3 * 220 + 2 * 16 =
    // 692.
    EXPECT_EQ(PeopleGridLayout::columnsFor(456), 2);
    EXPECT_EQ(PeopleGridLayout::columnsFor(692), 3);
    std::unique_ptr<MeetingPeople> five(
        MeetingPeople::make({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s}));
    PeopleGridLayout *grid = five->grid();
    // Two rows of three at 700, three rows of two at 500.
    EXPECT_EQ(grid->heightForWidth(700), 2 * PersonCell::cellHeight + PeopleGridLayout::rowGap);
    EXPECT_EQ(grid->heightForWidth(500), 3 * PersonCell::cellHeight + 2 * PeopleGridLayout::rowGap);
    // Places the cells directly, without showing the section.
    grid->setGeometry(QRect(0, 0, 700, 200));
    const QList<PersonCell *> cells = five->cells();
    // Two gaps of 16 leave 668 for three columns, 222 each in whole numbers, so the second cell
    // starts at 238. The fourth cell opens the second row at x = 0.
    EXPECT_EQ(cells[1]->x(), (700 - 32) / 3 + 16);
    EXPECT_EQ(cells[3]->y(), PersonCell::cellHeight + PeopleGridLayout::rowGap);
    EXPECT_EQ(cells[3]->x(), 0);
}

} // namespace
} // namespace zelk::test
