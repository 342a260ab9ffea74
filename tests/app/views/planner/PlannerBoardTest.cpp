// The planner board: the tasks screen's day and week modes, the shown days and titles in
// several locales, how the columns share the room or scroll to the focused day, and the
// calendar events of the shown period as another calendar program changes them.
#include "app/InLanguage.h"
#include "app/TextFit.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/PageElements.h"
#include "design/PointerButton.h"
#include "design/Popups.h"
#include "design/Theme.h"
#include "design/Toggle.h"
#include "model/PlannerSettings.h"
#include "PlannerFixture.h"
#include "views/planner/PlannerBoard.h"
#include "views/planner/PlannerCards.h"
#include "views/planner/PlannerColumns.h"
#include "views/planner/PlannerHours.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/MainView.h"
#include "views/tasks/TasksView.h"

#include <QTranslator>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QThreadPool>

namespace zelk::test {
namespace {

// Tests write a setting to userDefaults() before open() when the model and the board should start
// from it, and change PlannerSettings::shared() or the model afterwards to see a live board
// follow.
class PlannerBoardTest : public PlannerTest
{
protected:
    // The default width of 1280 is too narrow for seven columns, so week tests that aren't about
    // scrolling pass 2600.
    PlannerBoard *board(int days, int width = 1280, int height = 760)
    {
        return shown(new PlannerBoard(model.get(), days, nullptr), QSize(width, height));
    }
    // Read from the columns on screen rather than from days(), so a hidden weekend day is missing
    // from the list.
    static QList<QDate> daysOf(const PlannerBoard *board)
    {
        QList<QDate> days;
        for (const PlannerDay *column : board->columns())
            days << column->day();
        return days;
    }
};

TEST_F(PlannerBoardTest, TheTasksScreensDayModeShowsTheBoardWithItsPicker)
{
    userDefaults().setValue(u"plannerMode"_s, u"day"_s);
    open();
    auto *screen = shown(new TasksView(model.get()), QSize(1100, 760));
    ASSERT_EQ(screen->stack()->currentWidget(), screen->plannerPage());
    auto *day = screen->plannerPage()->findChild<PlannerBoard *>();
    ASSERT_TRUE(day);
    EXPECT_EQ(day->days(), 1);
    EXPECT_EQ(day->columns().size(), 1);
    auto *picker = day->findChild<ModePicker *>();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());

    // The board is looked up afresh on each poll, so the wait doesn't rely on `day` surviving the
    // change of mode.
    picker->button(PlannerMode::week)->click();
    ASSERT_TRUE(waitFor([&] {
        auto *week = screen->plannerPage()->findChild<PlannerBoard *>();
        return week && week->days() == 7;
    }));
    EXPECT_EQ(screen->plannerPage()->findChild<PlannerBoard *>()->columns().size(), 7);
}

class PlannerInLanguage : public InLanguage<PlannerBoardTest>
{
};

// A week across the turn of the year, as wide as the detail area of a 1280-point window: the
// header's buttons keep their labels, and the range, when it must be cut, shows whole as its
// tooltip.
TEST_P(PlannerInLanguage, TheHeaderCutsNoButtonAndTheRangeShowsWhole)
{
    userDefaults().setValue(u"plannerMode"_s, u"week"_s);
    open();
    // A Wednesday whose week crosses the year whether it starts on Sunday (Dec 27 to Jan 2) or on
    // Monday (Dec 28 to Jan 3), so the range has two months to name in each of those locales.
    model->setPlannerDay(QDate(2026, 12, 30));
    auto *screen = shown(new TasksView(model.get()), QSize(1040, 760));
    auto *week = screen->plannerPage()->findChild<PlannerBoard *>();
    ASSERT_TRUE(week);
    // Comparing with an empty list and printing the joined texts makes a failure name the labels
    // that were cut.
    const QStringList cuts = cutTexts(week);
    EXPECT_EQ(cuts, QStringList()) << cuts.join(u"; "_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, PlannerInLanguage, ::testing::ValuesIn(languages), localeName);

TEST_F(PlannerBoardTest, TheShellsHoursPanelSharesTheDayAndTheHoursButtonHidesItAtOnce)
{
    userDefaults().setValue(u"plannerMode"_s, u"week"_s);
    open();
    // The route is registered and chosen before the shell is built, and the week board is then
    // found inside the shell.
    TasksView::registerRoute();
    model->setRoute(Route::tasks);
    auto *main = shown(new MainView(model.get()), QSize(1280, 800));
    ASSERT_TRUE(main->hoursPanel());
    auto *hours = main->hoursPanel()->findChild<PlannerHours *>();
    ASSERT_TRUE(hours);
    EXPECT_EQ(main->hoursPanel()->width(), 268);
    auto *week = main->findChild<PlannerBoard *>();
    ASSERT_TRUE(week);
    // Next moves the model's day by a whole week, from Mar 4 to Mar 11, and the hours panel
    // follows because both views share that day.
    week->nextButton()->click();
    EXPECT_EQ(hours->titleLabel()->text(), u"Wed, Mar 11"_s);
    // The panel steps by one day, to Tuesday Mar 10. The week stays Mar 8 to 14, so the focused
    // column is index 2, after Sunday 8 and Monday 9.
    hours->previousButton()->click();
    EXPECT_EQ(model->plannerDay(), QDate(2026, 3, 10));
    EXPECT_EQ(week->titleLabel()->text(), u"8 \u2013 Mar 14"_s);
    EXPECT_TRUE(week->columns().at(2)->isFocused());
    // Checked right after the click with no wait, since the panel must go at once. `hours` came
    // from inside that panel and isn't used past this point.
    week->hoursButton()->click();
    EXPECT_FALSE(main->hoursPanel());
    week->hoursButton()->click();
    EXPECT_TRUE(main->hoursPanel());
}

// One row per period: the locale, anchor and settings go in, and the board's first day, column
// count and title are expected back.
struct PeriodCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *name;
    const char *locale;
    QDate anchor;
    int days;
    bool hidesWeekends;
    // The start of the period, even when that day is hidden: Sunday Mar 1 for the en_US row whose
    // first column is Monday Mar 2.
    QDate first;
    // Columns left after hiding, which can be fewer than `days`: 5 for a week of 7 without its
    // weekend.
    qsizetype columns;
    // UTF-8; an empty string leaves the title unchecked.
    const char *title;
};

// The base fixture is already a gtest Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class PlannerPeriods : public PlannerBoardTest, public ::testing::WithParamInterface<PeriodCase>
{
};

TEST_P(PlannerPeriods, ShowsTheLocalesDaysUnderItsTitle)
{
    const PeriodCase &row = GetParam();
    // Set before open() and before the board is built, so both start with the row's locale.
    QLocale::setDefault(QLocale(QString::fromLatin1(row.locale)));
    userDefaults().setValue(u"plannerHideWeekends"_s, row.hidesWeekends);
    open(QDateTime(row.anchor, QTime(10, 0)));
    PlannerBoard *shownBoard = board(row.days, 2600);
    const QList<QDate> days = daysOf(shownBoard);
    ASSERT_EQ(days.size(), row.columns);
    EXPECT_EQ(shownBoard->firstDay(), row.first);
    // Limited to weeks, because a day planner keeps its day even on a weekend, as the Saturday row
    // expects.
    if (row.hidesWeekends && row.days == 7) {
        for (const QDate &day : days)
            EXPECT_TRUE(QLocale().weekdays().contains(Qt::DayOfWeek(day.dayOfWeek()))) << day.toString().toStdString();
    }
    if (*row.title) {
        EXPECT_EQ(shownBoard->titleLabel()->text(), QString::fromUtf8(row.title));
    }
    // Only the anchor's column is focused.
    for (const PlannerDay *column : shownBoard->columns())
        EXPECT_EQ(column->isFocused(), column->day() == row.anchor);
}

// In the de_DE row the anchor, Sunday Mar 1, is the last day of a week that began on Monday Feb
// 23; in en_US the same date would begin a week. The he_IL week starts on Sunday Mar 1 and loses
// Mar 6 and 7.
INSTANTIATE_TEST_SUITE_P(
    PlannerBoard, PlannerPeriods,
    ::testing::Values(
        PeriodCase{"en_US_week_without_weekend", "en_US", QDate(2026, 3, 4), 7, true, QDate(2026, 3, 1), 5, "2 \u2013 Mar 6"},
        PeriodCase{"he_IL_drops_Friday_and_Saturday", "he_IL", QDate(2026, 3, 4), 7, true, QDate(2026, 3, 1), 5, ""},
        PeriodCase{"week_into_the_next_month", "en_US", QDate(2026, 4, 1), 7, false, QDate(2026, 3, 29), 7, "Mar 29 \u2013 Apr 4"},
        PeriodCase{"week_into_the_next_year", "en_US", QDate(2026, 12, 30), 7, false, QDate(2026, 12, 27), 7, "Dec 27 \u2013 Jan 2"},
        PeriodCase{"de_DE_week_starts_on_Monday", "de_DE", QDate(2026, 3, 1), 7, false, QDate(2026, 2, 23), 7, ""},
        PeriodCase{"day_planner", "en_US", QDate(2026, 3, 5), 1, false, QDate(2026, 3, 5), 1, "Thursday, Mar 5"},
        PeriodCase{"a_Saturday_day_planner_keeps_Saturday", "en_US", QDate(2026, 3, 7), 1, true, QDate(2026, 3, 7), 1,
                   "Saturday, Mar 7"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlannerBoardTest, DayTitlesStartUpperCaseInLocalesThatWriteWeekdaysLower)
{
    // Locale and dates are passed in, so no board is needed. Only the first letter is raised: the
    // month stays "mar.".
    EXPECT_EQ(PlannerBoard::title({QDate(2026, 3, 5)}, QDate(2026, 3, 5), 1, QLocale(u"pt_BR"_s)), u"Quinta-feira, 5 de mar."_s);
    EXPECT_EQ(PlannerDay::weekday(QDate(2026, 3, 5), QLocale(u"pt_BR"_s)), u"Qui"_s);
    EXPECT_EQ(PlannerDay::weekday(QDate(2026, 3, 5), QLocale(u"fr_FR"_s)), u"Jeu"_s);
}

TEST_F(PlannerBoardTest, SevenDaysShareTheirRoomUntilItIsOnePointShort)
{
    open();
    // The room is the board less its 16-point sides and the backlog with its gap.
    const int around = 32 + PlannerBoard::backlogWidth + PlannerBoard::backlogGap;
    // Seven columns of 300 and six gaps of 8 make 2148, the narrowest room in which they fit.
    PlannerBoard *wide = board(7, 2148 + around);
    EXPECT_TRUE(wide->fits());
    EXPECT_EQ(wide->dayArea()->width(), 2148);
    for (const PlannerDay *column : wide->columns())
        EXPECT_EQ(column->width(), 300);

    // One point less and the columns keep their 300 instead of shrinking; the area shows 2147
    // points and scrolls.
    PlannerBoard *narrow = board(7, 2147 + around);
    EXPECT_FALSE(narrow->fits());
    EXPECT_EQ(narrow->dayArea()->width(), 2147);
    for (const PlannerDay *column : narrow->columns())
        EXPECT_EQ(column->width(), 300);

    // Backlog hidden: the room grows by 292 and the days fit again.
    PlannerSettings::shared().setShowsBacklog(false);
    EXPECT_FALSE(narrow->backlog());
    EXPECT_TRUE(narrow->fits());
}

TEST_F(PlannerBoardTest, ColumnsThatDoNotFitScrollToTheFocusedDay)
{
    open();
    model->setPlannerDay(QDate(2026, 3, 3));
    PlannerBoard *week = board(7, 1280);
    ASSERT_FALSE(week->fits());
    // Tuesday Mar 3 is column 2 of the week from Mar 1, and each column takes 300 plus a gap of 8,
    // so the area starts at 616.
    EXPECT_EQ(week->dayArea()->horizontalScrollBar()->value(), 2 * (300 + 8));

    // Focusing another day of the week leaves the position; the next week scrolls again.
    week->dayArea()->horizontalScrollBar()->setValue(100);
    week->columns().at(1)->heading()->click();
    EXPECT_EQ(model->plannerDay(), QDate(2026, 3, 2));
    EXPECT_TRUE(week->columns().at(1)->isFocused());
    EXPECT_EQ(week->dayArea()->horizontalScrollBar()->value(), 100);
    week->nextButton()->click();
    EXPECT_EQ(model->plannerDay(), QDate(2026, 3, 9));
    // The day went from Monday Mar 2 to Monday Mar 9, column 1 of its week, hence 308.
    EXPECT_EQ(week->dayArea()->horizontalScrollBar()->value(), 1 * (300 + 8));
    EXPECT_EQ(week->nextButton()->toolTip(), u"Next week"_s);

    // With weekends hidden a Saturday anchor has no column: the position stays.
    PlannerSettings::shared().setHidesWeekends(true);
    week->dayArea()->horizontalScrollBar()->setValue(50);
    model->setPlannerDay(QDate(2026, 3, 21));
    EXPECT_EQ(week->columns().size(), 5);
    EXPECT_EQ(week->dayArea()->horizontalScrollBar()->value(), 50);

    week->todayButton()->click();
    // Today is the fixture's plannerNow, not the system date.
    EXPECT_EQ(model->plannerDay(), plannerNow.date());
}

// The sideways bar of columns that do not fit is the slim indicator of every scrolling area:
// 10 high, no arrow buttons at its ends, nothing drawn but the thumb, and the columns above it.
TEST_F(PlannerBoardTest, ColumnsThatScrollShowTheSlimIndicatorBelowThem)
{
    open();
    PlannerBoard *week = board(7, 760);
    ASSERT_FALSE(week->fits());
    QScrollBar *bar = week->dayArea()->horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 10);
    // Halfway along, the thumb is clear of both ends, so anything found there would be an arrow
    // button or a frame.
    bar->setValue(bar->maximum() / 2);
    // As the board paints it, the thumb over the board's ground.
    const QImage picture = week->grab(QRect(bar->mapTo(week, QPoint(0, 0)), bar->size())).toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = picture.pixel(0, 0);
    // True when the pixel columns from `from` up to but not including `to` all have the ground's
    // colour.
    const auto uniform = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < picture.height(); ++y)
                if (picture.pixel(x, y) != ground)
                    return false;
        return true;
    };
    EXPECT_TRUE(uniform(0, 16)) << "something drawn at the leading end";
    EXPECT_TRUE(uniform(picture.width() - 16, picture.width())) << "something drawn at the trailing end";
    // Without this, a bar that draws nothing would pass the two checks above.
    EXPECT_FALSE(uniform(0, picture.width())) << "no thumb";
    for (const PlannerDay *column : week->columns())
        EXPECT_LE(column->geometry().bottom(), week->dayArea()->viewport()->height());
}

// The settings popup's corners: rounded and see-through while a compositor runs, square and
// opaque where none does, whose see-through corners an X11 desktop would paint black.
TEST_F(PlannerBoardTest, TheSettingsPopupIsOpaqueWhereNothingComposites)
{
    open();
    PlannerBoard *week = board(7);
    for (const bool composited : {true, false}) {
        SCOPED_TRACE(composited ? "composited" : "not composited");
        // Pinned before the click, because the popup is created for whichever answer holds when it
        // opens.
        Popups::pinComposited(composited);
        week->settingsButton()->click();
        // A QPointer turns null when the popup is deleted; the wait below uses that so the next
        // round opens a new popup.
        QPointer<PlannerSettingsPopup> popup = week->settingsPopup();
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->testAttribute(Qt::WA_TranslucentBackground), composited);
        const QColor corner = popup->grab().toImage().pixelColor(0, 0);
        if (composited) {
            EXPECT_EQ(corner.alpha(), 0);
        } else {
            const QColor panel = Theme::panel.color();
            EXPECT_EQ(corner.alpha(), 255);
            // The three channel differences may add up to 90, for example 30 in each.
            EXPECT_LE(std::abs(corner.red() - panel.red()) + std::abs(corner.green() - panel.green())
                          + std::abs(corner.blue() - panel.blue()), 90);
        }
        popup->close();
        ASSERT_TRUE(waitFor([&] { return popup.isNull(); }));
    }
    // Drops the pinned answer, which would otherwise carry over into later tests.
    Popups::pinComposited(std::nullopt);
}

TEST_F(PlannerBoardTest, ADayPlannerInANarrowRoomGetsOneFullColumn)
{
    open();
    // Leaves a room of 250, less than one column of 300; the day area keeps 300 rather than
    // squeezing the column.
    PlannerBoard *day = board(1, 250 + 32 + PlannerBoard::backlogWidth + PlannerBoard::backlogGap);
    EXPECT_FALSE(day->fits());
    EXPECT_EQ(day->dayArea()->width(), 300);
    EXPECT_EQ(day->columns().at(0)->width(), 300);
    day->previousButton()->click();
    EXPECT_EQ(model->plannerDay(), QDate(2026, 3, 3));
    EXPECT_EQ(day->previousButton()->toolTip(), u"Previous day"_s);
}

TEST_F(PlannerBoardTest, TheSettingsWriteTheirDefaultsAndTheWorkHoursStopAtTheirEnds)
{
    open();
    PlannerBoard *week = board(7, 2600);
    week->settingsButton()->click();
    PlannerSettingsPopup *popup = week->settingsPopup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(week->settingsButton()->isSelected());
    EXPECT_TRUE(popup->windowFlags() & Qt::Popup);
    EXPECT_EQ(popup->hoursLabel()->text(), u"Work hours per day: 8"_s);
    popup->weekendSwitch()->click();
    EXPECT_TRUE(userDefaults().value(u"plannerHideWeekends"_s).toBool());
    EXPECT_EQ(week->columns().size(), 5);
    // From 8, eight clicks reach 16. The button is then disabled, and click() on a disabled button
    // does nothing, so the other twelve have no effect.
    for (int i = 0; i < 20; ++i)
        popup->more()->click();
    EXPECT_EQ(userDefaults().value(u"plannerWorkHours"_s).toInt(), 16);
    EXPECT_FALSE(popup->more()->isEnabled());
    // The columns' pool work must end and its results be delivered through the event loop before
    // the capacity, in minutes, is read.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(week->columns().at(0)->capacity(), 16 * 60);
    for (int i = 0; i < 20; ++i)
        popup->fewer()->click();
    EXPECT_EQ(userDefaults().value(u"plannerWorkHours"_s).toInt(), 1);
    popup->close();
    EXPECT_FALSE(week->settingsButton()->isSelected());

    week->hoursButton()->click();
    EXPECT_FALSE(PlannerSettings::shared().showsHours());
    EXPECT_FALSE(week->hoursButton()->isSelected());
}

TEST_F(PlannerBoardTest, APeersNewEventReloadsTheWeekAndBlocksAndLaterDaysStayOut)
{
    QLocale::setDefault(QLocale(u"he_IL"_s));
    userDefaults().setValue(u"plannerHideWeekends"_s, true);
    open();
    connectCalendar();
    PlannerBoard *week = board(7, 2600);
    // The first load has to be over before the count is taken, or it could pass for the reload
    // caused by the peer.
    ASSERT_TRUE(waitFor([&] { return week->loads() > 0; }, 60000));
    const int loads = week->loads();

    const QDate thursday(2026, 3, 5);
    peerAdd(vevent(u"standup"_s, u"Standup"_s, QDateTime(thursday, QTime(9, 0)), QDateTime(thursday, QTime(9, 30)))
            + vevent(u"late"_s, u"Late call"_s, QDateTime(thursday, QTime(23, 0)), QDateTime(thursday.addDays(1), QTime(1, 0)))
            + vevent(u"block"_s, u"Write"_s, QDateTime(thursday, QTime(11, 0)), QDateTime(thursday, QTime(12, 0)),
                     u"URL:zelk://block/1a2b3c4d\r\n"_s)
            + vevent(u"friday"_s, u"Friday lunch"_s, QDateTime(thursday.addDays(1), QTime(12, 0)),
                     QDateTime(thursday.addDays(1), QTime(13, 0))));
    // Nothing is asked: the calendar's change notification reloads the week.
    ASSERT_TRUE(waitFor([&] { return week->loads() > loads && week->events().size() == 4; }, 60000));
    // The columns choose their tasks on pool threads.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    // he_IL hides Friday and Saturday, but the whole week is loaded.
    ASSERT_EQ(week->columns().size(), 5);
    EXPECT_TRUE(std::any_of(week->events().cbegin(), week->events().cend(),
                            [](const AgendaEvent &event) { return event.title == u"Friday lunch"_s; }));
    QStringList thursdays;
    for (const PlannerDay *column : week->columns()) {
        for (QWidget *widget : column->meetings()) {
            const auto *meeting = qobject_cast<PlannerMeeting *>(widget);
            ASSERT_TRUE(meeting);
            if (column->day() == thursday)
                thursdays << meeting->event().title;
            else
                ADD_FAILURE() << "a meeting on " << column->day().toString().toStdString();
        }
        if (column->day() == thursday) {
            // The late call counts in full, 23:00 to 01:00 being 120 minutes, not just the 60
            // before midnight. The block's hour isn't counted.
            EXPECT_EQ(column->used(), 30 + 120);
        }
    }
    // The block "Write" is loaded but isn't among the meetings, and the late call shows only on
    // the day it starts.
    EXPECT_EQ(thursdays, (QStringList{u"Standup"_s, u"Late call"_s}));
}

} // namespace
} // namespace zelk::test
