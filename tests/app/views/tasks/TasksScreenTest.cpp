// The tasks screen, its kanban columns and its month grid over temporary vaults, the model's
// clock on Wednesday 4 March 2026: real clicks and keys, synthetic drops (an offscreen drag runs
// no event loop of its own), and the notes on disk afterwards.
#include "app/InLanguage.h"
#include "app/ShownToolTip.h"
#include "app/TextFit.h"
#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/Paged.h"
#include "design/PointerButton.h"
#include "model/PlannerSettings.h"
#include "TaskViewsFixture.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/MainView.h"
#include "views/tasks/CalendarGrid.h"
#include "views/tasks/KanbanColumn.h"
#include "views/tasks/TaskMenu.h"
#include "views/tasks/TasksView.h"
#include "views/tasks/TaskViews.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHelpEvent>
#include <QToolTip>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMenu>
#include <QAccessible>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the tasks screen through its own widgets and checks both what they show and what lands in
// the notes. A test writes its notes first, then show() stores the planner mode, opens the model
// on the vault and builds the screen. Later edits go through written(), which waits for the
// model's next snapshot, or through a rescan followed by settle(). The kanban and month fixtures
// build on this one and share its vault, model and clock. The settings store is shared by the
// whole process, so SetUp clears it before each test.
class TasksScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QSettings outlives a test, so a planner mode or appearance stored by an earlier test
        // would leak into this one. The light appearance is written and synced before the shared
        // Appearance refreshes, because the colour checks compare painted pixels with the theme's
        // current colours.
        QSettings settings(u"Zelk"_s, u"Zelk"_s);
        settings.clear();
        settings.setValue(u"appearance"_s, u"light"_s);
        settings.sync();
        Appearance::shared().refresh();
        vault.mkdir(u"Inbox"_s);
        vault.mkdir(u"Projects"_s);
        clock = wednesday;
    }
    void TearDown() override
    {
        // The screen holds a pointer to the model, so it goes while the model member is still
        // alive. A test that has already deleted it leaves the QPointer null, and deleting null
        // does nothing.
        delete screen;
        settle();
    }

    void open()
    {
        openForTasks(model, vault.path(), clock);
        // The lambda reads the member at every call instead of keeping a copy, so a test that
        // assigns a later time to clock moves the model's time without opening the vault again.
        model.reminders()->setClock([this] { return clock; });
    }
    // Stores the text as given, with no check that it names a mode, which lets the tests also
    // store words the screen doesn't know.
    void mode(const QString &raw) { QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"plannerMode"_s, raw); }
    // What each entry of the folder filter's menu shows ("&&" an ampersand, a lone "&" no text).
    static QStringList offeredFolders(TasksView *view)
    {
        QStringList shown;
        for (QAction *action : view->folderMenu()->entries()->actions())
            shown << action->iconText();
        return shown;
    }
    // The mode and the vault come before the view, which is then built on settings and tasks that
    // are already in place. The view has no parent and the QPointer doesn't own it: a test that
    // calls show() twice deletes the first screen in between, as cardsFor does.
    TasksView *show(const QString &raw = u"list"_s)
    {
        mode(raw);
        open();
        screen = new TasksView(&model);
        screen->resize(1100, 760);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
        return screen;
    }
    // The spy is connected before act runs, so a snapshot announced during the act itself still
    // counts. The result says that a snapshot came, not that the bytes changed: a card dropped on
    // its own column passes here and leaves the note as it was.
    bool written(const std::function<void()> &act)
    {
        QSignalSpy applied(&model, &AppModel::snapshotChanged);
        act();
        return waitFor([&] { return applied.count() > 0; });
    }
    // The titles of a paged list's rows, as their widgets show them.
    static QStringList titles(Paged *paged)
    {
        QStringList out;
        for (int row = 0; row < paged->model()->rowCount(); ++row) {
            const QModelIndex index = paged->model()->index(row, 0);
            QWidget *widget = paged->view()->indexWidget(index);
            // A row without a widget set in the view falls back to the one the list makes for it,
            // so rows out of sight are read too. A widget that is neither a TaskRow nor a TaskCard
            // adds no title, so the size of the result counts task rows alone.
            if (!widget)
                widget = paged->rowWidget(index);
            if (auto *taskRow = qobject_cast<TaskRow *>(widget))
                out << taskRow->task().title;
            else if (auto *card = qobject_cast<TaskCard *>(widget))
                out << card->task().title;
        }
        return out;
    }
    static void press(QWidget *field, Qt::Key key) { QTest::keyClick(field, key); }

    // Members are destroyed in reverse order, so the model goes before the folder it was opened
    // on.
    TempFolder vault;
    AppModel model;
    QDateTime clock;
    QPointer<TasksView> screen;
};

// What a list's model says of its rows, in order: "changed 1-1", "inserted 0-0", "removed 2-3",
// "reset".
class Changes
{
public:
    // Made after show(), so the filling of the list isn't recorded. Four kinds of signal are taken
    // down; a move of rows or a layout change has its own signal in Qt and would leave no entry
    // here.
    explicit Changes(Paged *paged)
    {
        QAbstractItemModel *rows = paged->model();
        QObject::connect(rows, &QAbstractItemModel::dataChanged, &m_context, [this](const QModelIndex &from, const QModelIndex &to) {
            m_said << u"changed %1-%2"_s.arg(from.row()).arg(to.row());
        });
        QObject::connect(rows, &QAbstractItemModel::rowsInserted, &m_context, [this](const QModelIndex &, int from, int to) {
            m_said << u"inserted %1-%2"_s.arg(from).arg(to);
        });
        QObject::connect(rows, &QAbstractItemModel::rowsRemoved, &m_context, [this](const QModelIndex &, int from, int to) {
            m_said << u"removed %1-%2"_s.arg(from).arg(to);
        });
        QObject::connect(rows, &QAbstractItemModel::modelReset, &m_context, [this] { m_said << u"reset"_s; });
    }
    QStringList said() const { return m_said; }

private:
    // The context object of every connection above. When a Changes goes out of scope its context
    // goes too and Qt drops the connections, so no lambda runs with a dead this.
    QObject m_context;
    QStringList m_said;
};

// Task i stands on line i of the text, both counted from 0. With an empty tail the space before it
// stays, so many(120, "") holds the line "- [ ] Task 118 " with a blank at its end.
QString many(int count, const QString &tail)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += u"- [ ] Task %1 %2\n"_s.arg(i).arg(tail);
    return text;
}

// Plays a whole drag onto the middle of the target. The enter has to come first: QApplication
// passes a drop to the widget that accepted the enter before it, so a refused enter means that the
// drop reaches no one. The answer in accepted is read from the drop, not from the enter.
void dropText(QWidget *target, const QString &text, bool *accepted = nullptr)
{
    QMimeData data;
    data.setText(text);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    if (accepted)
        *accepted = drop.isAccepted();
}

// --- The screen ---

TEST_F(TasksScreen, NoTasksShowOnlyTheInvitation)
{
    TasksView *view = show();
    EXPECT_EQ(view->titleLabel()->text(), u"0 open tasks"_s);
    ASSERT_TRUE(view->emptyLabel());
    EXPECT_EQ(view->emptyLabel()->text(), u"No tasks yet. Add one above, or type - [ ] in any note."_s);
    EXPECT_TRUE(view->sections().isEmpty());
    EXPECT_TRUE(view->field()->isVisible());
    EXPECT_EQ(view->folderMenu()->title(), u"All projects"_s);
}

// A done task counts as a task, so the invitation stays away, but it doesn't count as open, so the
// title still says 0. Adding one open task brings the singular form.
TEST_F(TasksScreen, OnlyDoneTasksShowDoneAloneAndOneOpenTaskIsSingular)
{
    vault.writeText(u"Projects/A.md"_s, u"- [x] Old one\n"_s);
    TasksView *view = show();
    EXPECT_EQ(view->titleLabel()->text(), u"0 open tasks"_s);
    ASSERT_EQ(view->sections().size(), 1);
    EXPECT_EQ(view->sections().at(0).first, u"Done"_s);
    EXPECT_FALSE(view->emptyLabel());
    ASSERT_TRUE(written([&] { model.addTask(u"New one"_s); }));
    EXPECT_EQ(view->titleLabel()->text(), u"1 open task"_s);
}

// Every section's rows for the fixture note, checked against data/screen/sections.txt.
TEST_F(TasksScreen, SectionsSortByDueDayAndKeepListOrderOtherwise)
{
    vault.write(u"Projects/Plan.md"_s, fixture(u"screen/Plan.md"_s));
    TasksView *view = show();
    // Each section becomes one line, its heading, a bar and its titles joined by commas. Comparing
    // the two whole lists checks which sections exist, their order, the rows in them and the order
    // of those rows at once.
    QStringList lines;
    for (const auto &[heading, rows] : view->sections())
        lines << heading + u" | "_s + titles(rows).join(u", "_s);
    QStringList golden;
    for (const QStringList &row : goldenRows(u"screen/sections.txt"_s))
        golden << row.join(u" | "_s);
    EXPECT_EQ(lines, golden);
}

// A page holds 50 rows, so of 60 tasks 10 are left for the button to name.
TEST_F(TasksScreen, SixtyTasksDueTodayShowFiftyAndShowMore)
{
    vault.writeText(u"Projects/Many.md"_s, many(60, u"#due/2026-03-04"_s));
    TasksView *view = show();
    ASSERT_EQ(view->sections().size(), 1);
    Paged *today = view->sections().at(0).second;
    EXPECT_EQ(view->sections().at(0).first, u"Today"_s);
    EXPECT_EQ(titles(today).size(), 50);
    ASSERT_TRUE(today->showMoreButton());
    EXPECT_EQ(today->showMoreButton()->text(), u"Show more (10)"_s);
}

TEST_F(TasksScreen, PastMidnightTodaysTasksAreOverdueWithoutARescan)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] Call Ana #due/2026-03-04\n"_s);
    // The screen opens 100 ms before midnight, so a wait for the end of the day comes due well
    // within waitFor(). The clock then jumps to one second past, when a task due on the 4th lies
    // in the past.
    clock = QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59, 900));
    TasksView *view = show();
    ASSERT_EQ(view->sections().size(), 1);
    EXPECT_EQ(view->sections().at(0).first, u"Today"_s);
    QSignalSpy scans(&model, &AppModel::snapshotChanged);
    clock = QDateTime(QDate(2026, 3, 5), QTime(0, 0, 1));
    // Uses value(0), which gives an empty pair when there is no section, because the condition is
    // checked again and again and may run while the list is between two states; at(0) would stop
    // the program there.
    ASSERT_TRUE(waitFor([&] { return view->sections().value(0).first == u"Overdue"_s; }));
    // No snapshot came in the meantime, so the move to Overdue was made from the clock alone.
    EXPECT_EQ(scans.count(), 0);
}

TEST_F(TasksScreen, AnUnchangedRescanRebuildsNothing)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] Call Ana\n"_s);
    TasksView *view = show();
    // Three witnesses are taken before the rescan: the count of builds, the address of the list
    // and a record of its model's signals. The address tells a kept list from a new one with equal
    // rows, and the record tells untouched rows from rows that were replaced by the same ones.
    const int builds = view->builds();
    Paged *rows = view->sections().at(0).second;
    Changes changes(rows);
    model.rescan();
    settle();
    EXPECT_EQ(view->builds(), builds);
    ASSERT_EQ(view->sections().at(0).second, rows);
    EXPECT_EQ(changes.said(), QStringList());
}

// A changed task is told as the one row that changed; the rows of the tasks that stay are
// left as they are, also when a task comes in above them.
TEST_F(TasksScreen, AChangedRescanRebuildsOnlyTheChangedRows)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] Call Ana\n- [ ] Buy milk\n- [ ] Pay rent\n"_s);
    TasksView *view = show();
    Paged *undated = view->sections().at(0).second;
    Changes changes(undated);
    // Changes the middle line only, so the expected entry is row 1 alone; rows 0 and 2 may not be
    // reported, not even as changed to the same task.
    vault.writeText(u"Projects/A.md"_s, u"- [ ] Call Ana\n- [ ] Buy oat milk\n- [ ] Pay rent\n"_s);
    model.rescan();
    settle();
    EXPECT_EQ(titles(undated), QStringList({u"Call Ana"_s, u"Buy oat milk"_s, u"Pay rent"_s}));
    EXPECT_EQ(changes.said(), QStringList({u"changed 1-1"_s}));

}

TEST_F(TasksScreen, ATaskComingInAboveKeepsTheRowsBelow)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] Call Ana #due/2026-03-10\n- [ ] Pay rent #due/2026-03-12\n"_s);
    TasksView *view = show();
    Paged *upcoming = view->sections().at(0).second;
    Changes changes(upcoming);
    // The new task is in B.md, which comes after A.md by name, so it is the earlier due day that
    // puts it first: the 6th before the 10th and the 12th.
    vault.writeText(u"Projects/B.md"_s, u"- [ ] Sooner #due/2026-03-06\n"_s);
    model.rescan();
    settle();
    ASSERT_EQ(view->sections().at(0).second, upcoming);
    EXPECT_EQ(titles(upcoming), QStringList({u"Sooner"_s, u"Call Ana"_s, u"Pay rent"_s}));
    // The rows below move down as they are: one row comes in, none changes.
    EXPECT_EQ(changes.said(), QStringList({u"inserted 0-0"_s}));
}

// The rows end where the page's viewport ends, left of its scroll indicator, and say their
// texts to assistive technology.
TEST_F(TasksScreen, RowsFitBesideTheIndicatorAndAreReadable)
{
    // Thirty rows are taller than the 760-point screen, which is what brings up the scroll bar
    // asserted below. With a shorter list there would be no indicator for the rows to stay clear
    // of.
    vault.writeText(u"Projects/Many.md"_s, many(30, u"#due/2026-03-04"_s));
    TasksView *view = show();
    auto *page = qobject_cast<QScrollArea *>(view->content());
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->verticalScrollBar()->isVisible());
    Paged *today = view->sections().at(0).second;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(today->view());
    ASSERT_TRUE(list);
    for (int row = 0; row < today->model()->rowCount(); ++row) {
        const QModelIndex index = today->model()->index(row, 0);
        auto *line = qobject_cast<TaskRow *>(today->rowStamp(index));
        ASSERT_TRUE(line);
        const QRect rect = today->view()->visualRect(index);
        // The right edge of the row is mapped from the list's viewport into the page's, where it
        // has to equal the viewport's width exactly: one point more would run under the indicator,
        // one less would leave a gap.
        EXPECT_EQ(today->view()->viewport()->mapTo(page->viewport(), QPoint(rect.left() + line->width(), 0)).x(),
                  page->viewport()->width())
            << row;
        EXPECT_LE(line->note().rect.right(), line->width());
        QAccessibleInterface *said = list->child(row);
        ASSERT_TRUE(said);
        EXPECT_EQ(said->text(QAccessible::Name), line->task().title);
        // The description is expected to name the note the task is in, here Many from
        // Projects/Many.md; the name above carries the title alone.
        EXPECT_TRUE(said->text(QAccessible::Description).contains(u"Many"_s)) << said->text(QAccessible::Description).toStdString();
    }
}

class TasksScreenStoredMode : public TasksScreen, public ::testing::WithParamInterface<const char *> {};

TEST_P(TasksScreenStoredMode, AnUnknownModeShowsTheWeek)
{
    // The stored words are matched exactly. "Kanban" differs from the known "kanban" in its
    // capital, the month grid is stored as "calendar" and not "month", and an empty value names
    // nothing, so all three end on the week.
    TasksView *view = show(QString::fromUtf8(GetParam()));
    EXPECT_EQ(view->mode(), PlannerMode::week);
    EXPECT_EQ(view->stack()->currentWidget(), view->plannerPage());
}

INSTANTIATE_TEST_SUITE_P(TasksScreen, TasksScreenStoredMode, ::testing::Values("Kanban", "month", ""),
                         [](const auto &info) { return std::string(*info.param ? info.param : "Empty"); });

// Here the screen is made by the shell, not by show(), so the fixture's screen pointer stays null
// and TearDown has nothing to delete. The route is registered and set before MainView is built,
// and MainView, a local, goes before the model it points to.
TEST_F(TasksScreen, EachPickerButtonWritesItsModeAndTheShellsPanelFollows)
{
    open();
    TasksView::registerRoute();
    model.setRoute(Route::tasks);
    MainView main(&model);
    main.resize(1280, 800);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    auto *view = qobject_cast<TasksView *>(main.detailArea()->detail()->screen());
    ASSERT_TRUE(view);
    // No mode has been stored since SetUp cleared the settings, and the hours panel is there from
    // the start.
    EXPECT_TRUE(main.hoursPanel());
    // The steps go to and fro between modes with the hours panel and modes without it, so four of
    // the five clicks have to switch it; going from kanban to calendar has to leave it off.
    const struct { PlannerMode mode; const char *raw; bool hours; } steps[] = {
        {PlannerMode::list, "list", false}, {PlannerMode::day, "day", true}, {PlannerMode::kanban, "kanban", false},
        {PlannerMode::calendar, "calendar", false}, {PlannerMode::week, "week", true}};
    for (const auto &step : steps) {
        // The picker of whichever page is shown.
        auto pickers = view->stack()->currentWidget()->findChildren<ModePicker *>();
        ASSERT_FALSE(pickers.isEmpty());
        QTest::mouseClick(pickers.first()->button(step.mode), Qt::LeftButton);
        EXPECT_EQ(QSettings(u"Zelk"_s, u"Zelk"_s).value(u"plannerMode"_s).toString(), QString::fromUtf8(step.raw));
        EXPECT_EQ(bool(main.hoursPanel()), step.hours) << step.raw;
        EXPECT_EQ(view->stack()->currentWidget() == view->plannerPage(), step.hours) << step.raw;
    }
    // The last step left the week shown with its hours panel, so it is the search text that takes
    // the panel away.
    model.setSearchText(u"a"_s);
    EXPECT_FALSE(main.hoursPanel());
}

// The folder filter's menu shows a folder named "R&D" as it is named, not as RD.
TEST_F(TasksScreen, TheFolderMenuShowsAFolderNamedWithAnAmpersand)
{
    vault.writeText(u"Projects/R&D/Lab.md"_s, u"- [ ] Lab task\n"_s);
    vault.writeText(u"Projects/Web/Site.md"_s, u"- [ ] Web task\n"_s);
    TasksView *view = show();
    const QStringList shown = offeredFolders(view);
    EXPECT_EQ(shown, QStringList({u"All projects"_s, u"Projects / R&D"_s, u"Projects / Web"_s}));
    // The entries were read one for one from the same list of actions, so the position of a shown
    // name is also the position of its action.
    view->folderMenu()->entries()->actions().at(shown.indexOf(u"Projects / R&D"_s))->trigger();
    EXPECT_EQ(view->folder(), u"Projects/R&D"_s);
    EXPECT_EQ(view->titleLabel()->text(), u"1 open task"_s);
}

TEST_F(TasksScreen, TheFolderFilterTakesSubfoldersNotSiblingsAndTheMenuOffersOnlyInnerFolders)
{
    // The places hold two names that start alike: "Archive ideas" begins with "Archive" but has
    // another role, and "Web 2" below begins with "Web" but is its sibling. A comparison of bare
    // text beginnings would hide the first from the menu and let the second through the filter.
    vault.writeText(u".zelk/organization.json"_s,
                    uR"({"method":"custom","places":[{"role":"Inbox","folder":"Inbox"},{"role":"Projects","folder":"Projects"},)"
                    uR"({"role":"Archive","folder":"Archive"},{"role":"Resources","folder":"Archive ideas"}]})"_s);
    vault.writeText(u"Projects/Web/Site.md"_s, u"- [ ] Web task\n- [x] Web done\n"_s);
    vault.writeText(u"Projects/Web/Assets/Logo.md"_s, u"- [ ] Asset task\n"_s);
    vault.writeText(u"Projects/Web 2/Other.md"_s, u"- [ ] Sibling task\n"_s);
    vault.writeText(u"Archive/2025/Old.md"_s, u"- [ ] Archived\n"_s);
    vault.writeText(u"Archive ideas/Drafts/Idea.md"_s, u"- [ ] Draft idea\n"_s);
    vault.writeText(u"Inbox/Box/Note.md"_s, u"- [ ] Inbox task\n"_s);
    TasksView *view = show();
    // Seven notes' folders come down to four offers. Folders inside the inbox and the archive are
    // left out, and so are the top folders themselves, while the folders inside Projects and
    // Archive ideas are listed with their full path.
    const QStringList offered = offeredFolders(view);
    // In the tree's order; "Archive ideas" is no part of the archive.
    EXPECT_EQ(offered, QStringList({u"All projects"_s, u"Archive ideas / Drafts"_s, u"Projects / Web"_s,
                                    u"Projects / Web / Assets"_s, u"Projects / Web 2"_s}));
    view->folderMenu()->entries()->actions().at(offered.indexOf(u"Projects / Web"_s))->trigger();
    EXPECT_EQ(view->folder(), u"Projects/Web"_s);
    EXPECT_EQ(view->folderMenu()->title(), u"Projects / Web"_s);
    // Two open tasks remain, the one in Web and the one in its subfolder Assets. The done task is
    // listed below but isn't counted, and the task in "Web 2" is neither.
    EXPECT_EQ(view->titleLabel()->text(), u"2 open tasks"_s);
    QStringList shown;
    for (const auto &section : view->sections())
        shown << titles(section.second);
    EXPECT_EQ(shown, QStringList({u"Asset task"_s, u"Web task"_s, u"Web done"_s})) << shown.join(u", "_s).toStdString();
}

// One way to add a task: the stored mode, whether the filter is set to Projects/Web, the note that
// should receive the task and the exact line expected in it.
struct AddCase
{
    const char *name;
    const char *mode;
    bool filtered;
    QString note;
    QString line;
};

class TasksScreenAdd : public TasksScreen, public ::testing::WithParamInterface<AddCase> {};

TEST_P(TasksScreenAdd, ReturnWritesTheTask)
{
    vault.writeText(u"Projects/Web/Site.md"_s, u"- [ ] Web task\n"_s);
    TasksView *view = show(QString::fromUtf8(GetParam().mode));
    if (GetParam().filtered)
        view->setFolder(u"Projects/Web"_s);
    // There is a grid only in the calendar mode. Selecting the 12th there before typing is what
    // gives the new task its due day; in the other modes the line carries no date.
    if (view->grid())
        QTest::mouseClick(view->grid()->day(u"2026-03-12"_s), Qt::LeftButton);
    // The blanks before and after the title must not reach the note. The check below looks for a
    // whole line equal to the expected one, so a blank left over would fail it.
    QTest::keyClicks(view->field()->lineEdit(), u"  Call Ana\t"_s);
    ASSERT_TRUE(written([&] { press(view->field()->lineEdit(), Qt::Key_Return); }));
    EXPECT_TRUE(view->field()->text().isEmpty());
    const QStringList lines = QString::fromUtf8(vault.read(GetParam().note)).split(u'\n');
    EXPECT_TRUE(lines.contains(GetParam().line)) << lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    TasksScreen, TasksScreenAdd,
    ::testing::Values(AddCase{"Month", "calendar", false, u"Inbox/Tasks.md"_s, u"- [ ] Call Ana #due/2026-03-12"_s},
                      AddCase{"List", "list", false, u"Inbox/Tasks.md"_s, u"- [ ] Call Ana"_s},
                      AddCase{"Kanban", "kanban", false, u"Inbox/Tasks.md"_s, u"- [ ] Call Ana"_s},
                      AddCase{"Filtered", "list", true, u"Projects/Web/Tasks.md"_s, u"- [ ] Call Ana"_s}),
    [](const auto &info) { return std::string(info.param.name); });

// Since nothing should be written, there is no snapshot to wait for and settle() stands in for
// written(). The typed blanks stay in the field, and Inbox/Tasks.md isn't created.
TEST_F(TasksScreen, BlanksAddNothingAndKeepTheField)
{
    TasksView *view = show();
    QTest::keyClicks(view->field()->lineEdit(), u"   "_s);
    press(view->field()->lineEdit(), Qt::Key_Return);
    settle();
    EXPECT_EQ(view->field()->text(), u"   "_s);
    EXPECT_FALSE(QFile::exists(vault.file(u"Inbox/Tasks.md"_s)));
}

TEST_F(TasksScreen, TheMonthsDayListHasItsHeadingAndAnInvalidDayNone)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] Call Ana #due/2026-03-05\n- [x] Done too #due/2026-03-05\n"_s);
    TasksView *view = show(u"calendar"_s);
    // The month opens on the clock's day, 4 March, on which nothing is due. After the click on the
    // 5th its done task is listed as well, behind the open one.
    EXPECT_EQ(view->dayHeading()->text(), u"Wednesday, March 4"_s);
    ASSERT_TRUE(view->nothingDue());
    QTest::mouseClick(view->grid()->day(u"2026-03-05"_s), Qt::LeftButton);
    EXPECT_EQ(view->selectedDay(), u"2026-03-05"_s);
    EXPECT_EQ(view->dayHeading()->text(), u"Thursday, March 5"_s);
    EXPECT_FALSE(view->nothingDue());
    EXPECT_EQ(titles(view->dayCards()), QStringList({u"Call Ana"_s, u"Done too"_s}));
    // A text that is no day gives an empty heading, not the heading of the day selected before.
    view->setSelectedDay(u"2026-3-5x"_s);
    EXPECT_EQ(view->dayHeading()->text(), QString());
}

TEST_F(TasksScreen, TitlesArePlainText)
{
    // Qt takes text with tags for rich text where a widget leaves the format open, and would then
    // show a bold x. Chip and card both have to keep all eight characters.
    vault.writeText(u"Projects/A.md"_s, u"- [ ] <b>x</b> #due/2026-03-04\n"_s);
    TasksView *view = show(u"calendar"_s);
    CalendarDay *today = view->grid()->day(u"2026-03-04"_s);
    ASSERT_EQ(today->chips().size(), 1);
    EXPECT_EQ(today->chips().at(0).task().title, u"<b>x</b>"_s);
    auto *card = qobject_cast<TaskCard *>(view->dayCards()->view()->indexWidget(view->dayCards()->model()->index(0, 0)));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->title().text, u"<b>x</b>"_s);
}

// A chip's tooltip shows its task's title as written, whatever markup it holds or starts with.
TEST_F(TasksScreen, AChipsTooltipShowsItsTitleAsWritten)
{
    // The two titles fail in opposite ways: tags in the first would vanish if the tooltip read
    // them as markup, and the ampersand in the second would show as an entity if it were escaped
    // for a tooltip that shows plain text.
    vault.writeText(u"Projects/A.md"_s, u"- [ ] <b>x</b> #due/2026-03-04\n- [ ] Call Ana & Ben #due/2026-03-04\n"_s);
    TasksView *view = show(u"calendar"_s);
    CalendarDay *today = view->grid()->day(u"2026-03-04"_s);
    ASSERT_EQ(today->chips().size(), 2);
    for (const CalendarChip &chip : today->chips()) {
        const QPoint on = chip.geometry().center();
        // The help event is sent straight to the day, aimed at the middle of the chip, as the
        // chips are painted by the day and aren't widgets that could receive it.
        QHelpEvent help(QEvent::ToolTip, on, today->mapToGlobal(on));
        QApplication::sendEvent(today, &help);
        ASSERT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(shownToolTip(QToolTip::text()), chip.task().title);
        QToolTip::hideText();
    }
}

// --- Kanban ---

class KanbanColumnTest : public TasksScreen
{
protected:
    // The status value doubles as the position: to do, doing, done. Look a column up again after a
    // write instead of keeping the pointer, because the new snapshot builds the board anew.
    KanbanColumn *column(TasksView *view, TaskStatus status) { return view->columns().at(int(status.value)); }
};

TEST_F(KanbanColumnTest, ThreeColumnsWithPlainCountsAndAnEmptyOneStillTakesDrops)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] One\n- [ ] Two\n- [x] Three\n"_s);
    TasksView *view = show(u"kanban"_s);
    ASSERT_EQ(view->columns().size(), 3);
    QStringList heads;
    for (KanbanColumn *c : view->columns())
        heads << c->titleLabel()->text() + u' ' + c->countLabel()->text();
    EXPECT_EQ(heads, QStringList({u"To do 2"_s, u"Doing 0"_s, u"Done 1"_s}));
    KanbanColumn *doing = column(view, TaskStatus::doing);
    // An empty column is as tall as a filled one, so a card can be dropped anywhere along the
    // board's height and not just next to its title.
    EXPECT_EQ(doing->height(), column(view, TaskStatus::todo)->height());
    bool accepted = false;
    // Moving to Doing keeps the box open and adds #status/doing at the end of the line. The count
    // is read after settle(), from a column looked up afresh.
    ASSERT_TRUE(written([&] { dropText(doing, AppModel::dragPayload(taskTitled(model, u"One"_s)), &accepted); }));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(QString::fromUtf8(vault.read(u"Projects/A.md"_s)).split(u'\n').at(0), u"- [ ] One #status/doing"_s);
    settle();
    EXPECT_EQ(column(view, TaskStatus::doing)->countLabel()->text(), u"1"_s);
}

TEST_F(KanbanColumnTest, DoneTicksOwnColumnKeepsTheBytesAndStrangersAreRefused)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] One #status/doing\n- [ ] Two\n"_s);
    TasksView *view = show(u"kanban"_s);
    bool accepted = false;
    // Moving to Done ticks the box and adds no status tag. The line of the other task has to stay
    // byte for byte.
    ASSERT_TRUE(written([&] { dropText(column(view, TaskStatus::done), AppModel::dragPayload(taskTitled(model, u"Two"_s)), &accepted); }));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(QString::fromUtf8(vault.read(u"Projects/A.md"_s)), u"- [ ] One #status/doing\n- [x] Two\n"_s);
    settle();

    const QByteArray before = vault.read(u"Projects/A.md"_s);
    // One is already in Doing. The drop is accepted and a snapshot follows, yet the note keeps its
    // bytes, with no second status tag.
    ASSERT_TRUE(written([&] { dropText(column(view, TaskStatus::doing), AppModel::dragPayload(taskTitled(model, u"One"_s)), &accepted); }));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(vault.read(u"Projects/A.md"_s), before);
    settle();

    dropText(column(view, TaskStatus::doing), u"Buy milk"_s, &accepted);
    EXPECT_FALSE(accepted);
    // This text has the form of a task's payload, but the note has two lines and no task for #9.
    // It is refused like the plain text before it, and the column isn't left lit by either.
    dropText(column(view, TaskStatus::doing), u"zelk-task:Projects/A.md#9"_s, &accepted);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(column(view, TaskStatus::doing)->isTargeted());
    settle();
    EXPECT_EQ(vault.read(u"Projects/A.md"_s), before);
}

TEST_F(KanbanColumnTest, HundredTwentyCardsShowFiftyThenAHundred)
{
    vault.writeText(u"Projects/Many.md"_s, many(120, QString()));
    TasksView *view = show(u"kanban"_s);
    KanbanColumn *todo = column(view, TaskStatus::todo);
    // The count is that of all 120 tasks, not of the 50 cards shown. A click adds another 50 and
    // leaves 20 for the next one.
    EXPECT_EQ(todo->countLabel()->text(), u"120"_s);
    EXPECT_EQ(titles(todo->cards()).size(), 50);
    ASSERT_TRUE(todo->cards()->showMoreButton());
    EXPECT_EQ(todo->cards()->showMoreButton()->text(), u"Show more (70)"_s);
    QTest::mouseClick(todo->cards()->showMoreButton(), Qt::LeftButton);
    EXPECT_EQ(titles(todo->cards()).size(), 100);
}

TEST_F(KanbanColumnTest, ManyCardsMakeNoWidgetPerCard)
{
    // The board over a short and a long column, every card of both shown: the long one holds
    // no more cards than the short one, and fewer than it shows.
    const auto cardsFor = [this](int tasks) {
        vault.writeText(u"Projects/Many.md"_s, many(tasks, QString()));
        TasksView *view = show(u"kanban"_s);
        Paged *cards = column(view, TaskStatus::todo)->cards();
        while (cards->showMoreButton()) {
            QTest::mouseClick(cards->showMoreButton(), Qt::LeftButton);
            settle();
        }
        EXPECT_EQ(cards->model()->rowCount(), tasks);
        const int made = int(column(view, TaskStatus::todo)->findChildren<TaskCard *>().size());
        delete screen;
        settle();
        return made;
    };
    const int few = cardsFor(60);
    const int lots = cardsFor(600);
    EXPECT_GT(few, 0);
    // Ten times the rows need not one widget more, and fewer than a single page of 50, so the
    // number of widgets doesn't grow with the number of tasks.
    EXPECT_EQ(lots, few);
    EXPECT_LT(lots, 50);
}

TEST_F(KanbanColumnTest, ACardScrolledIntoSightIsItsOwnTaskAndTicksIt)
{
    vault.writeText(u"Projects/Many.md"_s, many(120, QString()));
    TasksView *view = show(u"kanban"_s);
    KanbanColumn *todo = column(view, TaskStatus::todo);
    Paged *cards = todo->cards();
    // Two clicks take the list from 50 to 100 and then to all 120, so that the last task is a row
    // that can be scrolled to.
    QTest::mouseClick(cards->showMoreButton(), Qt::LeftButton);
    QTest::mouseClick(cards->showMoreButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(cards->model()->rowCount(), 120);
    auto *scroll = todo->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    // The lowest card in sight is the last task's, made as it came into sight.
    TaskCard *lowest = nullptr;
    for (TaskCard *card : todo->findChildren<TaskCard *>()) {
        // The column may hold card widgets that lie outside the visible part, so a card counts
        // only when it is visible and overlaps the scroll area. Among those the greatest y,
        // measured in the same viewport for each, is the lowest.
        const QRect shown = QRect(card->mapTo(scroll->viewport(), QPoint()), card->size());
        if (card->isVisible() && scroll->viewport()->rect().intersects(shown)
            && (!lowest || card->mapTo(scroll->viewport(), QPoint()).y() > lowest->mapTo(scroll->viewport(), QPoint()).y()))
            lowest = card;
    }
    ASSERT_TRUE(lowest);
    EXPECT_EQ(lowest->task().title, u"Task 119"_s);
    ASSERT_TRUE(written([&] { QTest::mouseClick(lowest, Qt::LeftButton, {}, lowest->checkRect().center()); }));
    const QStringList lines = QString::fromUtf8(vault.read(u"Projects/Many.md"_s)).split(u'\n');
    EXPECT_EQ(lines.at(119).trimmed(), u"- [x] Task 119"_s);
    EXPECT_EQ(lines.at(118), u"- [ ] Task 118 "_s);
}

class KanbanColumnColour : public KanbanColumnTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(KanbanColumnColour, OnlyTheHoveredColumnIsTargeted)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"appearance"_s, QString::fromUtf8(GetParam()));
    Appearance::shared().refresh();
    vault.writeText(u"Projects/A.md"_s, u"- [ ] One\n"_s);
    TasksView *view = show(u"kanban"_s);
    // Takes a pixel halfway across and 20 points above the bottom, where a column with one card or
    // none shows its own background and no card or title.
    const auto probe = [](KanbanColumn *c) { return c->grab().toImage().pixelColor(c->width() / 2, c->height() - 20).rgb(); };
    // The two colours are read after the appearance was refreshed, so they belong to the light or
    // dark theme under test.
    const QRgb plain = Theme::surface().color().rgb();
    const QRgb lit = Theme::accentSoft().color().rgb();
    KanbanColumn *doing = column(view, TaskStatus::doing);
    QMimeData data;
    data.setText(AppModel::dragPayload(taskTitled(model, u"One"_s)));
    QDragEnterEvent enter(doing->rect().center(), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(doing, &enter);
    EXPECT_EQ(probe(doing), lit);
    EXPECT_EQ(probe(column(view, TaskStatus::todo)), plain);
    EXPECT_EQ(probe(column(view, TaskStatus::done)), plain);
    QDragLeaveEvent leave;
    QApplication::sendEvent(doing, &leave);
    EXPECT_EQ(probe(doing), plain);
    QApplication::sendEvent(doing, &enter);
    // The checks run inside the act, straight after the drop: the column has to lose its highlight
    // at once and not merely because it is replaced. Once the snapshot arrives, this pointer may
    // no longer be used.
    ASSERT_TRUE(written([&] {
        QDropEvent drop(QPointF(doing->rect().center()), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(doing, &drop);
        EXPECT_FALSE(doing->isTargeted());
        EXPECT_EQ(probe(doing), plain);
    }));
    // The write's snapshot built the board anew, with the task in its new column.
    EXPECT_EQ(column(view, TaskStatus::doing)->countLabel()->text(), u"1"_s);
}

INSTANTIATE_TEST_SUITE_P(KanbanColumn, KanbanColumnColour, ::testing::Values("light", "dark"),
                         [](const auto &info) { return std::string(info.param); });

// --- Month grid ---

struct RowsCase
{
    const char *name;
    QDate month;
    const char *locale;
    int rows;
    // The empty cells before the 1st, in a week that begins on the locale's first day.
    int leading;
};

class CalendarGridRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(CalendarGridRows, AMonthTakesTheRowsItNeeds)
{
    // The rows are the leading blanks plus the days of the month, divided by 7 and rounded up.
    // February 2026 has 28 days and begins on a Sunday: 0 + 28 makes 4 rows in the US, 6 + 28 = 34
    // makes 5 in Britain. August begins on a Saturday: 6 + 31 and 5 + 31 both make 6.
    const auto weeks = CalendarGrid::weeks(GetParam().month, QLocale(QString::fromUtf8(GetParam().locale)));
    EXPECT_EQ(weeks.size(), GetParam().rows);
    int leading = 0;
    // Ends within the first row, since that row holds the 1st of the month.
    while (!weeks.first().at(leading))
        ++leading;
    EXPECT_EQ(leading, GetParam().leading);
}

INSTANTIATE_TEST_SUITE_P(CalendarGrid, CalendarGridRows,
                         ::testing::Values(RowsCase{"FebruaryUS", QDate(2026, 2, 1), "en_US", 4, 0},
                                           RowsCase{"FebruaryGB", QDate(2026, 2, 1), "en_GB", 5, 6},
                                           RowsCase{"AugustUS", QDate(2026, 8, 1), "en_US", 6, 6},
                                           RowsCase{"AugustGB", QDate(2026, 8, 1), "en_GB", 6, 5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CalendarGrid, BritishLabelsRunFromMondayToSunday)
{
    EXPECT_EQ(CalendarGrid::weekdays(QLocale(u"en_GB"_s)),
              QStringList({u"Mon"_s, u"Tue"_s, u"Wed"_s, u"Thu"_s, u"Fri"_s, u"Sat"_s, u"Sun"_s}));
    EXPECT_EQ(CalendarGrid::weekdays(QLocale(u"en_US"_s)).first(), u"Sun"_s);
}

class CalendarGridTest : public TasksScreen
{
protected:
    // Opens the vault and shows a grid alone, without the screen, so notes have to be written
    // before the call. The locale is fixed to US English, so titles and the first day of the week
    // don't depend on the machine. A second call deletes the grid of the first, and pointers to it
    // are then dead.
    CalendarGrid *grid(const QDate &month, const QString &selected = u"2026-03-04"_s)
    {
        open();
        auto *made = new CalendarGrid(&model, month, selected, model.tasks(), QLocale(u"en_US"_s));
        made->resize(800, 600);
        made->show();
        holder.reset(made);
        return made;
    }
    // Owns the grid. As a member of the derived class it is destroyed before the base's model, to
    // which the grid holds a pointer.
    std::unique_ptr<CalendarGrid> holder;
};

TEST_F(CalendarGridTest, TheArrowsCrossTheYearAndTodaySelectsTodayAgain)
{
    CalendarGrid *shown = grid(QDate(2026, 1, 1));
    QTest::mouseClick(shown->previousButton(), Qt::LeftButton);
    EXPECT_EQ(shown->titleLabel()->text(), u"December 2025"_s);
    QTest::mouseClick(shown->nextButton(), Qt::LeftButton);
    QTest::mouseClick(shown->nextButton(), Qt::LeftButton);
    EXPECT_EQ(shown->titleLabel()->text(), u"February 2026"_s);
    CalendarGrid *december = grid(QDate(2026, 12, 1));
    QTest::mouseClick(december->nextButton(), Qt::LeftButton);
    EXPECT_EQ(december->titleLabel()->text(), u"January 2027"_s);
    QSignalSpy selected(december, &CalendarGrid::selectedDayChanged);
    QTest::mouseClick(december->todayButton(), Qt::LeftButton);
    EXPECT_EQ(december->titleLabel()->text(), u"March 2026"_s);
    EXPECT_EQ(december->selectedDay(), u"2026-03-04"_s);
    QTest::mouseClick(december->todayButton(), Qt::LeftButton);
    // The 4th was selected from the start, so neither click changes the day, yet both are
    // announced: a click on Today counts as a choice even when it is the same day.
    EXPECT_EQ(selected.count(), 2);
    EXPECT_TRUE(december->day(u"2026-03-04"_s)->isSelected());
}

TEST_F(CalendarGridTest, ChipsOverflowAndOnlyExactDayTextsArePlaced)
{
    // The three days stand around the limit of three chips: 3 fit with no note of more, 4 leave +1
    // and 10 leave +7.
    QString text = many(3, u"#due/2026-03-10"_s) + many(4, u"#due/2026-03-11"_s) + many(10, u"#due/2026-03-12"_s);
    // The day of Loose lacks its leading zeros, so it is no exact day text and gets no chip on the
    // 5th or elsewhere. The finished task does get one.
    text += u"- [ ] Loose #due/2026-3-5\n- [x] Finished #due/2026-03-13\n"_s;
    vault.writeText(u"Projects/A.md"_s, text);
    CalendarGrid *shown = grid(QDate(2026, 3, 1));
    const auto chips = [&](const char *day) { return shown->day(QString::fromUtf8(day))->chips().size(); };
    const auto more = [&](const char *day) {
        return shown->day(QString::fromUtf8(day))->overflowText();
    };
    EXPECT_EQ(chips("2026-03-10"), 3);
    EXPECT_EQ(more("2026-03-10"), QString());
    EXPECT_EQ(chips("2026-03-11"), 3);
    EXPECT_EQ(more("2026-03-11"), u"+1"_s);
    EXPECT_EQ(more("2026-03-12"), u"+7"_s);
    int placed = 0;
    for (CalendarDay *day : shown->days())
        placed += int(day->chips().size());
    // Three chips from each full day and one for the finished task, 10 in all. A chip for Loose
    // anywhere in the month would make it 11.
    EXPECT_EQ(placed, 3 + 3 + 3 + 1);
    const CalendarChip &finished = shown->day(u"2026-03-13"_s)->chips().at(0);
    EXPECT_TRUE(finished.isStruckThrough());
    EXPECT_TRUE(finished.font().strikeOut());
    EXPECT_EQ(finished.textColor(), Theme::ink3.color());
    EXPECT_EQ(shown->day(u"2026-03-10"_s)->chips().at(0).textColor(), Theme::accentText().color());
    int todays = 0;
    for (CalendarDay *day : shown->days())
        todays += day->isToday();
    EXPECT_EQ(todays, 1);
    EXPECT_TRUE(shown->day(u"2026-03-04"_s)->isToday());
    // A blank takes no drop.
    EXPECT_FALSE(shown->blanks().first()->acceptDrops());
}

// The chips are painted by their day: a press on one and a move past the drag distance drags
// that chip's task, a click on it selects the day, its secondary click opens that task's menu,
// and the rest of the cell opens none.
TEST_F(CalendarGridTest, AChipDragsAndOpensTheMenuOfItsOwnTask)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] First #due/2026-03-06\n- [ ] Second #due/2026-03-06\n"_s);
    CalendarGrid *shown = grid(QDate(2026, 3, 1));
    QSignalSpy selected(shown, &CalendarGrid::selectedDayChanged);
    CalendarDay *day = shown->day(u"2026-03-06"_s);
    ASSERT_EQ(day->chips().size(), 2);
    const CalendarChip &second = day->chips().at(1);
    // Compares addresses: chipAt() returns the day's own chip, not a copy, and null where there is
    // none, as on the day's number.
    EXPECT_EQ(day->chipAt(second.geometry().center()), &second);
    EXPECT_FALSE(day->chipAt(day->numberRect().center()));

    const QPoint from = second.geometry().center();
    QTest::mousePress(day, Qt::LeftButton, {}, from);
    // A move event names no button as its cause and carries the held one separately, hence
    // NoButton followed by LeftButton. The 30 points are beyond Qt's usual drag distance; a
    // shorter move would still count as part of a click.
    QMouseEvent move(QEvent::MouseMove, from + QPoint(30, 0), day->mapToGlobal(from + QPoint(30, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(day, &move);
    auto *drag = day->findChild<QDrag *>();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->mimeData()->text(), AppModel::dragPayload(second.task()));
    // A pixmap's size is in device pixels and the chip's geometry in points, so the geometry is
    // multiplied by the pixel ratio; at a ratio of 2 the picture is twice as wide and high.
    EXPECT_EQ(drag->pixmap().size(), second.geometry().size() * drag->pixmap().devicePixelRatio());
    QTest::mouseRelease(day, Qt::LeftButton, {}, from + QPoint(30, 0));
    // A drag is no click.
    EXPECT_EQ(selected.count(), 0);
    QTest::mouseClick(day, Qt::LeftButton, {}, from);
    EXPECT_EQ(selected.count(), 1);

    QContextMenuEvent onChip(QContextMenuEvent::Mouse, from, day->mapToGlobal(from));
    QApplication::sendEvent(day, &onChip);
    auto *menu = qobject_cast<TaskMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->task(), second.task());
    // The pointer turns null when the menu is deleted, so the check after Escape shows that the
    // menu is gone and not just hidden.
    QPointer<TaskMenu> closed(menu);
    QTest::keyClick(menu, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(closed);
    const QPoint bare = day->numberRect().center();
    QContextMenuEvent offChip(QContextMenuEvent::Mouse, bare, day->mapToGlobal(bare));
    QApplication::sendEvent(day, &offChip);
    EXPECT_FALSE(QApplication::activePopupWidget());
}

// A day keeps the picture it was last drawn as only while nothing it shows changes: being
// selected, being a drop's target and losing both each show at the next paint, in either
// appearance.
class CalendarDayLook : public CalendarGridTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(CalendarDayLook, EachChangeShowsAtTheNextPaint)
{
    QSettings(u"Zelk"_s, u"Zelk"_s).setValue(u"appearance"_s, QString::fromUtf8(GetParam()));
    Appearance::shared().refresh();
    vault.writeText(u"Projects/A.md"_s, u"- [ ] One #due/2026-03-10\n"_s);
    CalendarGrid *shown = grid(QDate(2026, 3, 1));
    CalendarDay *day = shown->day(u"2026-03-10"_s);
    // Each call has the day paint itself again and reads one pixel: this one near the bottom,
    // below the single chip, for the background, and edge() one in the second row from the top for
    // the border.
    const auto fill = [&] {
        const QImage drawn = day->grab().toImage();
        return drawn.pixelColor(drawn.width() / 2, drawn.height() - 6).rgb();
    };
    const auto edge = [&] { return day->grab().toImage().pixelColor(day->width() / 2, 1).rgb(); };
    const QRgb plain = fill(), plainEdge = edge();
    EXPECT_EQ(plain, Theme::panel.color().rgb());
    // A second paint with nothing changed in between has to give the same colour.
    EXPECT_EQ(fill(), plain);
    // The click lands on the point that fill() samples, below the chip, so it selects the day by
    // its bare part.
    QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(day->width() / 2, day->height() - 6));
    ASSERT_TRUE(day->isSelected());
    EXPECT_EQ(fill(), Theme::surface().color().rgb());
    // Selecting the neighbour takes the selection from this day without an event on the day
    // itself, and its old picture must not stay.
    QTest::mouseClick(shown->day(u"2026-03-11"_s), Qt::LeftButton);
    EXPECT_EQ(fill(), plain);
    QMimeData data;
    data.setText(AppModel::dragPayload(taskTitled(model, u"One"_s)));
    QDragEnterEvent enter(day->rect().center(), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(day, &enter);
    ASSERT_TRUE(day->isTargeted());
    // The target state shows at the border. The test asks just that the border differs, and after
    // the leave that both border and background are as before.
    EXPECT_NE(edge(), plainEdge);
    QDragLeaveEvent leave;
    QApplication::sendEvent(day, &leave);
    EXPECT_EQ(edge(), plainEdge);
    EXPECT_EQ(fill(), plain);
}

INSTANTIATE_TEST_SUITE_P(CalendarGrid, CalendarDayLook, ::testing::Values("light", "dark"),
                         [](const auto &info) { return std::string(info.param); });

TEST_F(CalendarGridTest, ADayOfAnotherMonthMarksNoCell)
{
    // March 2026 begins on a Sunday and has 31 days, so a US grid has five rows with four blanks
    // at the end, and 2 April would fall on one of them. It may mark neither that cell nor 2
    // March.
    CalendarGrid *shown = grid(QDate(2026, 3, 1), u"2026-04-02"_s);
    for (CalendarDay *day : shown->days())
        EXPECT_FALSE(day->isSelected()) << day->key().toStdString();
}

TEST_F(CalendarGridTest, AChipDroppedOnAnotherDayMovesOnlyItsDay)
{
    vault.writeText(u"Projects/A.md"_s, u"- [ ] Review #due/2026-03-06 #dur/60 #at/09:00 #block/a1b2c3d4\n"_s);
    CalendarGrid *shown = grid(QDate(2026, 3, 1));
    const CalendarChip &chip = shown->day(u"2026-03-06"_s)->chips().at(0);
    bool accepted = false;
    // The payload is built from the chip before the drop is sent, so nothing reads the chip once
    // the write has begun to change the day.
    ASSERT_TRUE(written([&] { dropText(shown->day(u"2026-03-09"_s), AppModel::dragPayload(chip.task()), &accepted); }));
    EXPECT_TRUE(accepted);
    const QString line = QString::fromUtf8(vault.read(u"Projects/A.md"_s)).split(u'\n').at(0);
    // The tags are looked for one by one, so their order on the line is left open. What counts is
    // that the new day is in and that the length, the time and the block's mark are kept.
    EXPECT_TRUE(line.contains(u"#due/2026-03-09"_s)) << line.toStdString();
    EXPECT_TRUE(line.contains(u"#dur/60"_s));
    EXPECT_TRUE(line.contains(u"#at/09:00"_s));
    EXPECT_TRUE(line.contains(u"#block/a1b2c3d4"_s));
}

// --- In each language ---

class TasksScreenInLanguage : public InLanguage<TasksScreen> {};

// The list, the board and the month over the sections' fixture note, as wide as the detail area
// of a 1280-point window: no heading, chip, column title or button cut in any language.
TEST_P(TasksScreenInLanguage, NoTextIsCut)
{
    vault.write(u"Projects/Plan.md"_s, fixture(u"screen/Plan.md"_s));
    TasksView *view = show();
    // The layout has to settle at this size before any text is measured. The mode is then changed
    // by the picker of the page in view, so the one screen passes through all three pages.
    view->resize(1030, 738);
    settle();
    for (const PlannerMode mode : {PlannerMode::list, PlannerMode::kanban, PlannerMode::calendar}) {
        auto pickers = view->stack()->currentWidget()->findChildren<ModePicker *>();
        ASSERT_FALSE(pickers.isEmpty());
        QTest::mouseClick(pickers.first()->button(mode), Qt::LeftButton);
        settle();
        ASSERT_EQ(view->mode(), mode);
        // A failure lists the cut texts themselves, with the number of the mode they were found
        // in.
        EXPECT_EQ(cutTexts(view), QStringList()) << int(mode);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TasksScreenInLanguage, ::testing::ValuesIn(languages), languageName);

} // namespace
