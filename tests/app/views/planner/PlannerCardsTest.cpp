// The planner's cards: the tint of the first coloured tag as the card paints it in both
// appearances, the duration menu written into the task line, the start time, the meeting card's
// people, clock and join link, the drag payload, and a card's height as lists work it out.
#include "PlannerFixture.h"
#include "app/OpenedLinks.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "model/PlannerDuration.h"
#include "views/planner/PlannerCards.h"

#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <memory>

namespace zelk::test {
namespace {

// Adds a switch of the light or dark look to the planner's fixture, for tests that read painted
// colours.
class PlannerCardsTest : public PlannerTest
{
protected:
    // The settings object is a temporary that ends with its statement, so the value is stored
    // before refresh() has the shared appearance take it up. Cards painted before the call keep
    // the colours they were painted with in any picture already grabbed.
    void appearance(const QString &name)
    {
        userDefaults().setValue(u"appearance"_s, name);
        Appearance::shared().refresh();
    }
};

// A colour over another at an opacity, as the painter mixes them.
QColor over(const QColor &below, const QColor &above, qreal alpha)
{
    // Linear mix per channel, rounded to the nearest whole number: alpha 0 gives `below`, 1 gives
    // `above`, and 255 over to 31 at 0.5 gives 143. The result is opaque, as any alpha in the two
    // colours themselves is ignored.
    const auto mix = [&](int a, int b) { return int(std::lround(a + (b - a) * alpha)); };
    return QColor(mix(below.red(), above.red()), mix(below.green(), above.green()), mix(below.blue(), above.blue()));
}

// Allows 3 steps per channel, since the painter may round a blend differently from over(). The
// checks don't stop at the first miss, so a wrong colour is reported with all its channels and the
// spot named by `where`.
void expectNear(const QColor &seen, const QColor &wanted, const char *where)
{
    EXPECT_NEAR(seen.red(), wanted.red(), 3) << where;
    EXPECT_NEAR(seen.green(), wanted.green(), 3) << where;
    EXPECT_NEAR(seen.blue(), wanted.blue(), 3) << where;
}

struct TintCase
{
    const char *name;
    QStringList tags;
    // Empty when the card is expected to keep the plain panel and its hairline.
    std::optional<quint32> tint;
};

class PlannerTint : public PlannerCardsTest, public ::testing::WithParamInterface<TintCase>
{
};

TEST_P(PlannerTint, WashesAndBordersTheCardWithTheFirstColouredTag)
{
    // The vault's own tag colours, as the last applied snapshot holds them.
    vault.writeText(u".zelk/appearance.json"_s, uR"({"folderIcons":{},"tagColors":{"plain":"zz","blue":"1F6FA8","empty":""}})"_s);
    // Comes after the write, so the vault is opened with the colours already in it.
    open();
    // Without this check the cases that expect no tint would also pass if the colours had never
    // been loaded.
    ASSERT_EQ(MarkdownStyler::snapshot.appearance.tagColors.value(u"blue"_s), u"1F6FA8"_s);
    TaskItem item;
    item.title = u"Tinted"_s;
    item.tags = GetParam().tags;
    // Stops here on a mismatch, before the loop compares pixels with the wrong expectation.
    ASSERT_EQ(PlannerCard::tint(item).has_value(), GetParam().tint.has_value());
    // Each look gets a card of its own, made after the switch, and the panel colour is read again,
    // because the expected mix depends on it.
    for (const QString &look : {u"light"_s, u"dark"_s}) {
        appearance(look);
        auto *card = shown(new PlannerCard(model.get(), item), QSize(280, 90));
        const QImage picture = card->grab().toImage();
        const QColor panel = Theme::panel.color();
        // Near the top right corner, inside the border. The picture's own width is used, as a grab
        // is measured in device pixels.
        const QColor inside = picture.pixelColor(picture.width() - 20, 6);
        // The outermost column at half height, so the sample is the border and no corner.
        const QColor edge = picture.pixelColor(0, picture.height() / 2);
        if (const auto tint = GetParam().tint) {
            const QColor washed = over(panel, QColor::fromRgb(*tint), PlannerCard::washOpacity);
            expectNear(inside, washed, "wash");
            // The border is mixed over the washed panel and not over the bare one, so the tint
            // counts twice at the edge.
            expectNear(edge, over(washed, QColor::fromRgb(*tint), PlannerCard::borderOpacity), "border");
        } else {
            expectNear(inside, panel, "no wash");
            // The line colour carries an opacity of its own, so it too has to be mixed with the
            // panel before comparing.
            expectNear(edge, over(panel, Theme::line.color(), Theme::line.opacity), "hairline");
        }
    }
}

// A tag without an entry, like "work", is passed over and "blue" gives the tint. A tag that has an
// entry ends the search even if its value is no colour: "plain" with "zz" and "empty" with ""
// leave the card untinted although "blue" follows.
INSTANTIATE_TEST_SUITE_P(
    PlannerCards, PlannerTint,
    ::testing::Values(TintCase{"uncoloured_then_blue", {u"work"_s, u"blue"_s}, 0x1F6FA8},
                      TintCase{"first_tag_not_hexadecimal", {u"plain"_s, u"blue"_s}, std::nullopt},
                      TintCase{"first_tag_empty_colour", {u"empty"_s, u"blue"_s}, std::nullopt},
                      TintCase{"no_tags", {}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlannerCardsTest, TheDurationMenuReadsThirtyWithoutOneAndWritesTheChoice)
{
    // The line has a start time but no #dur, so the 30m read below is the card's fallback and not
    // something written in the note.
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Write #due/2026-03-05 #at/09:30\n"_s);
    open();
    auto *card = shown(new PlannerCard(model.get(), task(u"Write"_s)), QSize(280, 90));
    EXPECT_EQ(card->durationMenu()->text(), u"30m"_s);
    EXPECT_EQ(card->durationMenu()->toolTip(), u"Duration"_s);
    ASSERT_TRUE(card->startLabel());
    EXPECT_EQ(card->startLabel()->text(), u"09:30"_s);
    EXPECT_EQ(card->startLabel()->color(), Theme::accentText());
    EXPECT_FALSE(card->leftFromLabel());
    QStringList offered;
    for (QAction *action : card->durationMenu()->menu()->actions())
        offered << action->text();
    // The order matters as well as the texts: the action at index 1, triggered next, has to be
    // 30m.
    EXPECT_EQ(offered, (QStringList{u"15m"_s, u"30m"_s, u"45m"_s, u"1h"_s, u"1h30"_s, u"2h"_s, u"3h"_s, u"4h"_s}));
    // Picking the length the menu already shows still writes it, which turns the fallback into an
    // explicit #dur/30. written() returns once a new snapshot is applied, so the note and the
    // tasks read afterwards are the new ones.
    ASSERT_TRUE(written([&] { card->durationMenu()->menu()->actions().at(1)->trigger(); }));
    EXPECT_THAT(note().toStdString(), ::testing::AllOf(::testing::HasSubstr("#dur/30"), ::testing::HasSubstr("#at/09:30")));

    // The caller owns the drag data, as no drag takes it over here.
    const std::unique_ptr<QMimeData> data(card->dragData());
    // The task is looked up again in the snapshot after the write, so the payload of a card made
    // before it must still name the same task.
    EXPECT_EQ(data->text(), u"zelk-task:"_s + task(u"Write"_s).id());
    QSignalSpy routed(model.get(), &AppModel::routeChanged);
    // A point away from the duration menu and the start time, so the click counts as one on the
    // card itself and changes the route once.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(200, 70));
    EXPECT_EQ(routed.size(), 1);
}

TEST_F(PlannerCardsTest, ADoneCardIsStruckThroughAndALeftDayNeedsARealDay)
{
    // The vault has no such task: the card is built from an item made by hand.
    open();
    TaskItem done;
    done.title = u"Filed"_s;
    done.status = TaskStatus::done;
    done.duration = 90;
    // A day is passed, but the text is not a date, so the card shows no "left from" label instead
    // of a broken one.
    auto *card = shown(new PlannerCard(model.get(), done, u"2026-02-30x"_s), QSize(280, 90));
    EXPECT_TRUE(card->titleLabel()->font().strikeOut());
    EXPECT_EQ(card->durationMenu()->text(), u"1h30"_s);
    EXPECT_FALSE(card->leftFromLabel());
}

struct MeetingCase
{
    const char *name;
    int people;
    // Empty when no people label is expected.
    const char *peopleText;
};

class PlannerMeetingPeople : public PlannerCardsTest, public ::testing::WithParamInterface<MeetingCase>
{
};

TEST_P(PlannerMeetingPeople, CountsThePeopleAndKeepsTheTwentyFourHourClock)
{
    open();
    AgendaEvent event;
    // Long enough to need three lines at this width, so the two lines checked below show that the
    // title is cut. The tags in it are part of the text.
    event.title = u"<b>Sync</b> with a title long enough to run onto a second and then a third line"_s;
    event.start = QDateTime(QDate(2026, 3, 5), QTime(9, 5));
    event.end = event.start.addSecs(1800);
    for (int i = 0; i < GetParam().people; ++i)
        event.people << u"Person %1"_s.arg(i);
    auto *card = shown(new PlannerMeeting(event), QSize(280, 120));
    // The fixture's locale is en_US, which would write 9:05 AM; the card keeps the leading zero
    // and 24 hours.
    EXPECT_EQ(card->timeLabel()->text(), u"09:05"_s);
    // A missing label reads as an empty string, which matches the empty text of the "nobody" case.
    EXPECT_EQ(card->peopleLabel() ? card->peopleLabel()->text() : QString(), QString::fromUtf8(GetParam().peopleText));
    EXPECT_EQ(card->titleLabel()->shownLines().size(), 2);
    EXPECT_FALSE(card->joinButton());
    // The event has no colour of its own, so the bar falls back to the accent.
    EXPECT_EQ(card->barColor(), Theme::accent());
}

INSTANTIATE_TEST_SUITE_P(PlannerCards, PlannerMeetingPeople,
                         ::testing::Values(MeetingCase{"nobody", 0, ""}, MeetingCase{"one", 1, "1 person"},
                                           MeetingCase{"three", 3, "3 people"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlannerCardsTest, JoinHandsTheMeetingLinkToTheDesktop)
{
    open();
    AgendaEvent event;
    event.title = u"Call"_s;
    event.start = QDateTime(QDate(2026, 3, 5), QTime(14, 0));
    event.end = event.start.addSecs(3600);
    event.color = QColor(0x2F855A);
    event.joinURL = u"https://meet.google.com/abc-defg-hij"_s;
    auto *card = shown(new PlannerMeeting(event), QSize(280, 90));
    EXPECT_EQ(card->barColor(), QColor(0x2F855A));
    ASSERT_TRUE(card->joinButton());
    EXPECT_EQ(card->joinButton()->text(), u"Join"_s);
    // Has to exist before the click, so that the link ends up in its list.
    OpenedLinks catcher;
    card->joinButton()->click();
    EXPECT_EQ(catcher.opened, (QList<QUrl>{QUrl(u"https://meet.google.com/abc-defg-hij"_s)}));
}

struct HeightCase
{
    const char *name;
    const char *line;
    // The day the card says it was left from, which adds a label to the card; empty for none.
    std::optional<QString> leftFrom;
    int width;
};

class PlannerCardHeight : public PlannerCardsTest, public ::testing::WithParamInterface<HeightCase>
{
};

// Lists lay painted cards out by the height worked out without a card: it is the card's own.
TEST_P(PlannerCardHeight, IsWhatTheCardsLayoutGives)
{
    vault.writeText(u"Inbox/Plan.md"_s, QString::fromUtf8(GetParam().line) + u"\n"_s);
    open();
    // first() below needs a task, and more than one would mean the line was not read as intended.
    ASSERT_EQ(model->tasks().size(), 1);
    const TaskItem item = model->tasks().first();
    auto *card = shown(new PlannerCard(model.get(), item, GetParam().leftFrom), QSize(GetParam().width, 200));
    ASSERT_TRUE(card->hasHeightForWidth());
    // Both sides depend on the width alone; the 200 points of height given to the shown card play
    // no part. When the card's layout changes, heightFor() has to change with it.
    EXPECT_EQ(PlannerCard::heightFor(item, GetParam().leftFrom, GetParam().width), card->heightForWidth(GetParam().width));
}

// The cases vary what adds height: the title's lines up to the cut at three, a start time, a
// struck title, the "left from" label, and a width of 40 too small for the card's parts.
INSTANTIATE_TEST_SUITE_P(
    PlannerCards, PlannerCardHeight,
    ::testing::Values(HeightCase{"one_line", "- [ ] Write", std::nullopt, 284},
                      HeightCase{"two_lines", "- [ ] Review the pricing page before the launch meeting", std::nullopt, 284},
                      HeightCase{"cut_at_three_lines",
                                 "- [ ] Review the pricing page before the launch meeting and then write to everyone who "
                                 "asked about it last week, twice",
                                 std::nullopt, 200},
                      HeightCase{"done_with_start", "- [x] Send the invoice to the accountant #at/09:30", std::nullopt, 150},
                      HeightCase{"left_from_a_day", "- [ ] Renew the passport", u"2026-03-02"_s, 264},
                      HeightCase{"narrower_than_its_parts", "- [ ] Write the brief", std::nullopt, 40}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace zelk::test
