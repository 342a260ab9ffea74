// The task menu over the fixture vault, its clock on a Wednesday: which entries it offers for
// which task, in order, and the line each edit writes (data/menu/edits.txt), the questions and
// routes the other entries lead to.
#include "TaskViewsFixture.h"
#include "views/tasks/TaskMenu.h"

#include <QAction>

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString edits = u"Inbox/Edits.md"_s;

// The entry at `path` ("Due date/Next week"), looked up through the submenus by their texts.
QAction *entry(QMenu *menu, const QString &path)
{
    // Each label goes one level deeper: for "Due date/Next week" the first pass finds "Due date"
    // and steps into its submenu, the second finds "Next week" there. A label that is missing at
    // its level ends the search with null. A path may also stop at an entry with a submenu, which
    // is how the tests reach the submenu itself.
    QAction *found = nullptr;
    for (const QString &label : path.split(u'/')) {
        found = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == label)
                found = action;
        if (!found)
            return nullptr;
        if (found->menu())
            menu = found->menu();
    }
    return found;
}

// Separators appear as a dash, so a comparison also fixes where the groups are divided.
QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out << (action->isSeparator() ? u"—"_s : action->text());
    return out;
}

class TaskMenuTest : public TaskViewTest
{
protected:
    // The base class comes first because it clears the settings and copies the vault; open() comes
    // last so that the model reads the added note as well.
    void SetUp() override
    {
        TaskViewTest::SetUp();
        vault.write(edits, fixture(u"menu/before.md"_s));
        open();
    }
};

TEST_F(TaskMenuTest, EntriesInTheirOrder)
{
    TaskMenu timed(&model, task(u"Review budget"_s));
    EXPECT_EQ(texts(&timed), QStringList({u"Add description"_s, u"Open note"_s, u"Edit task"_s, u"Status"_s, u"Due date"_s,
                                          u"Reminder"_s, u"Duration"_s, u"Remove time"_s, u"Priority"_s, u"—"_s,
                                          u"Remove task"_s}));
    EXPECT_EQ(texts(entry(&timed, u"Status"_s)->menu()), QStringList({u"To do"_s, u"Doing"_s, u"Done"_s}));
    EXPECT_EQ(texts(entry(&timed, u"Due date"_s)->menu()),
              QStringList({u"Today"_s, u"Tomorrow"_s, u"Next week"_s, u"Pick a date"_s, u"—"_s, u"No date"_s}));
    EXPECT_EQ(texts(entry(&timed, u"Reminder"_s)->menu()),
              QStringList({u"9:00"_s, u"14:00"_s, u"Pick a time"_s, u"—"_s, u"No reminder"_s}));
    EXPECT_EQ(texts(entry(&timed, u"Duration"_s)->menu()),
              QStringList({u"15m"_s, u"30m"_s, u"45m"_s, u"1h"_s, u"1h30"_s, u"2h"_s, u"3h"_s, u"4h"_s}));
    EXPECT_EQ(texts(entry(&timed, u"Priority"_s)->menu()), QStringList({u"High"_s, u"Low"_s, u"—"_s, u"None"_s}));
    // findChildren() searches all levels, so the entries of the submenus are checked too. None is
    // checked, so the menu does not mark a task's present values.
    for (QAction *action : timed.findChildren<QAction *>()) {
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
        EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
        EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    }

    // Without a start time there is no time to remove.
    TaskMenu untimed(&model, task(u"Call Sam"_s));
    EXPECT_FALSE(entry(&untimed, u"Remove time"_s));
}

struct NotesCase
{
    const char *name;
    QString task;
    // The two labels expected at the top of the menu, in order.
    QStringList first;
};

// TaskMenuTest already brings GoogleTest's Test base, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class TaskMenuNotes : public TaskMenuTest, public ::testing::WithParamInterface<NotesCase> {};

TEST_P(TaskMenuNotes, TheFirstTwoEntriesFollowTheDescriptionNote)
{
    TaskMenu menu(&model, task(GetParam().task));
    EXPECT_EQ(texts(&menu).first(2), GetParam().first);
}

// A link to a note that does not exist counts like no link at all: the menu offers to add a
// description.
INSTANTIATE_TEST_SUITE_P(
    TaskMenu, TaskMenuNotes,
    ::testing::Values(NotesCase{"DescriptionExists", u"Choose a venue"_s, {u"Open description"_s, u"Open source note"_s}},
                      NotesCase{"LinkToNoNote", u"Missing note"_s, {u"Add description"_s, u"Open note"_s}},
                      NotesCase{"NoLink", u"Call Ana"_s, {u"Add description"_s, u"Open note"_s}}),
    [](const auto &info) { return std::string(info.param.name); });

class TaskMenuEdits : public TaskMenuTest, public ::testing::WithParamInterface<QStringList> {};

// A row of the table holds the entry's path, the task's title and the line expected after the
// edit.
TEST_P(TaskMenuEdits, EachEntryWritesItsField)
{
    const QString path = GetParam().at(0);
    const TaskItem item = task(GetParam().at(1));
    QStringList expected = QString::fromUtf8(fixture(u"menu/before.md"_s)).split(u'\n');
    // The task's line number is an index from 0 into the split text. `item` was taken before the
    // edit, so it still points at the old line.
    expected[item.line] = GetParam().at(2);

    TaskMenu menu(&model, item);
    QAction *action = entry(&menu, path);
    ASSERT_TRUE(action) << path.toStdString();
    ASSERT_TRUE(written([&] { action->trigger(); }));
    // Comparing the whole file also catches a change to any other line or to the ending.
    EXPECT_EQ(QString::fromUtf8(vault.read(edits)).toStdString(), expected.join(u'\n').toStdString());
    EXPECT_FALSE(model.errorMessage());
}

// GoogleTest needs unique names, and one entry can be tried on several tasks, so the name joins
// path and title.
INSTANTIATE_TEST_SUITE_P(TaskMenu, TaskMenuEdits, ::testing::ValuesIn(goldenRows(u"menu/edits.txt"_s)),
                         [](const auto &info) { return caseName(info.param.at(0) + info.param.at(1)); });

TEST_F(TaskMenuTest, TheDayIsTakenWhenTheEntryIsChosen)
{
    TaskMenu menu(&model, task(u"Call Sam"_s));
    // Left open until Sunday night, across the change to summer time in many zones.
    model.reminders()->setClock([] { return QDateTime(QDate(2026, 3, 29), QTime(23, 30)); });
    // The menu was built while the clock stood on Wednesday 4 March, and seven days from there
    // would be 11 March. The expected 5 April is seven days after 29 March, so the date is worked
    // out from the clock at the moment of the choice.
    ASSERT_TRUE(written([&] { entry(&menu, u"Due date/Next week"_s)->trigger(); }));
    EXPECT_EQ(line(edits, 2), u"- [ ] Call Sam #due/2026-04-05"_s);
}

struct LeadCase
{
    const char *name;
    QString task;
    // A path for entry(), with a slash before an entry of a submenu.
    QString entry;
    // The question's title, or the route's note.
    QString modalTitle;
    QString note;
};

class TaskMenuLeads : public TaskMenuTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(TaskMenuLeads, OtherEntriesAskOrGo)
{
    const LeadCase &row = GetParam();
    TaskMenu menu(&model, task(row.task));
    entry(&menu, row.entry)->trigger();
    // A row fills either modalTitle or note, and an empty title selects the check of the route.
    if (!row.modalTitle.isEmpty()) {
        ASSERT_TRUE(model.modal());
        EXPECT_EQ(model.modal()->title, row.modalTitle);
    } else {
        // The route is waited for, so an entry may finish other work, such as adding the
        // description note, before it goes there.
        ASSERT_TRUE(waitFor([&] { return model.route().kind == Route::note; }));
        EXPECT_EQ(model.route(), Route::noteWith(row.note));
        EXPECT_FALSE(model.modal());
    }
}

INSTANTIATE_TEST_SUITE_P(
    TaskMenu, TaskMenuLeads,
    ::testing::Values(LeadCase{"OpenDescription", u"Choose a venue"_s, u"Open description"_s, {}, u"Projects/Venue options.md"_s},
                      LeadCase{"OpenSourceNote", u"Choose a venue"_s, u"Open source note"_s, {}, u"Projects/Week plan.md"_s},
                      LeadCase{"OpenNote", u"Call Ana"_s, u"Open note"_s, {}, u"Projects/Week plan.md"_s},
                      LeadCase{"AddDescription", u"Water the plants"_s, u"Add description"_s, {}, u"Projects/Water the plants.md"_s},
                      LeadCase{"EditTask", u"Call Ana"_s, u"Edit task"_s, u"Edit task"_s, {}},
                      LeadCase{"PickADate", u"Call Ana"_s, u"Due date/Pick a date"_s, u"Due date"_s, {}},
                      LeadCase{"PickATime", u"Call Ana"_s, u"Reminder/Pick a time"_s, u"Reminder"_s, {}},
                      LeadCase{"RemoveTask", u"Call Ana"_s, u"Remove task"_s, u"Remove task?"_s, {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
