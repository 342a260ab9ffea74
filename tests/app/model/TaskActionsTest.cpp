// The model's task actions over real temporary vaults: new tasks and where they land, dropped
// payloads, links renamed with their note, the description note, the three questions, the due
// day's text and the duration labels. Written notes are compared with the files in data/tasks/.
#include "ActionsSupport.h"
#include "app/TaskTestSupport.h"
#include "design/DisplayText.h"
#include "model/PlannerDuration.h"

using namespace zelk;
using namespace zelk::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Wednesday, 4 March 2026, in the morning.
const QDateTime wednesday(QDate(2026, 3, 4), QTime(10, 30));

// Tests write their notes into the vault first and call prepare after that, so the first task list
// already holds them. They then copy the task list, run one action, wait until the list differs
// from the copy, and compare the note's bytes on disk. Model calls return before their write is
// done, so reading the file without that wait would race with it.
class TaskActions : public ModelTest
{
protected:
    // The given time stands in for the clock: unless a test passes another, today is 4 March 2026.
    void prepare(AppModel &model, const QDateTime &now = wednesday) { openForTasks(model, vault.path(), now); }

    // The title is the shown text, not the line: "[[Missing note]] call" is looked up as "Missing
    // note call".
    TaskItem task(const AppModel &model, const QString &title) { return taskTitled(model, title); }

    // Waits until the model's tasks changed from `before` (the write and its reload are done).
    bool reloaded(const AppModel &model, const TaskList &before)
    {
        // The copy must be taken before the action. An action that leaves the list equal runs into
        // the timeout and returns false.
        return waitFor([&] { return model.tasks() != before; });
    }

    void expectGolden(const QString &note, const QString &golden)
    {
        // Every byte counts, line ends included; std::string makes a mismatch print as text.
        EXPECT_EQ(vault.read(note).toStdString(), fixture(u"tasks/"_s + golden).toStdString())
            << note.toStdString() << " differs from " << golden.toStdString();
    }
};

// --- Adding ---

struct InboxCase
{
    // Becomes part of the test's name, where googletest takes no spaces or punctuation.
    const char *name;
    QString organization;
    // What the list note holds before (nothing: missing).
    std::optional<QString> before;
    // Both the place where `before` is written and the place where the new task is expected.
    QString note;
    QString golden;
};

// TaskActions already is a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TaskActionsAdding : public TaskActions, public ::testing::WithParamInterface<InboxCase> {};

// The title's line breaks become single spaces, and "\r\n" counts as one break:
// "Call\nAna\r\nabout the plan" ends up as "Call Ana about the plan". A break left in would split
// the task over several lines of the note.
TEST_P(TaskActionsAdding, WithoutAFolderTheTaskGoesToTheInboxList)
{
    const InboxCase &row = GetParam();
    vault.writeText(u".zelk/organization.json"_s, row.organization);
    // A missing value writes no file at all, which is a different start from an empty list note.
    if (row.before)
        vault.writeText(row.note, *row.before);
    AppModel model;
    prepare(model);
    // Stays empty until the callback runs, so "not finished yet" and "finished with false" can be
    // told apart.
    std::optional<bool> written;
    ASSERT_TRUE(model.addTask(u"Call\nAna\r\nabout the plan"_s, u"2026-03-06"_s, std::nullopt,
                              [&](bool ok) { written = ok; }));
    ASSERT_TRUE(waitFor([&] { return written.has_value(); }));
    EXPECT_TRUE(*written);
    expectGolden(row.note, row.golden);
    // The callback reports the write, and the task list may follow later, hence a second wait. The
    // size is checked first because last() must not be called on an empty list.
    ASSERT_TRUE(waitFor([&] { return model.tasks().size() >= 1 && model.tasks().last().title == u"Call Ana about the plan"_s; }));
    EXPECT_FALSE(model.errorMessage());
}

// In the first row a plain append would glue the new task to "Water the plants", so that list ends
// without a line break on purpose.
INSTANTIATE_TEST_SUITE_P(
    TaskActions, TaskActionsAdding,
    ::testing::Values(
        // The Inbox role played by a folder of another name, its list without a final line break.
        InboxCase{"InboxRoleFolder",
                  uR"({"method":"custom","places":[{"role":"Projects","folder":"Work"},{"role":"Inbox","folder":"Eingang"}]})"_s,
                  u"# Tasks\n\n- [ ] Water the plants"_s, u"Eingang/Tasks.md"_s, u"added-inbox-role.md"_s},
        // No Inbox place at all: "Inbox" and a new list note.
        InboxCase{"NoInboxPlace", uR"({"method":"custom","places":[{"role":"Projects","folder":"Work"}]})"_s,
                  std::nullopt, u"Inbox/Tasks.md"_s, u"added-new-list.md"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TaskActions, AddingIntoAGivenFolderAndWithoutAVault)
{
    AppModel model;
    // This has to come before prepare: with no vault open there is no place for the task, and the
    // call says so by returning false.
    EXPECT_FALSE(model.addTask(u"Nothing open"_s));
    prepare(model);
    const TaskList before = model.tasks();
    // The start time comes inside the title and the day as an argument. The written line sorts
    // them: the title's text, then #due/2026-03-05, then #at/09:30, then the block id.
    ASSERT_TRUE(model.addTask(u"Draft the agenda #at/09:30"_s, u"2026-03-05"_s, u"Work/Offsite"_s));
    ASSERT_TRUE(reloaded(model, before));
    // A start time and a day: the line gets a block id of its own.
    const QString line = QString::fromUtf8(vault.read(u"Work/Offsite/Tasks.md"_s)).split(u'\n').at(3);
    // The id differs from run to run, so a pattern of eight lowercase hex digits is used instead
    // of a golden file. The whole line must match, so nothing may follow the id.
    static const Regex withBlock(u"- \\[ \\] Draft the agenda #due/2026-03-05 #at/09:30 #block/[0-9a-f]{8}"_s);
    EXPECT_TRUE(withBlock.matchesWhole(line)) << line.toStdString();
}

// --- Dropping ---

struct DropCase
{
    const char *name;
    // The dropped text, with "ID" standing for the task's id.
    QString dropped;
    // Both the expected return value of dropTask and whether the note may change.
    bool found;
};

class TaskActionsDropping : public TaskActions, public ::testing::WithParamInterface<DropCase> {};

TEST_P(TaskActionsDropping, OnlyTheExactPayloadMovesTheTask)
{
    // A note id holding "#": the line number follows the last one.
    vault.writeText(u"Projects/Sprint #4.md"_s, u"# Sprint\n\n- [ ] Ship the build #due/2026-03-04\n"_s);
    AppModel model;
    prepare(model);
    const TaskItem ship = task(model, u"Ship the build"_s);
    ASSERT_EQ(ship.id(), u"Projects/Sprint #4.md#2"_s);
    // Works on a copy, since replace changes the string in place and the row is const.
    const QString dropped = QString(GetParam().dropped).replace(u"ID"_s, ship.id());
    const TaskList before = model.tasks();
    // The caller's function decides what the drop means; here it moves the due day from 4 to 9
    // March.
    EXPECT_EQ(model.dropTask(dropped, [](TaskEdit &edit) { edit.due = u"2026-03-09"_s; }), GetParam().found);
    if (GetParam().found) {
        ASSERT_TRUE(reloaded(model, before));
        expectGolden(u"Projects/Sprint #4.md"_s, u"dropped.md"_s);
    } else {
        // A refused drop gives no change to wait for. Settling first gives an unwanted write the
        // time to show up before the file is read.
        settle();
        EXPECT_EQ(vault.read(u"Projects/Sprint #4.md"_s), "# Sprint\n\n- [ ] Ship the build #due/2026-03-04\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    TaskActions, TaskActionsDropping,
    ::testing::Values(DropCase{"Exact", u"zelk-task:ID"_s, true},
                      DropCase{"TrailingSpace", u"zelk-task:ID "_s, false},
                      DropCase{"TrailingLineBreak", u"zelk-task:ID\n"_s, false},
                      DropCase{"LeadingSpace", u" zelk-task:ID"_s, false},
                      DropCase{"OtherCasePrefix", u"Zelk-task:ID"_s, false},
                      DropCase{"NoPrefix", u"ID"_s, false},
                      DropCase{"OtherLine", u"zelk-task:Projects/Sprint #4.md#3"_s, false},
                      DropCase{"Empty", QString(), false}),
    [](const auto &info) { return std::string(info.param.name); });

// The task stands on the note's first line, so its id ends in "#0".
TEST_F(TaskActions, ADragPayloadIsThePrefixAndTheID)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"- [ ] Call Ana\n"_s);
    AppModel model;
    prepare(model);
    EXPECT_EQ(AppModel::dragPayload(model.tasks().first()), u"zelk-task:Inbox/Calls.md#0"_s);
}

// --- Relinking ---

TEST_F(TaskActions, RenamingANoteRenamesExactLinksOnly)
{
    vault.write(u"Projects/Plan.md"_s, fixture(u"tasks/relink-before.md"_s));
    vault.writeText(u"Projects/Old.md"_s, u"# Old\n"_s);
    AppModel model;
    prepare(model);
    // Takes bare note names, without folder or ".md". The test renames no file; only the links in
    // the tasks are to change.
    model.relinkTasks(u"Old"_s, u"New"_s);
    // Each task is its own write: wait for the last.
    waitFor([&] { return vault.read(u"Projects/Plan.md"_s) == fixture(u"tasks/relink-after.md"_s); });
    // The wait's result is not asserted: if it timed out, this comparison fails and prints the
    // difference.
    expectGolden(u"Projects/Plan.md"_s, u"relink-after.md"_s);
    EXPECT_FALSE(model.errorMessage());
}

// --- Opening and describing ---

TEST_F(TaskActions, OpeningGoesToTheDescriptionWhenItExists)
{
    // Three kinds of task: a link with an alias, which gives the title, a link to no note, and no
    // link. The first link writes "options" and the file "Options", so the note must be found
    // regardless of case.
    vault.writeText(u"Projects/Plan.md"_s,
                    u"# Plan\n\n- [ ] [[Venue options|Find a venue]]\n- [ ] [[Missing note]] call\n- [ ] Plain task\n"_s);
    vault.writeText(u"Projects/Venue Options.md"_s, u"# Venue options\n\nThree halls near the station.\n"_s);
    AppModel model;
    prepare(model);
    model.open(task(model, u"Find a venue"_s));
    EXPECT_EQ(model.route(), Route::noteWith(u"Projects/Venue Options.md"_s));
    // A link without a note behind it falls back to the note that holds the task.
    model.open(task(model, u"Missing note call"_s));
    EXPECT_EQ(model.route(), Route::noteWith(u"Projects/Plan.md"_s));
    // The route already is Plan.md from the step before. Without leaving it, the last check would
    // pass even if open did nothing.
    model.setRoute(Route::tasks);
    model.open(task(model, u"Plain task"_s));
    EXPECT_EQ(model.route(), Route::noteWith(u"Projects/Plan.md"_s));
}

TEST_F(TaskActions, AddingADescriptionMakesTheNoteLinksItAndShowsIt)
{
    vault.writeText(u"Projects/Plan.md"_s, u"# Plan\n\n- [ ] Book the venue #offsite #due/2026-03-10\n"_s);
    AppModel model;
    prepare(model);
    // Starting on the task list makes the wait below meaningful, because the route is no note
    // until the description is shown.
    model.setRoute(Route::tasks);
    model.addDescription(task(model, u"Book the venue"_s));
    ASSERT_TRUE(waitFor([&] { return model.route().kind == Route::note; }));
    // The new note is named after the title without its tags and lands in the folder of the task's
    // own note.
    EXPECT_EQ(model.route(), Route::noteWith(u"Projects/Book the venue.md"_s));
    // The note is in the snapshot the route is shown with.
    ASSERT_TRUE(model.note(u"Projects/Book the venue.md"_s));
    EXPECT_EQ(model.tasks().first().linkedNote, u"Book the venue"_s);
    expectGolden(u"Projects/Plan.md"_s, u"described.md"_s);
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(TaskActions, AFailedWriteIsReportedAndChangesNothing)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"- [ ] Call Ana\n"_s);
    AppModel model;
    prepare(model);
    // This copy still describes the line as "Call Ana" when the file says something else a moment
    // later.
    const TaskItem stale = model.tasks().first();
    // The line changes behind the model's back, with no wait before the next call. The link must
    // not be written over text that the task no longer matches.
    vault.writeText(u"Inbox/Calls.md"_s, u"- [ ] Call Ana tomorrow\n"_s);
    model.addDescription(stale);
    ASSERT_TRUE(waitFor([&] { return model.errorMessage().has_value(); }));
    EXPECT_EQ(model.modal()->title, u"Something went wrong"_s);
    // No test step sets a route, so this is where the model started: the failure must not lead to
    // a note.
    EXPECT_EQ(model.route(), Route(Route::today));
    EXPECT_EQ(vault.read(u"Inbox/Calls.md"_s), "- [ ] Call Ana tomorrow\n");
    // The note made for it is gone again.
    EXPECT_FALSE(QFileInfo::exists(vault.file(u"Inbox/Call Ana.md"_s)));
}

// --- Questions ---

TEST_F(TaskActions, TheEditQuestionWritesTheNewText)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"- [ ] Call Ana #work #due/2026-03-04\n"_s);
    AppModel model;
    prepare(model);
    model.askToEdit(model.tasks().first());
    ASSERT_TRUE(model.modal());
    EXPECT_EQ(model.modal()->title, u"Edit task"_s);
    EXPECT_FALSE(model.modal()->message);
    EXPECT_EQ(model.modal()->pose, Mascot::Pose::idea);
    const auto &prompt = std::get<ModalRequest::Prompt>(model.modal()->kind);
    EXPECT_EQ(prompt.placeholder, u"Task"_s);
    EXPECT_EQ(prompt.confirm, u"Save"_s);
    // The prompt offers the title with its ordinary tags but leaves out the due day.
    EXPECT_EQ(prompt.initial, u"Call Ana #work"_s);
    const TaskList before = model.tasks();
    // The spaces at both ends are dropped, and the due day the prompt never showed stays on the
    // line.
    ASSERT_TRUE(ModalRequest::answer(prompt, u"  Call Ana and Sam #work  "_s));
    ASSERT_TRUE(reloaded(model, before));
    EXPECT_EQ(vault.read(u"Inbox/Calls.md"_s), "- [ ] Call Ana and Sam #work #due/2026-03-04\n");
}

TEST_F(TaskActions, TheDueQuestionStartsAtTheDueDayOrToday)
{
    vault.writeText(u"Inbox/Calls.md"_s, u"- [ ] Call Ana\n- [ ] Call Sam #due/2026-04-01\n"_s);
    AppModel model;
    prepare(model);
    model.askForDue(task(model, u"Call Sam"_s));
    EXPECT_EQ(std::get<ModalRequest::DatePrompt>(model.modal()->kind).initial.date(), QDate(2026, 4, 1));

    // Asked while the first question is still unanswered; the new one takes its place.
    model.askForDue(task(model, u"Call Ana"_s));
    EXPECT_EQ(model.modal()->title, u"Due date"_s);
    EXPECT_EQ(model.modal()->pose, Mascot::Pose::idea);
    const auto &date = std::get<ModalRequest::DatePrompt>(model.modal()->kind);
    // Only the days are compared, as the fixed clock also carries 10:30.
    EXPECT_EQ(date.initial.date(), wednesday.date());
    const TaskList before = model.tasks();
    // Runs the answer directly, as confirming would. Only the day is written, and the other task's
    // line stays as it was.
    date.action(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    ASSERT_TRUE(reloaded(model, before));
    EXPECT_EQ(vault.read(u"Inbox/Calls.md"_s), "- [ ] Call Ana #due/2026-03-20\n- [ ] Call Sam #due/2026-04-01\n");
}

struct RemovalCase
{
    const char *name;
    // Used as the line's text and as the title to look up, so it must hold no tags or links that
    // would make the two differ.
    QString task;
    // The name without ".md"; it serves as file name, heading and the name in the message.
    QString note;
    QString message;
};

class TaskActionsRemoving : public TaskActions, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(TaskActionsRemoving, TheQuestionNamesTheLineAndConfirmingDeletesIt)
{
    const RemovalCase &row = GetParam();
    // Joined with + and not with arg(), so that percent signs in the names stay untouched.
    vault.writeText(u"Projects/"_s + row.note + u".md"_s, u"# "_s + row.note + u"\n\n- [ ] "_s + row.task + u"\n- [ ] Keep me\n"_s);
    AppModel model;
    prepare(model);
    model.askToRemove(task(model, row.task));
    ASSERT_TRUE(model.modal());
    EXPECT_EQ(model.modal()->title, u"Remove task?"_s);
    EXPECT_EQ(model.modal()->message, row.message);
    EXPECT_EQ(model.modal()->pose, Mascot::Pose::think);
    const auto &confirm = std::get<ModalRequest::Confirm>(model.modal()->kind);
    EXPECT_EQ(confirm.confirm, u"Remove"_s);
    const TaskList before = model.tasks();
    confirm.action();
    ASSERT_TRUE(reloaded(model, before));
    // The line goes together with its line break, so no empty line is left before "Keep me".
    EXPECT_EQ(vault.read(u"Projects/"_s + row.note + u".md"_s), (u"# "_s + row.note + u"\n\n- [ ] Keep me\n"_s).toUtf8());
}

// Chained arg() calls would fail the second row. Once "Pay 100%2 of %1" is filled in, the next
// call replaces the lowest marker it finds, which is now the %1 inside the title, and yields "Pay
// 100%2 of Budget %1".
INSTANTIATE_TEST_SUITE_P(
    TaskActions, TaskActionsRemoving,
    ::testing::Values(
        RemovalCase{"Plain", u"Call Ana"_s, u"Week plan"_s,
                    u"This deletes the line “Call Ana” from Week plan. The Trash won't have it."_s},
        // Names that look like placeholders are filled in as they are.
        RemovalCase{"PlaceholdersInNames", u"Pay 100%2 of %1"_s, u"Budget %1"_s,
                    u"This deletes the line “Pay 100%2 of %1” from Budget %1. The Trash won't have it."_s}),
    [](const auto &info) { return std::string(info.param.name); });

// --- Display texts ---

struct DueCase
{
    const char *name;
    // The raw value, which need not be a date.
    QString day;
    QString shown;
};

class TaskActionsDueText : public ::testing::TestWithParam<DueCase> {};

TEST_P(TaskActionsDueText, ReadsAsTheDayIsNamed)
{
    // One minute before midnight, "Tomorrow" must go by calendar day and not by 24 hours. The
    // fixed locale keeps "Mar 5" the same on every machine.
    EXPECT_EQ(DisplayText::dueText(GetParam().day, QDateTime(QDate(2026, 3, 6), QTime(23, 59)), QLocale(u"en_US"_s)),
              GetParam().shown);
}

// Yesterday gets no name of its own, and a day in another year is shown without the year. Text
// that is no full date comes back unchanged.
INSTANTIATE_TEST_SUITE_P(TaskActions, TaskActionsDueText,
                         ::testing::Values(DueCase{"Today", u"2026-03-06"_s, u"Today"_s},
                                           DueCase{"Tomorrow", u"2026-03-07"_s, u"Tomorrow"_s},
                                           DueCase{"Yesterday", u"2026-03-05"_s, u"Mar 5"_s},
                                           DueCase{"NextYear", u"2027-01-31"_s, u"Jan 31"_s},
                                           DueCase{"NoDay", u"someday"_s, u"someday"_s},
                                           DueCase{"TwoNumbers", u"2026-03"_s, u"2026-03"_s}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PlannerDuration, LabelsReadInHoursAndMinutes)
{
    // Minutes after an hour take two digits, so 61 is "1h01"; full hours drop them, so 240 is
    // "4h". 450 is 7 * 60 + 30, hence "7h30".
    const QList<std::pair<int, QString>> labels{{0, u"0m"_s},   {15, u"15m"_s}, {59, u"59m"_s},  {60, u"1h"_s},
                                                {61, u"1h01"_s}, {90, u"1h30"_s}, {240, u"4h"_s}, {450, u"7h30"_s}};
    for (const auto &[minutes, label] : labels)
        EXPECT_EQ(PlannerDuration::label(minutes), label) << minutes;
}

TEST(PlannerDuration, OptionsRunFromAQuarterToFourHours)
{
    QStringList labels;
    for (const int minutes : PlannerDuration::options())
        labels << PlannerDuration::label(minutes);
    // Steps grow with the length: quarters up to an hour, then a half, then whole hours. The
    // parentheses around the braces keep the macro from splitting the list at its commas.
    EXPECT_EQ(labels, QStringList({u"15m"_s, u"30m"_s, u"45m"_s, u"1h"_s, u"1h30"_s, u"2h"_s, u"3h"_s, u"4h"_s}));
}

} // namespace
