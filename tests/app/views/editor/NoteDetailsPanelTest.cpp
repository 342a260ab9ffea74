// The details beside the note editor, over a real temporary vault with real clicks and keys:
// the location and its moves (checked on disk), the export read back by pdftotext, the linked
// tasks as the model's tasks change, the tags written into the front matter (compared by cmp),
// the outline and its jump, and the notes linking here.
#include "MenuActions.h"
#include "NoteEditorFixture.h"

#include "design/Controls.h"
#include "design/PageElements.h"
#include "model/Route.h"
#include "views/editor/NoteDetailsPanel.h"
#include "views/editor/TagEditor.h"
#include "views/tasks/TaskViews.h"

#include <QFile>
#include <QListView>
#include <QMenu>
#include <gmock/gmock.h>

namespace zelk::test {
namespace {

using ::testing::ElementsAre;

// Works the details panel beside an open note and checks its effects on the panel's widgets, the
// model's route and the files in the vault. A test writes its notes first, opens one, then uses
// the panel's menus, tag field or rows as a user would. Saves, moves, exports and reloads may
// finish later, so the tests wait before they compare. The rules for splitting tags and finding
// headings are also checked through static calls that need no vault.
class NoteDetails : public NoteEditor
{
protected:
    NoteDetailsPanel *panel() { return view->details(); }
    // Types after whatever the field holds, so calls in a row rely on the field being emptied by
    // Return, which the tag test checks.
    void enterTag(const QString &keys)
    {
        QLineEdit *field = panel()->tagEditor()->field()->lineEdit();
        field->setFocus();
        QTest::keyClicks(field, keys);
        QTest::keyClick(field, Qt::Key_Return);
    }
    // findChildren() returns hidden widgets too, so rows out of sight would be counted without the
    // filter. Visibility is asked relative to the block, so a block that is itself hidden can
    // still report rows.
    template<typename T>
    QList<T *> shown(QWidget *block, const QString &name)
    {
        QList<T *> found;
        for (T *each : block->findChildren<T *>(name))
            if (each->isVisibleTo(block))
                found << each;
        return found;
    }
};

// The id is the note's path in the vault, and location is what the menu's title must say for it.
// The name becomes part of the test's name, so it may hold letters, digits and underscores.
struct PlaceCase
{
    const char *name;
    const char *id;
    const char *location;
};

class NoteDetailsPlace : public NoteDetails, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P(NoteDetailsPlace, NamesTheFolderAndTheMenuStartsWithInbox)
{
    // These two notes make the same three folders exist in each case, so the expected entries do
    // not depend on which note is opened.
    write(QStringLiteral("Inbox/Loose.md"), "x");
    write(QStringLiteral("Projects/Website/Brief.md"), "x");
    write(QString::fromUtf8(GetParam().id), "Body");
    open(QString::fromUtf8(GetParam().id));
    // The title names the innermost folder, while the entries spell out the path: a note in
    // Projects/Website shows "Website", but the entry reads "Projects / Website". A note in no
    // folder shows "Vault root", which is not among the entries.
    EXPECT_EQ(panel()->locationMenu()->title(), QString::fromUtf8(GetParam().location));
    EXPECT_THAT(entries(*panel()->locationMenu()->entries()),
                ElementsAre(str("Inbox"), str("Projects"), str("Projects / Website")));
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteDetailsPlace, ::testing::Values(
    PlaceCase{"AtTheRoot", "Ideas.md", "Vault root"},
    PlaceCase{"InAFolderOfAFolder", "Projects/Website/Ideas.md", "Website"},
    PlaceCase{"InTheInbox", "Inbox/Ideas.md", "Inbox"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NoteDetails, AMoveSavesFirstAndShowsTheNoteInItsNewFolder)
{
    write(QStringLiteral("Ideas.md"), "one");
    write(QStringLiteral("Projects/Plan.md"), "x");
    open(QStringLiteral("Ideas.md"));
    // This text is not on disk when the move is asked for. Were the file moved before the save,
    // the new place could hold just "one".
    typeText(QStringLiteral(" two"));
    trigger(*panel()->locationMenu()->entries(), QStringLiteral("Projects"));
    idle();
    EXPECT_TRUE(QTest::qWaitFor([this] { return model->route() == Route::noteWith(QStringLiteral("Projects/Ideas.md")); }));
    EXPECT_TRUE(holds(QStringLiteral("Projects/Ideas.md"), "one two"));
    // The old file has to be gone, which tells a move from a copy.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Ideas.md"))));
    EXPECT_FALSE(model->errorMessage().has_value());
}

// Qt reads "&" in a menu entry as a shortcut mark: a folder named "R&D" must still show as R&D.
TEST_F(NoteDetails, TheLocationMenuShowsAFolderNamedWithAnAmpersand)
{
    write(QStringLiteral("Ideas.md"), "one");
    write(QStringLiteral("Projects/R&D/Plan.md"), "x");
    open(QStringLiteral("Ideas.md"));
    EXPECT_THAT(shownEntries(*panel()->locationMenu()->entries()),
                ElementsAre(str("Inbox"), str("Projects"), str("Projects / R&D")));
    triggerShown(*panel()->locationMenu()->entries(), QStringLiteral("Projects / R&D"));
    idle();
    EXPECT_TRUE(QTest::qWaitFor([this] { return model->route() == Route::noteWith(QStringLiteral("Projects/R&D/Ideas.md")); }));
    // The folder on disk is still R&D, so nothing done to the name for the menu's sake has reached
    // the path.
    EXPECT_TRUE(holds(QStringLiteral("Projects/R&D/Ideas.md"), "one"));
}

TEST_F(NoteDetails, AMoveIntoItsOwnFolderDoesNothing)
{
    write(QStringLiteral("Projects/Ideas.md"), "[[Plan]]");
    write(QStringLiteral("Projects/Plan.md"), "x");
    open(QStringLiteral("Projects/Ideas.md"));
    const Route before = model->route();
    trigger(*panel()->locationMenu()->entries(), QStringLiteral("Projects"));
    idle();
    EXPECT_TRUE(holds(QStringLiteral("Projects/Ideas.md"), "[[Plan]]"));
    // Treated as an ordinary move, this one would find its own name taken and could end as "Ideas
    // 2.md". The file, its link and the route must stay as they were.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Projects/Ideas 2.md"))));
    EXPECT_EQ(model->route(), before);
    EXPECT_FALSE(model->errorMessage().has_value());
}

TEST_F(NoteDetails, AFailedMoveIsReported)
{
    write(QStringLiteral("Ideas.md"), "one");
    write(QStringLiteral("Projects/Plan.md"), "x");
    open(QStringLiteral("Ideas.md"));
    const Route before = model->route();
    // Another program took the file away.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Ideas.md"))));
    trigger(*panel()->locationMenu()->entries(), QStringLiteral("Projects"));
    idle();
    // The failure has to show as a message, with no file made in the target folder and the route
    // still on the note.
    EXPECT_TRUE(model->errorMessage().has_value());
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Projects/Ideas.md"))));
    EXPECT_EQ(model->route(), before);
}

TEST_F(NoteDetails, PdfExportGivesAFilePdftotextReads)
{
    write(QStringLiteral("Ideas.md"), "# Ideas\n\nA plan worth keeping.\n");
    openVault();
    const QString path = scratch.file(QStringLiteral("Ideas.pdf"));
    std::optional<QString> proposed;
    // Answers with a fixed path where the program asks for a destination, and keeps the name it
    // was offered. It holds references to path and proposed, which live until the test ends.
    model->chooseExportDestination = [&](const QString &name) -> std::optional<QString> {
        proposed = name;
        return path;
    };
    open(QStringLiteral("Ideas.md"));
    EXPECT_THAT(entries(*panel()->exportMenu()->entries()), ElementsAre(str("PDF"), str("Word")));
    trigger(*panel()->exportMenu()->entries(), QStringLiteral("PDF"));
    // Either outcome ends the wait, so a failed export need not run out the 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->toast().has_value() || model->errorMessage().has_value(); }, 20000));
    EXPECT_EQ(proposed, QStringLiteral("Ideas.pdf"));
    QProcess pdftotext;
    // The dash sends the text to standard output, where the test reads it, instead of into a file.
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished());
    EXPECT_EQ(pdftotext.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains(QStringLiteral("A plan worth keeping.")));
}

TEST_F(NoteDetails, LinkedTasksFollowTheModelsTasks)
{
    write(QStringLiteral("Ideas.md"), "Body");
    // One of the three tasks counts: a link with its own words still points at Ideas, while a link
    // to another note and the bare word "Ideas" do not.
    write(QStringLiteral("Tasks.md"), "- [ ] [[Ideas|Write it up]] #due/2026-03-05 #prio/high\n- [ ] [[Other]]\n- [ ] Ideas\n");
    open(QStringLiteral("Ideas.md"));
    QList<QWidget *> tasks = shown<QWidget>(panel()->tasksBlock(), QStringLiteral("linkedTask"));
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_TRUE(panel()->tasksBlock()->isVisibleTo(panel()));
    EXPECT_EQ(tasks.first()->findChild<QLabel *>(QStringLiteral("taskStatus"))->text(), QStringLiteral("To do"));
    EXPECT_TRUE(tasks.first()->findChild<SelectMenu *>(QStringLiteral("taskEdit")));

    auto *check = tasks.first()->findChild<TaskCheck *>();
    QTest::mouseClick(check, Qt::LeftButton, {}, check->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([this] { return folder.read(QStringLiteral("Tasks.md")).startsWith("- [x] [[Ideas|Write it up]]"); }));
    // The rows are looked up again in each try, since the panel may replace them when the tasks
    // change and the earlier pointers would then be stale.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        idle();
        tasks = shown<QWidget>(panel()->tasksBlock(), QStringLiteral("linkedTask"));
        return tasks.size() == 1 && tasks.first()->findChild<QLabel *>(QStringLiteral("taskStatus"))->text() == QStringLiteral("Done");
    }));

    // Both tasks count, so a link finds its note without regard to case: [[ideas|again]] belongs
    // to Ideas.
    outsideWrite(QStringLiteral("Tasks.md"), QStringLiteral("- [ ] [[Ideas]]\n- [ ] [[ideas|again]]\n"));
    model->reload(true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        idle();
        return shown<QWidget>(panel()->tasksBlock(), QStringLiteral("linkedTask")).size() == 2;
    }));
    outsideWrite(QStringLiteral("Tasks.md"), QStringLiteral("- [ ] Nothing linked\n"));
    model->reload(true);
    // With no linked task left the block itself is hidden, not shown empty.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        idle();
        return !panel()->tasksBlock()->isVisibleTo(panel());
    }));
}

TEST_F(NoteDetails, TagsAreTrimmedKeptOnceAndSavedIntoTheFrontMatter)
{
    write(QStringLiteral("Ideas.md"), "---\nsource: web\n---\nBody");
    open(QStringLiteral("Ideas.md"));
    TagEditor *tags = panel()->tagEditor();
    enterTag(QStringLiteral("  #Work  "));
    EXPECT_EQ(tags->tags(), QStringList{QStringLiteral("Work")});
    EXPECT_EQ(tags->field()->text(), QString());
    // A tag already in the list adds nothing, but the field is emptied all the same.
    enterTag(QStringLiteral("Work"));
    EXPECT_EQ(tags->tags(), QStringList{QStringLiteral("Work")});
    EXPECT_EQ(tags->field()->text(), QString());
    enterTag(QStringLiteral("work"));
    enterTag(QStringLiteral("## "));
    // Commas part the entries, and quotes and brackets around them go, which gives a, b c and d.
    // Of the two entries before, "work" is kept beside "Work" because case counts, and "## " has
    // nothing left to add.
    enterTag(QStringLiteral("a, \"b c\",[d]"));
    EXPECT_EQ(tags->tags(), strings({"Work", "work", "a", "b c", "d"}));
    EXPECT_EQ(view->tags(), tags->tags());
    // Tags are written by the note's delayed save, so the file is compared after that delay. The
    // existing source line keeps its place and the tags follow it.
    pass(NoteEditorView::saveDelayMs);
    EXPECT_TRUE(holds(QStringLiteral("Ideas.md"), "---\nsource: web\ntags: [Work, work, a, b c, d]\n---\nBody"))
        << folder.read(QStringLiteral("Ideas.md")).toStdString();
    // Read back as written.
    closeView();
    open(QStringLiteral("Ideas.md"));
    // Read by a newly opened view, so the tags come from the file. "b c" is still one tag although
    // it was written without quotes.
    EXPECT_EQ(panel()->tagEditor()->tags(), strings({"Work", "work", "a", "b c", "d"}));

    // A chip's click removes its tag.
    QList<QWidget *> chips = panel()->tagEditor()->chips();
    ASSERT_EQ(chips.size(), 5);
    EXPECT_EQ(chips.at(1)->toolTip(), QStringLiteral("Remove tag"));
    // Index 1 is "work". "Work" has to stay, so the removal must not ignore case.
    QTest::mouseClick(chips.at(1), Qt::LeftButton);
    EXPECT_EQ(view->tags(), strings({"Work", "a", "b c", "d"}));
    EXPECT_FALSE(view->isSaved());
}

TEST(NoteDetailsTags, EntriesAddedToAList)
{
    const QStringList start{QStringLiteral("Work")};
    EXPECT_EQ(TagEditor::added(start, QStringLiteral("  #Work  ")), start);
    // Hashes are taken off at both ends, while the space inside stays.
    EXPECT_EQ(TagEditor::added(start, QStringLiteral("#deep work#")), strings({"Work", "deep work"}));
    EXPECT_EQ(TagEditor::added(start, QStringLiteral(" ## ")), start);
    // The parts are x, an empty one, x again and 'y'. The empty and the repeated part are dropped
    // and the quotes removed.
    EXPECT_EQ(TagEditor::added(start, QStringLiteral("x,,x, 'y' ")), strings({"Work", "x", "y"}));
    // Spaces around an entry are trimmed, but a tab is not: it stays part of the tag.
    EXPECT_EQ(TagEditor::added(start, QStringLiteral("\tTab")), strings({"Work", "\tTab"}));
}

TEST(NoteDetailsOutline, HeadingsAreLevelsTwoAndThreeAtTheLineStart)
{
    // "# Top" and "#### Deep" have the wrong level, " ## Spaced" does not begin its line and
    // "##Tight" lacks the space. The repeated "## One" is kept, so the result has an entry for
    // each occurrence.
    EXPECT_EQ(NoteDetailsPanel::headings(QStringLiteral("# Top\n## One\n#### Deep\n ## Spaced\n##Tight\n### Two\n## One")),
              strings({"## One", "### Two", "## One"}));
    EXPECT_TRUE(NoteDetailsPanel::headings(QStringLiteral("Body only")).isEmpty());
}

TEST_F(NoteDetails, TheOutlineNeedsTwoHeadingsAndJumpsToTheFirstOccurrence)
{
    write(QStringLiteral("Ideas.md"), "Intro\n## Goal\n#### Fine print\ntext\n");
    open(QStringLiteral("Ideas.md"));
    // "#### Fine print" does not count, which leaves one heading, and one is too few for an
    // outline.
    EXPECT_FALSE(panel()->outlineBlock()->isVisibleTo(panel()));
    // The text ends with a line break, so the typed lines begin at a line start and count as
    // headings. Two more make three, with "more" between them adding none.
    for (const QString &line : {QStringLiteral("### Steps"), QStringLiteral("more"), QStringLiteral("## Goal")}) {
        typeText(line);
        QTest::keyClick(view->editor(), Qt::Key_Return);
    }
    QListView *rows = panel()->outlineList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->model()->rowCount() == 3; }));
    EXPECT_TRUE(panel()->outlineBlock()->isVisibleTo(panel()));
    EXPECT_TRUE(rows->isVisibleTo(panel()));
    // The list is as tall as its three rows of 26 pixels, 78 in all, so no row is hidden behind
    // scrolling.
    EXPECT_EQ(rows->height(), 3 * 26);
    const auto row = [&](int at) { return rows->model()->index(at, 0); };
    // The row is read out without its hash marks; the level shows as an indent instead, 0 for
    // level two and 12 for level three.
    EXPECT_EQ(row(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Goal"));
    EXPECT_EQ(row(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Steps"));
    EXPECT_EQ(NoteDetailsPanel::headingIndent(QStringLiteral("### Steps")), 12);
    EXPECT_EQ(NoteDetailsPanel::headingIndent(QStringLiteral("## Goal")), 0);
    EXPECT_EQ(rows->visualRect(row(1)).height(), 26);

    // The second "## Goal" row jumps to the first one.
    const auto click = [&](int at) { QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(row(at)).center()); };
    click(2);
    // indexOf() finds the first occurrence. Its result can be compared with a cursor position
    // because a line break counts as one character in both.
    EXPECT_EQ(view->editor()->textCursor().position(), view->text().indexOf(QStringLiteral("## Goal")));
    EXPECT_FALSE(view->editor()->textCursor().hasSelection());
    EXPECT_TRUE(view->editor()->hasFocus());
    click(1);
    EXPECT_EQ(view->editor()->textCursor().position(), view->text().indexOf(QStringLiteral("### Steps")));
}

TEST_F(NoteDetails, LinkingNotesAreListedAndOpen)
{
    // Nothing links to Lonely and one note links to Ideas, so the same vault shows the block both
    // hidden and filled.
    write(QStringLiteral("Ideas.md"), "Body");
    write(QStringLiteral("Lonely.md"), "Body");
    write(QStringLiteral("Projects/Plan.md"), "# Plan\n\nSee [[Ideas]].");
    open(QStringLiteral("Lonely.md"));
    EXPECT_FALSE(panel()->linksBlock()->isVisibleTo(panel()));
    closeView();
    open(QStringLiteral("Ideas.md"));
    ASSERT_TRUE(panel()->linksBlock()->isVisibleTo(panel()));
    const QList<Button *> rows = shown<Button>(panel()->linksBlock(), QStringLiteral("linkingNote"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->accessibleName(), QStringLiteral("Plan"));
    QTest::mouseClick(rows.first(), Qt::LeftButton);
    // The row shows just "Plan", yet the click has to lead to the note's full path in its folder.
    EXPECT_EQ(model->route(), Route::noteWith(QStringLiteral("Projects/Plan.md")));
}

} // namespace
} // namespace zelk::test
