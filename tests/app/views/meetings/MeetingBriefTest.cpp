// The brief section of an event: its three appearances from the meeting model's state, only a
// brief in preparation reading as Preparing, and the buttons held back while no brief can start.
#include "TestSupport.h"

#include "design/Controls.h"
#include "views/meetings/MeetingBrief.h"

#include <QTest>
#include <gtest/gtest.h>

namespace zelk::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// One row of the table below: what the state holds for the brief, and the appearance expected for
// the event "Budget review".
struct AppearanceCase
{
    const char *name;
    // Without a value the state's own field is left as BriefState sets it up.
    std::optional<const char *> briefTitle;
    std::optional<const char *> brief;
    bool preparing;
    BriefAppearance expected;
};

// GoogleTest finds this by argument type and prints the row's name in a failure, where it would
// otherwise print the struct's raw bytes.
void PrintTo(const AppearanceCase &row, std::ostream *out) { *out << row.name; }

class MeetingBriefAppearance : public ::testing::TestWithParam<AppearanceCase> {};

// The title asked about is fixed, and the rows vary the state. "budget review" differs by one
// capital and gives offer although a brief is there; "Standup" gives offer although a brief is
// being prepared.
TEST_P(MeetingBriefAppearance, FollowsTheBriefOfExactlyThisTitle)
{
    BriefState state;
    if (GetParam().briefTitle)
        state.briefTitle = QString::fromUtf8(*GetParam().briefTitle);
    if (GetParam().brief)
        state.brief = QString::fromUtf8(*GetParam().brief);
    state.isPreparingBrief = GetParam().preparing;
    EXPECT_EQ(briefAppearance(u"Budget review"_s, state), GetParam().expected);
}

// The lambda turns the row's name into the end of the test's name, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    MeetingsScreen, MeetingBriefAppearance,
    ::testing::Values(AppearanceCase{"nothingAsked", std::nullopt, std::nullopt, false, BriefAppearance::offer},
                      AppearanceCase{"ready", "Budget review", "Ask about travel.", false, BriefAppearance::ready},
                      AppearanceCase{"preparing", "Budget review", std::nullopt, true, BriefAppearance::preparing},
                      // An empty brief, then another assistant turn of the meeting: no brief is being prepared.
                      AppearanceCase{"emptyThenAQuestion", "Budget review", std::nullopt, false, BriefAppearance::offer},
                      AppearanceCase{"otherCase", "budget review", "Ask about travel.", false, BriefAppearance::offer},
                      AppearanceCase{"otherMeeting", "Standup", "Ask about travel.", true, BriefAppearance::offer}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MeetingsScreenBrief, TheButtonsWaitUntilABriefCanStart)
{
    // Declared before the section, whose callback holds a reference to it, so the list outlives
    // the section.
    QStringList asked;
    MeetingBrief section(u"Budget review"_s, [&](const QString &title) { asked << title; });
    // The last value decides whether the buttons are enabled; the third says that a brief is being
    // prepared.
    section.show(BriefState{std::nullopt, std::nullopt, false, false});
    ASSERT_NE(section.prepareButton(), nullptr);
    EXPECT_FALSE(section.prepareButton()->isEnabled());
    EXPECT_EQ(section.card()->heading(), u"Brief before the meeting"_s);
    EXPECT_EQ(section.card()->refreshButton(), nullptr);

    // Only the last value changes from the first state, so the enabled button can be due to
    // nothing else.
    section.show(BriefState{std::nullopt, std::nullopt, false, true});
    ASSERT_TRUE(section.prepareButton()->isEnabled());
    QTest::mouseClick(section.prepareButton(), Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{u"Budget review"_s});

    section.show(BriefState{u"Budget review"_s, std::nullopt, true, false});
    EXPECT_EQ(section.appearance(), BriefAppearance::preparing);
    // The button is gone while preparing, so it has to be asked for again after each show() and
    // not kept in a variable.
    EXPECT_EQ(section.prepareButton(), nullptr);

    section.show(BriefState{u"Budget review"_s, u"Ask about travel."_s, false, false});
    EXPECT_EQ(section.appearance(), BriefAppearance::ready);
    ASSERT_NE(section.card()->refreshButton(), nullptr);
    // A ready brief has its refresh button even when no brief can start; it is disabled, not left
    // out.
    EXPECT_FALSE(section.card()->refreshButton()->isEnabled());
    section.show(BriefState{u"Budget review"_s, u"Ask about travel."_s, false, true});
    QTest::mouseClick(section.card()->refreshButton(), Qt::LeftButton);
    // Refresh goes through the same callback as the first click and passes the same title, hence
    // the title twice.
    EXPECT_EQ(asked, (QStringList{u"Budget review"_s, u"Budget review"_s}));
}

} // namespace
} // namespace zelk::test
