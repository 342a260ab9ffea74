// The hours panel: overlap columns, heights, widths and drop slots as the rules give them, the
// now line and the first scroll, the calendar prompts through a real calendar service that goes
// away and comes back, and a task dropped on the hours travelling to the calendar's other
// program and back as a block.
#include "app/ShownToolTip.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "PlannerFixture.h"
#include "views/planner/PlannerHours.h"

#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTranslator>
#include <csignal>

namespace zelk::test {
namespace {

// An event on Thursday 5 March 2026 whose id is also its title. Start and end share that date, so
// it can't run past midnight.
AgendaEvent at(const QString &id, int startHour, int startMinute, int endHour, int endMinute)
{
    AgendaEvent event;
    event.id = id;
    event.title = id;
    event.start = QDateTime(QDate(2026, 3, 5), QTime(startHour, startMinute));
    event.end = QDateTime(QDate(2026, 3, 5), QTime(endHour, endMinute));
    return event;
}

struct PlacedCase
{
    const char *name;
    QList<AgendaEvent> events;
    // For each event, in the order given, its column counted from 0 and the number of columns its
    // overlap group is split into.
    QList<std::pair<int, int>> columns;
};

// Needs no vault or model, as placed() is a static function of the events alone.
class HoursPlacement : public ::testing::TestWithParam<PlacedCase>
{
};

TEST_P(HoursPlacement, GivesEachOverlapGroupItsColumns)
{
    QList<std::pair<int, int>> seen;
    const QList<PlannerHours::Placed> placed = PlannerHours::placed(GetParam().events);
    for (qsizetype i = 0; i < placed.size(); ++i) {
        // The events come back in the order they went in, which lets the expected pairs be matched
        // by position.
        EXPECT_EQ(placed[i].event.id, GetParam().events[i].id);
        seen << std::pair(placed[i].column, placed[i].columns);
    }
    // Compares the lists whole, so a missing or surplus event fails too.
    EXPECT_EQ(seen, GetParam().columns);
}

// In the chain, b overlaps both a and c, so all three form one group of two columns, and c takes
// column 0 again because a has ended at 10:00. An event that begins just as another ends does not
// overlap it: touching events each get the full width. In the last group b and c follow one
// another in column 1 beside the long a.
INSTANTIATE_TEST_SUITE_P(
    PlannerHours, HoursPlacement,
    ::testing::Values(PlacedCase{"chain_of_three", {at(u"a"_s, 9, 0, 10, 0), at(u"b"_s, 9, 30, 10, 30), at(u"c"_s, 10, 0, 11, 0)},
                                 {{0, 2}, {1, 2}, {0, 2}}},
                      PlacedCase{"touching_events", {at(u"a"_s, 9, 0, 10, 0), at(u"b"_s, 10, 0, 11, 0)}, {{0, 1}, {0, 1}}},
                      PlacedCase{"long_then_two", {at(u"a"_s, 9, 0, 12, 0), at(u"b"_s, 9, 0, 10, 0), at(u"c"_s, 10, 30, 11, 0)},
                                 {{0, 2}, {1, 2}, {1, 2}}},
                      PlacedCase{"none", {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

struct SlotCase
{
    const char *name;
    qreal y;
    const char *start;
};

class HoursSlots : public ::testing::TestWithParam<SlotCase>
{
};

TEST_P(HoursSlots, FindsTheHalfHourAtOrAboveThePosition)
{
    // Goes through clock() as well, so the cases can be read as times of day.
    EXPECT_EQ(PlannerHours::clock(PlannerHours::slot(GetParam().y)), QString::fromLatin1(GetParam().start));
}

// An hour is 44 points high, so a half hour is 22 and the first row is 06:00. For 747 that makes
// 33 whole half hours, which is 22:30; the grid ends at 748. Positions outside are held to the
// first and the last slot: 770 would be row 35, or 23:30, and gives 22:30.
INSTANTIATE_TEST_SUITE_P(PlannerHours, HoursSlots,
                         ::testing::Values(SlotCase{"top", 0, "06:00"}, SlotCase{"just_above_the_half", 21.9, "06:00"},
                                           SlotCase{"the_half", 22, "06:30"}, SlotCase{"last_point", 747, "22:30"},
                                           SlotCase{"above_the_grid", -10, "06:00"},
                                           // Below the last row the slot stays the last half hour.
                                           SlotCase{"below_the_grid_on_an_hour", 792, "22:30"},
                                           SlotCase{"below_the_grid_on_a_half", 770, "22:30"},
                                           SlotCase{"far_below", 5000, "22:30"}),
                         [](const auto &info) { return std::string(info.param.name); });

class PlannerHoursTest : public PlannerTest
{
protected:
    // To be called after open(), as the panel works on the test's model. The width of 268 leaves
    // the grid 244, which the expected widths and positions below rely on.
    PlannerHours *hours(int height = 700) { return shown(new PlannerHours(model.get()), QSize(268, height)); }
    // Loaded once, on first use, and kept for later calls. A test that installs it also has to
    // remove it.
    static QTranslator *english()
    {
        static QTranslator *translator = [] {
            auto *loaded = new QTranslator;
            EXPECT_TRUE(loaded->load(u":/i18n/zelk_en.qm"_s));
            return loaded;
        }();
        return translator;
    }
};

// A block's event may come from someone else's invitation: its tooltip shows the title as written.
TEST_F(PlannerHoursTest, ATaskBlocksTooltipShowsItsTitleAsWritten)
{
    open();
    // Declared before the blocks, so each block is gone before the parent it sits in.
    QWidget grid;
    TaskItem task;
    task.title = u"Plan"_s;
    for (const QString &title : markupLikeTexts()) {
        AgendaEvent event = at(u"e"_s, 9, 0, 10, 0);
        event.title = title;
        // Given a task, unlike the blocks in the height test, so this is the tooltip of a task's
        // block.
        HoursBlock block(model.get(), event, task, &grid);
        EXPECT_EQ(shownToolTip(block.toolTip()), title);
    }
}

TEST_F(PlannerHoursTest, BlocksAreAsHighAsTheirTimeAndShareTheGridsWidth)
{
    open();
    // The height is the time at 44 points an hour less a gap of 2, but at least 16: 30 minutes
    // give 22 - 2 = 20, while 15 would give 9 and are raised to 16. The title gets its second line
    // by height: 31 points are enough for two, the 27.3 of 40 minutes are not.
    const struct
    {
        int minutes;
        qreal height;
        int lines;
    } rows[] = {{15, 16, 1}, {30, 20, 1}, {60, 42, 2}, {45, 31, 2}, {40, 40 / 60.0 * 44 - 2, 1}};
    QWidget grid;
    for (const auto &row : rows) {
        // Carries whole hours over, as QTime takes no minute 60: 60 minutes end at 10:00, 45 at
        // 09:45.
        const AgendaEvent event = at(u"e"_s, 9, 0, 9 + row.minutes / 60, row.minutes % 60);
        EXPECT_NEAR(PlannerHours::blockHeight(event), row.height, 1e-9) << row.minutes;
        HoursBlock block(model.get(), event, std::nullopt, &grid);
        EXPECT_EQ(block.titleLabel()->maximumLines(), row.lines) << row.minutes;
    }
    // Three and a half hours below 06:00: 3.5 * 44. The inset above the first line is not part of
    // it.
    EXPECT_DOUBLE_EQ(PlannerHours::offset(QDateTime(QDate(2026, 3, 5), QTime(9, 30))), 154);

    // In the panel the grid is 244 wide: one column 198 at 44, two 98 at 44 and 144.
    PlannerHours *panel = hours();
    // Set by hand, without a calendar service, so that the panel shows its grid instead of the
    // prompt.
    model->agenda()->setStatus(CalendarAgenda::Status::fullAccess);
    EXPECT_EQ(panel->grid()->width(), 244);
    // The 44 on the left are for the hour labels. The remaining 200 are shared by the columns,
    // each less a gap of 2: 198 for one, 98 for two. Downwards it is the inset of 8 plus three
    // hours of 44, as 09:00 is three rows below 06:00.
    EXPECT_EQ(PlannerHours::blockRect({at(u"a"_s, 9, 0, 10, 0), 0, 1}, 244), QRectF(44, 8 + 132, 198, 42));
    EXPECT_EQ(PlannerHours::blockRect({at(u"a"_s, 9, 0, 10, 0), 0, 2}, 244), QRectF(44, 8 + 132, 98, 42));
    EXPECT_EQ(PlannerHours::blockRect({at(u"b"_s, 9, 0, 10, 0), 1, 2}, 244), QRectF(144, 8 + 132, 98, 42));
}

TEST_F(PlannerHoursTest, TheNowLineShowsOnlyTodayAndTheFirstScrollShowsTheHourBefore)
{
    open(QDateTime(QDate(2026, 3, 4), QTime(14, 20)));
    model->agenda()->setStatus(CalendarAgenda::Status::fullAccess);
    PlannerHours *panel = hours(400);
    // The line is empty on any other day, so this guards the reading of its value below.
    ASSERT_TRUE(panel->nowLine());
    EXPECT_NEAR(*panel->nowLine(), (14 - 6 + 20 / 60.0) * 44, 1e-9);
    // At 14:20 the hour before is 13:00, seven rows down. The scroll stops above that line by the
    // label's rise, because the label stands partly above its line and would be cut otherwise.
    EXPECT_EQ(panel->scroller()->verticalScrollBar()->value(), PlannerHours::inset - PlannerHours::labelRise + (13 - 6) * 44);
    EXPECT_EQ(panel->titleLabel()->text(), u"Wed, Mar 4"_s);

    // The arrow changes the model's day, and the panel follows it from there.
    panel->nextButton()->click();
    EXPECT_EQ(model->plannerDay(), QDate(2026, 3, 5));
    EXPECT_FALSE(panel->nowLine());
    // The day changed; the scroll stays.
    EXPECT_EQ(panel->scroller()->verticalScrollBar()->value(), PlannerHours::inset - PlannerHours::labelRise + (13 - 6) * 44);
}

// The label of the hour at the top shows whole: early in the day "06:00", later the hour before
// now, and late in the evening, where the grid ends before that hour reaches the top, a row a
// little earlier; also when the view grows after that and pulls the grid's end down.
TEST_F(PlannerHoursTest, TheTopHoursLabelIsNotCut)
{
    // Digits are about as high as capitals, so the capital height, less one row for rounding,
    // tells a whole label from a cut one.
    const QFontMetrics metrics(Theme::font(12));
    // The rows of the label column with the digits' ink in them, from the top of the view.
    const auto expectWholeLabelAtTop = [&](PlannerHours *panel) {
        const QImage shown = panel->scroller()->viewport()->grab().toImage();
        // A point near the left edge and off the middle, taken as the plain background that ink is
        // told from.
        const QColor ground = shown.pixelColor(2, shown.height() / 2 + 20);
        // Both stay -1 while no row with ink is found.
        int first = -1, last = -1;
        // Labels are 44 points apart, so the top 24 rows hold the ink of one label at most. The
        // limit on x keeps the search within the label column.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < PlannerHours::gutter - 8; ++x)
                if (std::abs(shown.pixelColor(x, y).lightness() - ground.lightness()) > 40) {
                    if (first < 0)
                        first = y;
                    last = y;
                    // One dark pixel is enough to count the row.
                    break;
                }
        // Leaves only this lambda when it fails; the loop over the hours goes on.
        ASSERT_GE(first, 0);
        // Ink in the very first row would mean that the label runs on above the view's edge.
        EXPECT_GT(first, 0);
        EXPECT_GE(last - first + 1, metrics.capHeight() - 1);
    };
    // At 6 there is no earlier hour in the grid, at 14 the usual hour before now is on top, and at
    // 22 the grid ends before 21:00 can get there.
    for (const int hour : {6, 14, 22}) {
        SCOPED_TRACE(hour);
        // The panel of the last round points to the model that open() replaces, so it has to go
        // first.
        widgets.clear();
        open(QDateTime(QDate(2026, 3, 4), QTime(hour, 20)));
        model->agenda()->setStatus(CalendarAgenda::Status::fullAccess);
        // A height whose grid ends a few points into an hour's label.
        PlannerHours *panel = hours(385);
        settle();
        expectWholeLabelAtTop(panel);
        if (hour == 22) {
            // The line of 21:00 is at 660 points; the view stops short of it and moves up to a
            // label that fits whole.
            EXPECT_LT(panel->scroller()->verticalScrollBar()->value(), (21 - 6) * 44);
        }
        // A taller view lowers the furthest scroll position, which can move the top to the middle
        // of a label, so the check is made again.
        panel->resize(268, 560);
        settle();
        expectWholeLabelAtTop(panel);
    }
}

TEST_F(PlannerHoursTest, NotDeterminedOffersToConnectAndEveryOtherStatusTheServicePrompt)
{
    // Installed before the panel is made, so its texts are in English from the start. It is
    // removed at the end, as the application outlives this test.
    QCoreApplication::installTranslator(english());
    open();
    PlannerHours *panel = hours();
    EXPECT_FALSE(panel->scroller()->isVisible());
    EXPECT_TRUE(panel->prompt()->isVisible());
    EXPECT_EQ(panel->promptText()->text(), u"See your appointments here, and drag tasks to set their time."_s);
    EXPECT_EQ(panel->promptButton()->text(), u"Connect your calendar"_s);
    for (const auto status : {CalendarAgenda::Status::writeOnly, CalendarAgenda::Status::denied, CalendarAgenda::Status::restricted}) {
        model->agenda()->setStatus(status);
        EXPECT_EQ(panel->promptText()->text(),
                  u"No calendar service answered. Zelk uses Evolution Data Server; add calendar accounts in system settings."_s);
        EXPECT_EQ(panel->promptButton()->text(), u"Open system settings"_s);
        // Where no system settings can be opened the button is hidden, while its text is set all
        // the same.
        EXPECT_EQ(panel->promptButton()->isVisible(), CalendarAgenda::canOpenSystemSettings());
    }
    QCoreApplication::removeTranslator(english());
}

TEST_F(PlannerHoursTest, WithoutACalendarServiceThePromptStaysUntilTheDaemonsRunAndAnActivationComes)
{
    open();
    // The process id of the running calendar factory, handed over in the environment; a missing
    // variable reads as 0.
    const pid_t factory = pid_t(qEnvironmentVariableIntValue("ZELK_EDS_FACTORY_PID"));
    // Must hold before the signal is sent: kill() with 0 would end the test's whole process group.
    ASSERT_GT(factory, 0);
    ASSERT_EQ(::kill(factory, SIGTERM), 0);
    // The signal only asks the daemon to end, so the panel is tried once the service is really
    // gone.
    ASSERT_TRUE(waitFor([] { return !calendarServiceRuns(); }, 30000));
    PlannerHours *panel = hours();
    // Connecting with nothing there to answer ends in `denied`, the status behind the service
    // prompt.
    panel->promptButton()->click();
    ASSERT_TRUE(waitFor([&] { return model->agenda()->status() == CalendarAgenda::Status::denied; }, 60000));
    EXPECT_TRUE(panel->prompt()->isVisible());
    EXPECT_EQ(panel->promptText()->text(),
              u"No calendar service answered. Zelk uses Evolution Data Server; add calendar accounts in system settings."_s);

    QProcess restarted;
    // The command is split at spaces, so neither its path nor an argument may contain one.
    const QStringList command = qEnvironmentVariable("ZELK_EDS_FACTORY").split(u' ');
    restarted.start(command.first(), command.mid(1));
    ASSERT_TRUE(restarted.waitForStarted());
    ASSERT_TRUE(waitFor([] { return calendarServiceRuns(); }, 30000));
    // The daemon running again changes nothing by itself; the panel waits for the application to
    // become active.
    EXPECT_TRUE(panel->prompt()->isVisible());
    // Sent by hand, in place of a user coming back to the window.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(waitFor([&] { return model->agenda()->status() == CalendarAgenda::Status::fullAccess; }, 60000));
    EXPECT_TRUE(panel->scroller()->isVisible());
    EXPECT_FALSE(panel->prompt()->isVisible());

    // The panel goes before the model it points to, and both before the daemon is stopped, so the
    // model is no longer there to see the service leave.
    widgets.clear();
    model.reset();
    restarted.terminate();
    restarted.waitForFinished();
}

TEST_F(PlannerHoursTest, AnEventBegunTheDayBeforeIsDrawnFromTheDaysStartAndTheNextDaysEventsStayOut)
{
    open();
    connectCalendar();
    const QDate thursday(2026, 3, 5);
    model->setPlannerDay(thursday);
    PlannerHours *panel = hours();
    // Taken before the events are added, so that the wait below can tell a load made since from
    // one already done.
    const int loads = panel->loads();
    // Night shift reaches in from Wednesday, and Next morning begins exactly when Thursday ends,
    // so three events should make two blocks.
    peerAdd(vevent(u"night"_s, u"Night shift"_s, QDateTime(thursday.addDays(-1), QTime(22, 0)), QDateTime(thursday, QTime(8, 0)))
            + vevent(u"next"_s, u"Next morning"_s, QDateTime(thursday.addDays(1), QTime(0, 0)), QDateTime(thursday.addDays(1), QTime(1, 0)))
            + vevent(u"meeting"_s, u"Meeting"_s, QDateTime(thursday, QTime(7, 0)), QDateTime(thursday, QTime(7, 30))));
    ASSERT_TRUE(waitFor([&] { return panel->loads() > loads && panel->blocks().size() == 2; }, 60000));
    const QList<HoursBlock *> blocks = panel->blocks();
    // The blocks are in order of their start, so the shift begun the evening before comes first.
    EXPECT_EQ(blocks[0]->event().title, u"Night shift"_s);
    // From midnight: eight hours, six of them above the first line.
    EXPECT_EQ(blocks[0]->y() - PlannerHours::inset, -6 * 44);
    EXPECT_EQ(blocks[0]->height(), 8 * 44 - 2);
    EXPECT_EQ(blocks[1]->event().title, u"Meeting"_s);
    // Ordinary events take no clicks: they reach the hours beneath.
    EXPECT_TRUE(blocks[1]->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(blocks[1]->task());
}

TEST_F(PlannerHoursTest, ATaskDroppedOnAnotherDayBecomesABlockThatFollowsThePeer)
{
    vault.writeText(u"Inbox/Plan.md"_s, u"- [ ] Draft the brief\n- [ ] Other\n"_s);
    open();
    connectCalendar();
    const QDate thursday(2026, 3, 5);
    model->setPlannerDay(thursday);
    PlannerHours *panel = hours();
    ASSERT_TRUE(panel->scroller()->isVisible());
    EXPECT_FALSE(panel->nowLine());

    // A payload of the right form that names no task is refused, and the slot marked while
    // dragging is cleared again.
    EXPECT_FALSE(dropText(panel->grid(), u"zelk-task:nothing#9"_s, QPointF(150, 162)));
    EXPECT_FALSE(panel->grid()->target());
    // A y of 162 less the inset of 8 is 154, which is seven half hours after 06:00: 09:30. The
    // task gets the day the panel shows, Thursday, and not the clock's Wednesday.
    ASSERT_TRUE(written([&] { EXPECT_TRUE(dropText(panel->grid(), AppModel::dragPayload(task(u"Draft the brief"_s)), QPointF(150, 162))); }));
    const QString line = note().split(u'\n').first();
    EXPECT_TRUE(line.startsWith(u"- [ ] Draft the brief #due/2026-03-05 #at/09:30 #block/"_s)) << line.toStdString();
    // What follows "#block/" up to the next space or the line's end.
    const QString blockID = line.section(u"#block/"_s, 1).section(u' ', 0, 0);

    // The other calendar program sees the block with its marker.
    QJsonObject event;
    // The event travels through the calendar service to another process, so it is asked for until
    // it is there. The last answer stays in `event` for the checks below.
    ASSERT_TRUE(waitFor([&] {
        const QJsonArray events = peerEvents();
        if (events.size() != 1)
            return false;
        event = events[0].toObject();
        return true;
    }, 60000));
    EXPECT_EQ(qint64(event[u"start"_s].toDouble()), QDateTime(thursday, QTime(9, 30)).toSecsSinceEpoch());
    // The line has no #dur, so the block gets 30 minutes.
    EXPECT_EQ(qint64(event[u"end"_s].toDouble()), QDateTime(thursday, QTime(10, 0)).toSecsSinceEpoch());
    // The id in the link is the one in the task's line; it is what ties the event to its task.
    EXPECT_EQ(event[u"url"_s].toString(), u"zelk://block/"_s + blockID);

    // The panel draws it at 09:30 in the accent, and it opens its task.
    const auto block = [&]() -> HoursBlock * {
        const QList<HoursBlock *> blocks = panel->blocks();
        return blocks.size() == 1 && blocks[0]->task() ? blocks[0] : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return block() && block()->y() - PlannerHours::inset == 154; }, 60000));
    EXPECT_EQ(block()->fillColor(), Theme::accentSoft().color());
    EXPECT_EQ(block()->x(), 44);
    EXPECT_EQ(block()->width(), 198);
    QSignalSpy routed(model.get(), &AppModel::routeChanged);
    // Unlike an ordinary event's block, a task's block takes the click itself. The point lies
    // within its 20 points of height.
    QTest::mouseClick(block(), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(routed.size(), 1);

    // Moved by the peer to 11:00: the line and the block follow.
    peer({u"move"_s, event[u"uid"_s].toString(), QString::number(QDateTime(thursday, QTime(11, 0)).toSecsSinceEpoch()), u"30"_s});
    // The change comes back from the calendar into the note first; the block's new place is waited
    // for separately.
    ASSERT_TRUE(waitFor([&] { return note().contains(u"#at/11:00"_s); }, 60000)) << note().toStdString();
    // Five hours below 06:00: 5 * 44.
    ASSERT_TRUE(waitFor([&] { return block() && block()->y() - PlannerHours::inset == 220; }, 60000));
}

} // namespace
} // namespace zelk::test
