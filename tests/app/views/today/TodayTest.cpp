// The Today screen over fixture vaults at a fixed moment: the derived lists and their day
// arithmetic, the short texts, the summary in three languages, the two columns' arrangement,
// the card parts and the tasks card driven by clicks and keys, with what it writes read back
// from disk.
#include "TodayFixture.h"

#include "design/Chip.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/Paged.h"
#include "model/AppModel.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TaskViews.h"
#include "views/today/TodayCards.h"
#include "views/today/TodayColumns.h"
#include "views/today/TodayTasks.h"
#include "views/today/TodayView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace zelk::test {
namespace {

// Keeps the order of the list, so comparing the result checks sorting as well as membership.
QStringList titles(const QList<TaskItem> &tasks)
{
    QStringList result;
    for (const TaskItem &task : tasks)
        result << task.title;
    return result;
}

// Taking the full length as a plain list lets both overloads be compared with the same expected
// titles.
QStringList titles(const TaskRows &rows) { return titles(rows.first(rows.size())); }

// A file that cannot be opened reads as an empty string, so a test that expects text fails at its
// own comparison.
QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// --- the derived lists ---

class TodayLists : public TodayTest
{
protected:
    // The fixture has the same name as the type under test, so the type needs its namespace in
    // front. The tasks are read from the model at each call, so a call after a write works on the
    // newest ones.
    zelk::TodayLists derive(TodaySpan span) { return zelk::TodayLists::derive(model.tasks(), {}, span, todayNow); }
};

TEST_F(TodayLists, DueHoldsDoneTasksOfTheSpanOrderedByDayThenLineAcrossNotes)
{
    open(u"lists"_s);
    const zelk::TodayLists today = derive(TodaySpan::today);
    EXPECT_EQ(today.todayKey, u"2026-03-31"_s);
    EXPECT_EQ(today.lastKey, u"2026-03-31"_s);
    // Line 1 of Website before lines 2 and 3 of Tasks, whatever the scan order.
    EXPECT_EQ(titles(today.due), (QStringList{u"Draft copy"_s, u"Pay rent"_s, u"Water plants"_s}));
    // The done task is listed but not counted.
    EXPECT_EQ(today.toDo, 2);

    const zelk::TodayLists week = derive(TodaySpan::week);
    // The week is seven days counting today: 31 March plus six days is 6 April.
    EXPECT_EQ(week.lastKey, u"2026-04-06"_s);
    EXPECT_EQ(titles(week.due), (QStringList{u"Draft copy"_s, u"Pay rent"_s, u"Water plants"_s, u"<b>x</b>"_s,
                                             u"Send the agenda"_s, u"Book dentist"_s}));
    // Six rows are listed, and the done one, "Water plants", is left out of the count.
    EXPECT_EQ(week.toDo, 5);
    QStringList keys;
    for (const TodayDayGroup &group : week.groups)
        keys << group.key;
    // Only days with a task get a group: 3, 4 and 5 April lie inside the span but have no key
    // here.
    EXPECT_EQ(keys, (QStringList{u"2026-03-31"_s, u"2026-04-01"_s, u"2026-04-02"_s, u"2026-04-06"_s}));
}

TEST_F(TodayLists, OverdueIsOpenTasksBeforeTodayInBothSpans)
{
    open(u"lists"_s);
    // The span moves only the far end of the due list, so the same two tasks must come out for
    // both.
    for (const TodaySpan span : {TodaySpan::today, TodaySpan::week})
        EXPECT_EQ(titles(derive(span).overdue), (QStringList{u"Call mum"_s, u"Review the proofs"_s}));

    // Once done it is not overdue any more.
    const TaskItem mum = taskTitled(model, u"Call mum"_s);
    // The spy has to stand before the update, or a snapshot that arrives at once would go
    // uncounted and the wait would run out.
    QSignalSpy applied(&model, &AppModel::snapshotChanged);
    model.update(mum, [](TaskEdit &edit) { edit.status = TaskStatus::done; });
    ASSERT_TRUE(waitUntil([&] { return applied.count() > 0; }));
    EXPECT_EQ(titles(derive(TodaySpan::today).overdue), QStringList{u"Review the proofs"_s});
}

// One due day and whether each of the two spans should hold it.
struct SpanCase
{
    const char *name;
    const char *due;
    bool inToday;
    bool inWeek;
};

// GoogleTest picks this up to show the parameter; without it a failure would print the raw bytes
// of the struct.
void PrintTo(const SpanCase &row, std::ostream *out) { *out << row.name; }

class TodaySpanBounds : public ::testing::TestWithParam<SpanCase> {};

// The task is made in memory, with no vault behind it, so nothing but the comparison of days
// decides the result.
TEST_P(TodaySpanBounds, ADueDayIsInTheSpanFromTodayToItsLastDay)
{
    TaskItem task;
    task.title = u"t"_s;
    task.due = QString::fromUtf8(GetParam().due);
    // True when the single task landed in the due list. A task of yesterday gives false for both
    // spans, because an earlier day belongs to the overdue list instead.
    const auto inSpan = [&](TodaySpan span) { return !zelk::TodayLists::derive({task}, {}, span, todayNow).due.isEmpty(); };
    EXPECT_EQ(inSpan(TodaySpan::today), GetParam().inToday);
    EXPECT_EQ(inSpan(TodaySpan::week), GetParam().inWeek);
}

// The rows sit on both sides of each edge: 30 and 31 March at the start, 6 and 7 April at the end
// of the week. The names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(TodayLists, TodaySpanBounds,
                         ::testing::Values(SpanCase{"yesterday", "2026-03-30", false, false},
                                           SpanCase{"today", "2026-03-31", true, true},
                                           SpanCase{"tomorrow", "2026-04-01", false, true},
                                           SpanCase{"sixDaysOn", "2026-04-06", false, true},
                                           SpanCase{"sevenDaysOn", "2026-04-07", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- the short texts ---

struct TextCase
{
    const char *name;
    // The distance from the fixed moment. It is added for startsIn and taken away for ago, so in
    // the second table a negative value is a time still to come.
    qint64 seconds;
    const char *expected;
};

void PrintTo(const TextCase &row, std::ostream *out) { *out << row.name; }

class TodayListsStartsIn : public ::testing::TestWithParam<TextCase> {};

TEST_P(TodayListsStartsIn, CountsWholeMinutesAhead)
{
    // Seconds are cut off, but the result does not go below one minute: 90 seconds give "in 1
    // min", and 30 seconds, which hold no whole minute, give the same.
    EXPECT_EQ(TodayText::startsIn(todayNow.addSecs(GetParam().seconds), todayNow), QString::fromUtf8(GetParam().expected));
}

// The hour changes the form: 59 minutes stay minutes, 60 become "1 h" without a zero part, and 125
// split into 2 hours and 5 minutes.
INSTANTIATE_TEST_SUITE_P(TodayLists, TodayListsStartsIn,
                         ::testing::Values(TextCase{"halfAMinute", 30, "in 1 min"}, TextCase{"ninetySeconds", 90, "in 1 min"},
                                           TextCase{"fiftyNine", 59 * 60, "in 59 min"}, TextCase{"sixty", 60 * 60, "in 1 h"},
                                           TextCase{"sixtyOne", 61 * 60, "in 1 h 1 min"},
                                           TextCase{"hundredTwentyFive", 125 * 60, "in 2 h 5 min"}),
                         [](const auto &info) { return std::string(info.param.name); });

class TodayListsAgo : public ::testing::TestWithParam<TextCase> {};

TEST_P(TodayListsAgo, CountsMinutesHoursThenDays)
{
    // The minus sign turns the table's seconds into the past, so -3600 becomes an hour ahead,
    // which must read as "0m" and not as a negative age.
    EXPECT_EQ(TodayText::ago(todayNow.addSecs(-GetParam().seconds), todayNow), QString::fromUtf8(GetParam().expected));
}

// Units are cut down, not rounded: 1439 minutes are one short of a day and give "23h", and 2879
// are one short of two days and give "1d".
INSTANTIATE_TEST_SUITE_P(TodayLists, TodayListsAgo,
                         ::testing::Values(TextCase{"halfAMinuteAgo", 30, "0m"}, TextCase{"halfAMinuteAhead", -30, "0m"},
                                           TextCase{"anHourAhead", -3600, "0m"}, TextCase{"fiftyNine", 59 * 60, "59m"},
                                           TextCase{"sixty", 60 * 60, "1h"}, TextCase{"lastHour", 1439 * 60, "23h"},
                                           TextCase{"aDay", 1440 * 60, "1d"}, TextCase{"almostTwoDays", 2879 * 60, "1d"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TodayListsDays, LateCountsCalendarDaysAcrossTheClockChange)
{
    // The clocks went forward on 29 March: 27 and 28 March lie 71 and 47 hours back from 22:30 on the 30th.
    const QDateTime evening(QDate(2026, 3, 30), QTime(22, 30));
    EXPECT_EQ(TodayText::late(u"2026-03-29"_s, evening), u"1 day late"_s);
    // Dividing hours would fail here: 71 / 24 cuts down to 2, while the calendar has three days
    // from the 27th to the 30th.
    EXPECT_EQ(TodayText::late(u"2026-03-27"_s, evening), u"3 days late"_s);
    EXPECT_EQ(TodayText::late(u"2026-03-28"_s, todayNow), u"3 days late"_s);
    // A due text that is no date gives an empty string, so no lateness is claimed for it.
    EXPECT_EQ(TodayText::late(u"someday"_s, todayNow), QString());
}

TEST(TodayListsDays, HeadingsAreTodayTomorrowThenTheCapitalisedWeekday)
{
    const QLocale en(u"en_US"_s);
    EXPECT_EQ(TodayText::dayName(u"2026-03-31"_s, todayNow, en), u"Today"_s);
    EXPECT_EQ(TodayText::dayName(u"2026-04-01"_s, todayNow, en), u"Tomorrow"_s);
    EXPECT_EQ(TodayText::dayName(u"2026-04-02"_s, todayNow, en), u"Thursday"_s);
    // The locale's own weekday names are lower case in Portuguese and Spanish, so the capital has
    // to be added by the code under test.
    EXPECT_EQ(TodayText::dayName(u"2026-04-02"_s, todayNow, QLocale(u"pt_BR"_s)), u"Quinta-feira"_s);
    EXPECT_EQ(TodayText::dayName(u"2026-04-06"_s, todayNow, QLocale(u"es_ES"_s)), u"Lunes"_s);
    // Text that cannot be read as a date comes back unchanged instead of leaving the heading
    // blank.
    EXPECT_EQ(TodayText::dayName(u"not a day"_s, todayNow, en), u"not a day"_s);
}

// --- the header ---

struct SummaryCase
{
    const char *name;
    const char *locale;
    // Filled by position in the table: waiting, suggestions, tasks to do, overdue, meetings.
    // Changing the order of the fields would silently change what each row tests.
    TodayCounts counts;
    const char *expected;
};

void PrintTo(const SummaryCase &row, std::ostream *out) { *out << row.name; }

class TodaySummary : public ::testing::TestWithParam<SummaryCase> {};

// Counts of zero leave no phrase, and only the joining word follows the locale: {1, 0, 2, 0, 0}
// skips three phrases and joins the other two with "and", "e" or "y".
TEST_P(TodaySummary, JoinsThePhrasesWithTheLocalesListPattern)
{
    EXPECT_EQ(TodayText::summary(GetParam().counts, QLocale(QString::fromUtf8(GetParam().locale))),
              QString::fromUtf8(GetParam().expected));
}

// The table covers no phrase, two phrases and longer lists, where English puts a comma before
// "and". It also has both one and several for the phrases whose wording changes with the number.
INSTANTIATE_TEST_SUITE_P(
    Today, TodaySummary,
    ::testing::Values(SummaryCase{"nothing", "en_US", {}, "Nothing planned"},
                      SummaryCase{"english", "en_US", {1, 0, 2, 0, 0}, "1 waiting on you and 2 tasks to do"},
                      SummaryCase{"portuguese", "pt_BR", {1, 0, 2, 0, 0}, "1 waiting on you e 2 tasks to do"},
                      SummaryCase{"spanish", "es_ES", {1, 0, 2, 0, 0}, "1 waiting on you y 2 tasks to do"},
                      SummaryCase{"everything", "en_US", {3, 1, 1, 4, 2},
                                  "3 waiting on you, 1 suggestion, 1 task to do, 4 overdue, and 2 meetings"},
                      SummaryCase{"singleAndPlural", "en_US", {0, 2, 0, 1, 1}, "2 suggestions, 1 overdue, and 1 meeting"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TodaySummaryTitle, IsTheLocalesWeekdayMonthAndDayCapitalised)
{
    EXPECT_EQ(TodayText::title(todayNow, QLocale(u"en_US"_s)), u"Tuesday, March 31"_s);
    // Only the first letter of the whole title is raised; the month stays lower case, as the
    // locale writes it.
    EXPECT_EQ(TodayText::title(todayNow, QLocale(u"pt_BR"_s)), u"Terça-feira, 31 de março"_s);
    EXPECT_EQ(TodayText::title(todayNow, QLocale(u"es_ES"_s)), u"Martes, 31 de marzo"_s);
}

TEST_F(TodayTest, TodaySummaryOfTheScreenFollowsTheSpan)
{
    open(u"lists"_s);
    TodayView view(&model);
    EXPECT_EQ(view.summary(), u"2 tasks to do and 2 overdue"_s);
    view.setSpan(TodaySpan::week);
    // Three more open tasks fall due within the week, while the overdue part stays at 2 because it
    // does not depend on the span.
    EXPECT_EQ(view.summary(), u"5 tasks to do and 2 overdue"_s);
    // The label must have been refreshed by the change of span, not just the text that summary()
    // hands out.
    EXPECT_EQ(view.summaryLabel()->text(), view.summary());
}

// --- the span and the columns ---

TEST_F(TodayTest, TodayLayoutReadsAnUnknownSpanAsTodayAndStoresTheChoice)
{
    QSettings settings = todayDefaults();
    // The odd value has to be stored before the view is built, because a view takes its span from
    // the settings when it starts.
    settings.setValue(u"todaySpan"_s, u"month"_s);
    settings.sync();
    open(u"empty"_s);
    TodayView view(&model);
    EXPECT_EQ(view.span(), TodaySpan::today);
    EXPECT_TRUE(view.spanPicker()->button(TodaySpan::today)->isChecked());

    // Going through the button checks the whole path: the click changes the span, the span is
    // stored, and the picker moves its mark.
    QTest::mouseClick(view.spanPicker()->button(TodaySpan::week), Qt::LeftButton);
    EXPECT_EQ(view.span(), TodaySpan::week);
    EXPECT_EQ(todayDefaults().value(u"todaySpan"_s).toString(), u"week"_s);
    EXPECT_TRUE(view.spanPicker()->button(TodaySpan::week)->isChecked());
    EXPECT_FALSE(view.spanPicker()->button(TodaySpan::today)->isChecked());

    // A new screen starts on the stored span.
    TodayView again(&model);
    EXPECT_EQ(again.span(), TodaySpan::week);
}

TEST_F(TodayTest, TodayLayoutGoesSideBySideFrom836)
{
    open(u"lists"_s);
    TodayView view(&model);
    TodayColumnsLayout *columns = view.columns()->arrangement();
    // The main column of 480, a gap of 16 and the side column of 340 add up to 836, which is why
    // the side column starts at 496 below.
    EXPECT_EQ(columns->sideBySideWidth(), 836);
    // Setting the geometry on the layout itself tests the exact edge, one point under and then
    // right on it, without a window's margins in the way.
    columns->setGeometry(QRect(0, 0, 835, 600));
    EXPECT_FALSE(columns->isSideBySide());
    // Stacked, the column takes the full width. The width is measured on the widget around main(),
    // which is what the arrangement places.
    EXPECT_EQ(view.columns()->main()->parentWidget()->width(), 835);
    columns->setGeometry(QRect(0, 0, 836, 600));
    EXPECT_TRUE(columns->isSideBySide());
    EXPECT_EQ(view.columns()->main()->parentWidget()->width(), 480);
    EXPECT_EQ(view.columns()->side()->parentWidget()->width(), 340);
    EXPECT_EQ(view.columns()->side()->parentWidget()->x(), 496);

    // Through the window: the inner width is the screen's less 28 on either side.
    view.resize(1280, 800);
    view.show();
    settleEvents();
    EXPECT_TRUE(view.columns()->isSideBySide());
    // 880 less 56 leaves 824, twelve short of 836, so the columns stack; 1280 left 1224 and had
    // room to spare.
    view.resize(880, 800);
    settleEvents();
    EXPECT_FALSE(view.columns()->isSideBySide());
}

TEST_F(TodayTest, TodayLayoutRebuildsNoListWhenNothingChanged)
{
    open(u"lists"_s);
    TodayView view(&model);
    // Building the view makes the first set of lists, so the counts below start from one.
    ASSERT_EQ(view.taskBuilds(), 1);

    model.rescan();
    // QTimer's timeout signal is private and cannot be emitted from outside, so it is raised by
    // name. This plays a minute's tick without waiting for one.
    QMetaObject::invokeMethod(view.minuteTimer(), "timeout");
    settleEvents();
    EXPECT_EQ(view.taskBuilds(), 1);
    // The same tasks on the same day: their lists are not worked out again.
    const QList<TaskItem> due = view.lists().due;
    ASSERT_FALSE(due.isEmpty());
    QMetaObject::invokeMethod(view.minuteTimer(), "timeout");
    // Sharing is stricter than being equal: a list worked out again would hold the same tasks in a
    // new block of memory. The copy in due keeps the old block alive for the comparison.
    EXPECT_TRUE(view.lists().due.isSharedWith(due));

    view.setSpan(TodaySpan::week);
    EXPECT_EQ(view.taskBuilds(), 2);
    // A new day moves the lists.
    model.reminders()->setClock([] { return todayNow.addDays(1); });
    // With the clock a day ahead, this tick brings the third build: one at the start, one for the
    // span and one for the new day. The key and the title must move along with it.
    QMetaObject::invokeMethod(view.minuteTimer(), "timeout");
    EXPECT_EQ(view.taskBuilds(), 3);
    EXPECT_EQ(view.lists().todayKey, u"2026-04-01"_s);
    EXPECT_EQ(view.title(), TodayText::title(todayNow.addDays(1)));
}

// --- the card parts ---

struct CountCase
{
    const char *name;
    // Having no count at all is a different input from zero, yet both show an empty text.
    std::optional<int> count;
    const char *shown;
};

void PrintTo(const CountCase &row, std::ostream *out) { *out << row.name; }

class TodayCardsHeader : public ::testing::TestWithParam<CountCase> {};

TEST_P(TodayCardsHeader, ShowsOnlyACountOfOneOrMore)
{
    CardHeader header(u"Mail"_s, GetParam().count, nullptr);
    EXPECT_EQ(header.countText(), QString::fromUtf8(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(TodayCards, TodayCardsHeader,
                         ::testing::Values(CountCase{"absent", std::nullopt, ""}, CountCase{"zero", 0, ""},
                                           CountCase{"negative", -1, ""}, CountCase{"one", 1, "1"},
                                           CountCase{"twelve", 12, "12"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The mean row of the chevron's ink in its middle column: below the centre when it points down.
double chevronTip(MoreButton &button)
{
    // Twice the button's size at a pixel ratio of 2, so the small chevron covers enough pixels for
    // its mean row to be told from the centre.
    QImage image(button.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // The button may leave pixels unpainted; on white they do not count as ink below.
    image.fill(Qt::white);
    button.render(&image);
    const int text = Button::textWidth(button.font(), button.label());
    // The chevron's middle lies 4 + 6 points after the label, doubled because pixel() counts
    // device pixels. A label 60 wide gives column (60 + 4 + 6) * 2 = 140.
    const int column = (text + 4 + 6) * 2;
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(column, y)) < 200) {
            sum += y;
            ++count;
        }
    // Dividing by the height makes 0.5 the centre whatever the button's size. A column without ink
    // gives -1, which keeps the division from running on zero and fails the callers' checks.
    return count ? sum / count / image.height() : -1;
}

TEST(TodayCards, MoreButtonTurnsIntoShowLessWithTheChevronUp)
{
    MoreButton button(5, false);
    // The button is never laid out by a parent, so it has to be given its size before it is
    // painted or clicked.
    button.resize(button.sizeHint());
    EXPECT_EQ(button.label(), u"Show 5 more"_s);
    const double down = chevronTip(button);
    EXPECT_GT(down, 0.5);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isOpen());
    EXPECT_EQ(button.label(), u"Show less"_s);
    // The new label has another width, and the chevron stands right after the label, so the size
    // is taken again before the next picture.
    button.resize(button.sizeHint());
    const double up = chevronTip(button);
    // Without this lower bound the -1 for a missing chevron would pass as one that points up.
    EXPECT_GT(up, 0);
    EXPECT_LT(up, 0.5);

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.isOpen());
}

TEST(TodayCards, ChipKeepsItsSizeAndItsRingOrDot)
{
    Chip ring(u"Transcript saved but with a much longer text than any row has room for"_s, std::nullopt);
    EXPECT_FALSE(ring.dot());
    const QSize natural = ring.sizeHint();
    EXPECT_EQ(natural.height(), Chip::chipHeight);
    QWidget narrow;
    auto *row = new QHBoxLayout(&narrow);
    row->addWidget(new QWidget);
    row->addWidget(&ring);
    // Far less than the long text needs, so a chip that could shrink would be squeezed here and
    // its text cut short.
    narrow.resize(120, 40);
    narrow.show();
    settleEvents();
    EXPECT_EQ(ring.size(), natural);
    EXPECT_EQ(ring.shownText(), ring.text());
    // The chip lives on the stack but became a child of narrow, which is destroyed first and would
    // delete it. Taking it out of the layout and clearing its parent leaves its end to this
    // function.
    row->removeWidget(&ring);
    ring.setParent(nullptr);

    Chip dot(u"Summary ready"_s, Theme::green);
    ASSERT_TRUE(dot.dot());
    EXPECT_EQ(*dot.dot(), Theme::green);
}

// --- the tasks card ---

class TodayTasks : public TodayTest
{
protected:
    // A row of one of the card's lists: the widget that paints it and where it lies.
    struct Shown
    {
        // Null in the empty result that find() gives for an unknown title. Callers therefore check
        // row before they use viewport(), rect() or at(), which all go through the list.
        Paged *list = nullptr;
        QModelIndex index;
        // Null when the list has no task row widget for this index; find() skips such entries.
        TodayTaskRow *row = nullptr;
        // Item views take their mouse events on the viewport, so clicks are sent there and not to
        // the row's widget.
        QWidget *viewport() const { return list->view()->viewport(); }
        // In viewport coordinates, the same ones the simulated clicks use.
        QRect rect() const { return list->view()->visualRect(index); }
        // A point of the row, given in the row's own coordinates.
        QPoint at(const QPoint &inRow) const { return rect().topLeft() + inRow; }
    };
    // The overdue list comes first when there is one, then the lists of the days. The overdue list
    // is null when nothing is late.
    static QList<Paged *> lists(const TodayView &view)
    {
        QList<Paged *> all;
        if (Paged *overdue = view.tasksCard()->overdueList())
            all << overdue;
        return all + view.tasksCard()->dayLists();
    }
    // Walks the models and not the screen, so rows scrolled out of sight are found too. Rows still
    // behind "Show more" are not, because the model does not count them yet.
    static QList<Shown> shown(const TodayView &view)
    {
        QList<Shown> found;
        for (Paged *list : lists(view))
            for (int at = 0; at < list->model()->rowCount(); ++at) {
                const QModelIndex index = list->model()->index(at, 0);
                found << Shown{list, index, qobject_cast<TodayTaskRow *>(list->rowStamp(index))};
            }
        return found;
    }
    // Returns the first row with this title, overdue before due, so a test should look for titles
    // that occur once.
    static Shown find(const TodayView &view, const QString &title)
    {
        for (const Shown &row : shown(view))
            if (row.row && row.row->task().title == title)
                return row;
        return {};
    }
    // Searches again on each call. After a write or a change of span the lists may be new, so
    // tests ask again instead of holding on to an older pointer.
    TodayTaskRow *row(const TodayView &view, const QString &title) const { return find(view, title).row; }
    QStringList headings(const TodayView &view) const
    {
        QStringList texts;
        for (const Label *label : view.tasksCard()->headings())
            texts << label->text();
        return texts;
    }
    // Puts the whole text in at once, because a tab sent as a key would move the focus instead of
    // being typed. Return then submits it, and since the key goes straight to the edit, no window
    // has to be shown.
    void type(TodayView &view, const QString &text)
    {
        QLineEdit *edit = view.tasksCard()->field()->lineEdit();
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_F(TodayTasks, EmptySpansSayNothingIsDueAndKeepTheField)
{
    open(u"empty"_s);
    TodayView view(&model);
    ASSERT_NE(view.tasksCard()->emptyLine(), nullptr);
    EXPECT_EQ(view.tasksCard()->emptyLine()->text(), u"Nothing due today"_s);
    view.setSpan(TodaySpan::week);
    // The line is fetched again after the change of span, as the card may have made a new one.
    ASSERT_NE(view.tasksCard()->emptyLine(), nullptr);
    EXPECT_EQ(view.tasksCard()->emptyLine()->text(), u"Nothing due this week"_s);
    EXPECT_NE(view.tasksCard()->field(), nullptr);
    EXPECT_EQ(view.summary(), u"Nothing planned"_s);
}

TEST_F(TodayTasks, SevenOverdueShowSixRowsAndShowMore)
{
    open(u"overdue"_s);
    TodayView view(&model);
    view.resize(1280, 800);
    view.show();
    settleEvents();
    Paged *overdue = view.tasksCard()->overdueList();
    ASSERT_NE(overdue, nullptr);
    // The first page holds six rows, so the seventh is the 1 in the button's text.
    EXPECT_EQ(overdue->model()->rowCount(), 6);
    ASSERT_NE(overdue->showMoreButton(), nullptr);
    EXPECT_TRUE(overdue->showMoreButton()->isVisibleTo(&view));
    EXPECT_EQ(overdue->showMoreButton()->text(), u"Show more (1)"_s);
    // Overdue but nothing due: no empty line.
    EXPECT_EQ(view.tasksCard()->emptyLine(), nullptr);

    QTest::mouseClick(overdue->showMoreButton(), Qt::LeftButton);
    settleEvents();
    EXPECT_EQ(overdue->model()->rowCount(), 7);
}

TEST_F(TodayTasks, RowsShowLatenessGroupsAndChips)
{
    open(u"lists"_s);
    TodayView view(&model);
    view.setSpan(TodaySpan::week);
    view.resize(1280, 800);
    view.show();
    settleEvents();

    // 2 April 2026 is a Thursday and 6 April a Monday; the days between them have no tasks and get
    // no heading.
    EXPECT_EQ(headings(view), (QStringList{u"Today"_s, u"Tomorrow"_s, u"Thursday"_s, u"Monday"_s}));

    TodayTaskRow *mum = row(view, u"Call mum"_s);
    ASSERT_NE(mum, nullptr);
    ASSERT_NE(mum->lateLabel(), nullptr);
    EXPECT_EQ(mum->lateLabel()->text(), u"1 day late"_s);
    // Across the change to summer time on 29 March.
    ASSERT_NE(row(view, u"Review the proofs"_s), nullptr);
    ASSERT_NE(row(view, u"Review the proofs"_s)->lateLabel(), nullptr);
    EXPECT_EQ(row(view, u"Review the proofs"_s)->lateLabel()->text(), u"3 days late"_s);

    // The default list shows no chip; any other note its name, at most 160 wide.
    EXPECT_EQ(mum->chip(), nullptr);
    EXPECT_EQ(row(view, u"Pay rent"_s)->chip(), nullptr);
    ASSERT_NE(row(view, u"Draft copy"_s)->chip(), nullptr);
    EXPECT_EQ(row(view, u"Draft copy"_s)->chip()->shownText(), u"Website"_s);
    Chip *longName = row(view, u"Send the agenda"_s)->chip();
    ASSERT_NE(longName, nullptr);
    // The limit alone would also hold for a name that fits, so the next check asks for the
    // ellipsis as proof that this one was cut.
    EXPECT_LE(longName->width(), TodayTaskRow::chipWidth);
    EXPECT_TRUE(longName->shownText().endsWith(u'…'));

    // A done task due today: struck through in ink3, never late.
    TodayTaskRow *plants = row(view, u"Water plants"_s);
    ASSERT_NE(plants, nullptr);
    EXPECT_EQ(plants->lateLabel(), nullptr);
    EXPECT_TRUE(plants->titleLabel()->font().strikeOut());

    // Vault text stays text.
    ASSERT_NE(row(view, u"<b>x</b>"_s), nullptr);
    EXPECT_EQ(row(view, u"<b>x</b>"_s)->titleLabel()->shownText(), u"<b>x</b>"_s);
}

TEST_F(TodayTasks, TheFieldAddsATrimmedTaskDueTodayToTheInboxList)
{
    open(u"lists"_s);
    TodayView view(&model);
    QSignalSpy applied(&model, &AppModel::snapshotChanged);
    type(view, u"  Buy milk  "_s);
    // Checked before the wait: the field is emptied on Return and does not hold the text until the
    // write has been applied.
    EXPECT_EQ(view.tasksCard()->field()->text(), QString());
    ASSERT_TRUE(waitUntil([&] { return applied.count() > 0; }));
    settleEvents();
    // The new task is the last line of the note, without the blanks around it, with the fixed day
    // as its due tag and a line break at the end.
    EXPECT_TRUE(readText(vault.path() + u"/Inbox/Tasks.md"_s).endsWith(u"- [ ] Buy milk #due/2026-03-31\n"_s));
    EXPECT_NE(row(view, u"Buy milk"_s), nullptr);

    // Blanks do nothing and stay in the field.
    const QString before = readText(vault.path() + u"/Inbox/Tasks.md"_s);
    type(view, u" \t "_s);
    // No signal can be awaited for something that should not happen, so pending events are run
    // before the field and the file are compared.
    settleEvents();
    EXPECT_EQ(view.tasksCard()->field()->text(), u" \t "_s);
    EXPECT_EQ(readText(vault.path() + u"/Inbox/Tasks.md"_s), before);
}

TEST_F(TodayTasks, WhatWasTypedSurvivesAMissingVaultAndAFailedWrite)
{
    {
        // A model with no vault opened, so there is nowhere to write and the text must stay. The
        // inner block ends the view before the model it points to.
        AppModel empty;
        TodayView view(&empty);
        type(view, u"Buy milk"_s);
        EXPECT_EQ(view.tasksCard()->field()->text(), u"Buy milk"_s);
    }

    open(u"empty"_s);
    // The list note cannot be written: a folder stands where it would go.
    ASSERT_TRUE(QDir(vault.path()).mkpath(u"Inbox/Tasks.md"_s));
    TodayView view(&model);
    QSignalSpy errors(&model, &AppModel::errorMessageChanged);
    type(view, u"Buy milk"_s);
    // The failure is reported by a signal, so the field is read only after that has come; the text
    // must be there for another try.
    ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }));
    settleEvents();
    EXPECT_EQ(view.tasksCard()->field()->text(), u"Buy milk"_s);
}

TEST_F(TodayTasks, ARowClickOpensItsNoteAndTheCheckWritesTheLine)
{
    open(u"lists"_s);
    TodayView view(&model);
    view.resize(1280, 800);
    view.show();
    settleEvents();

    const Shown draft = find(view, u"Draft copy"_s);
    ASSERT_NE(draft.row, nullptr);
    // Copied before the click, so the expected route does not depend on the row's widget
    // afterwards.
    const QString noteID = draft.row->task().noteID;
    QTest::mouseClick(draft.viewport(), Qt::LeftButton, {}, draft.rect().center());
    EXPECT_EQ(model.route(), Route(Route::note, noteID));

    QSignalSpy applied(&model, &AppModel::snapshotChanged);
    const Shown rent = find(view, u"Pay rent"_s);
    ASSERT_NE(rent.row, nullptr);
    // A press on the check that ends on the title is no click of either.
    model.setRoute(Route(Route::today));
    // The press and the release fall on different parts of one row. Were either of them enough, a
    // task would be written or a note opened, and the two checks after this would see it.
    QTest::mousePress(rent.viewport(), Qt::LeftButton, {}, rent.at(rent.row->check()->geometry().center()));
    QTest::mouseRelease(rent.viewport(), Qt::LeftButton, {}, rent.at(rent.row->titleLabel()->geometry().center()));
    settleEvents();
    EXPECT_EQ(applied.count(), 0);
    EXPECT_EQ(model.route(), Route(Route::today));
    QTest::mouseClick(rent.viewport(), Qt::LeftButton, {}, rent.at(rent.row->check()->geometry().center()));
    ASSERT_TRUE(waitUntil([&] { return applied.count() > 0; }));
    settleEvents();
    // Only the box changes; the title and the due tag of the line stay as they were.
    EXPECT_TRUE(readText(vault.path() + u"/Inbox/Tasks.md"_s).contains(u"- [x] Pay rent #due/2026-03-31\n"_s));
    // A done task due today keeps its place in the list, but its row is looked up again because
    // the write brought a new snapshot.
    ASSERT_NE(row(view, u"Pay rent"_s), nullptr);
    EXPECT_TRUE(row(view, u"Pay rent"_s)->titleLabel()->font().strikeOut());
    EXPECT_EQ(view.summary(), u"1 task to do and 2 overdue"_s);
}

TEST_F(TodayTasks, SpaceOnTheCurrentRowWritesItsLineAndTheMenuIsThatTasks)
{
    open(u"lists"_s);
    TodayView view(&model);
    view.resize(1280, 800);
    view.show();
    settleEvents();

    const Shown rent = find(view, u"Pay rent"_s);
    ASSERT_NE(rent.row, nullptr);
    // The click makes the row current, which Space needs, but it also opens the note. The route is
    // therefore set back, so that the later check can tell whether Space opened it again.
    QTest::mouseClick(rent.viewport(), Qt::LeftButton, {}, rent.rect().center());
    model.setRoute(Route(Route::today));
    settleEvents();
    QSignalSpy applied(&model, &AppModel::snapshotChanged);
    QListView *list = rent.list->view();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return applied.count() > 0; }));
    settleEvents();
    EXPECT_TRUE(readText(vault.path() + u"/Inbox/Tasks.md"_s).contains(u"- [x] Pay rent #due/2026-03-31\n"_s));
    EXPECT_EQ(model.route(), Route(Route::today));

    // The secondary click's menu, and the keyboard's for the current row.
    const auto menuAfter = [](QWidget *receiver, QContextMenuEvent::Reason reason, const QPoint &pos) -> QString {
        // The event is built and sent by hand, so the reason can be chosen: a mouse one for the
        // viewport, a keyboard one for the view itself.
        QContextMenuEvent event(reason, pos, receiver->mapToGlobal(pos));
        QCoreApplication::sendEvent(receiver, &event);
        // Relies on the menu being opened without blocking: sendEvent has to return while the
        // popup is still up.
        auto *menu = qobject_cast<TaskMenu *>(QApplication::activePopupWidget());
        // Read before the menu is closed, since it may not outlive that. An empty title means that
        // no task menu came up.
        const QString title = menu ? menu->task().title : QString();
        if (menu)
            menu->close();
        settleEvents();
        return title;
    };
    const Shown mum = find(view, u"Call mum"_s);
    ASSERT_NE(mum.row, nullptr);
    EXPECT_EQ(menuAfter(mum.viewport(), QContextMenuEvent::Mouse, mum.rect().center()), u"Call mum"_s);
    const Shown draft = find(view, u"Draft copy"_s);
    ASSERT_NE(draft.row, nullptr);
    // A keyboard request carries no useful position, so the task must come from the current row,
    // which is set here without a click.
    draft.list->view()->setCurrentIndex(draft.index);
    EXPECT_EQ(menuAfter(draft.list->view(), QContextMenuEvent::Keyboard, {}), u"Draft copy"_s);

    // Tab goes from list to field, never into the widgets that paint the rows.
    draft.list->view()->setFocus();
    for (int press = 0; press < 8; ++press) {
        // The view's own focus child is used, which is known even when the window is not the
        // active one.
        QWidget *focus = view.focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, Qt::Key_Tab);
        // Climbs through the parents, so focus on something inside a row, such as its check, is
        // caught as well as focus on the row itself.
        for (QWidget *at = view.focusWidget(); at; at = at->parentWidget())
            EXPECT_FALSE(qobject_cast<TodayTaskRow *>(at)) << press;
    }
}

TEST_F(TodayTasks, ManyTasksDueMakeNoWidgetPerTask)
{
    // The same screen over a short and a long list of tasks due today: the long one holds no
    // more widgets than the short one.
    const auto widgetsFor = [this](int tasks) {
        TempFolder folder;
        QDir(folder.path()).mkpath(u"Inbox"_s);
        QString text = u"# Tasks\n\n"_s;
        for (int task = 0; task < tasks; ++task)
            text += u"- [ ] Task %1 #due/2026-03-31\n"_s.arg(task);
        QFile file(folder.path() + u"/Inbox/Tasks.md"_s);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        AppModel tasksModel;
        openForTasks(tasksModel, folder.path(), todayNow);
        // The vault may be read in the background, so the view is built only after the model holds
        // the full number of tasks.
        EXPECT_TRUE(waitUntil([&] { return tasksModel.tasks().size() == tasks; }));
        TodayView view(&tasksModel);
        view.resize(1280, 800);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        settleEvents();
        // Row widgets are handed out for painting, so a paint is forced before they are counted.
        view.repaint();
        settleEvents();
        // value(0) gives null for an empty list where an index would fail. The lines below allow
        // for that null, because GoogleTest's ASSERT macros cannot be used in a lambda that
        // returns a value.
        Paged *due = view.tasksCard()->dayLists().value(0);
        EXPECT_TRUE(due && due->model()->rowCount() == tasks);
        // The rows in sight were drawn, and only they.
        const int drawn = due ? due->stampCount() : 0;
        EXPECT_GT(drawn, 0);
        // The window's height divided by a row's height is more rows than can be in sight, as the
        // header and the margins take their share.
        EXPECT_LT(drawn, 800 / TodayTaskRow::rowHeight);
        // Both counts are taken while the view is alive. The first covers the whole application,
        // so it would also notice widgets made outside the view.
        return std::pair(int(QApplication::allWidgets().size()), int(view.findChildren<TodayTaskRow *>().size()));
    };
    const auto [few, fewRows] = widgetsFor(100);
    const auto [many, manyRows] = widgetsFor(3000);
    // Thirty times the tasks must not add one widget; a widget for each task would make a
    // difference of 2900 or more.
    EXPECT_EQ(many, few);
    EXPECT_EQ(manyRows, fewRows);
    EXPECT_LT(manyRows, 800 / TodayTaskRow::rowHeight);
}

} // namespace
} // namespace zelk::test
