// The note editor screen over a real temporary vault, driven by keys and clicks: what a file
// opens as and the bytes a save leaves (compared with cmp), the autosave wait on a clock the test
// moves, outside writes made by the shell while the note is open, the conflict bar and its two
// ways out, leaving, renaming from the title (seen by git), the status row and a vanished note.
#include "NoteEditorFixture.h"

#include "design/Controls.h"
#include "model/AppModel.h"
#include "model/Route.h"
#include "support/Clock.h"
#include "views/editor/EditorController.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/RichEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QThreadPool>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace zelk::test {
namespace {

// Exercises the note editor from the outside: a test writes vault files, opens one, sends key
// presses or mouse clicks, then moves the manual clock with pass(), which polls the view and waits
// for its reads and writes to end. Notes have to be on disk before the first open(), because that
// call builds the model and scans the vault once. Outside writes go between an edit and the next
// pass(), so the poll meets them as it would in use. Results are read from the view, from the
// bytes through holds(), and from stamp() where the point is that no write took place.
struct OpenCase
{
    // Becomes the last part of the test's name through the lambda at the suite, so it must be
    // unique and hold just letters, digits or underscores.
    const char *name;
    const char *file;
    const char *title; // nullptr: the note's own title
    const char *text;
    // The typed keys go at the end of the chosen field, since both typing helpers move the caret
    // there first.
    bool inTitle;      // where the edit is typed
    const char *typed;
    const char *saved;
};

// NoteEditor already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class NoteEditorOpens : public NoteEditor, public ::testing::WithParamInterface<OpenCase>
{
};

// Opening may read a loosely written file, but it must not count as a change; the tidied form
// reaches the disk with the first real edit.
TEST_P(NoteEditorOpens, AsTitleAndTextAndSavesTheseBytes)
{
    const OpenCase &row = GetParam();
    write(QStringLiteral("Plan.md"), row.file);
    open(QStringLiteral("Plan.md"));
    // The model exists once open() has run, so the fallback title can't be looked up any earlier.
    const QString expectedTitle = row.title ? str(row.title) : model->note(QStringLiteral("Plan.md"))->title;
    EXPECT_EQ(view->title(), expectedTitle);
    EXPECT_EQ(view->text(), str(row.text));
    // Holds even where a save would lay the file out differently: "\n# Plan\nFirst line" has a
    // leading break and no blank line under its heading, yet the note counts as saved.
    EXPECT_TRUE(view->isSaved());
    if (row.inTitle)
        typeTitle(str(row.typed));
    else
        typeText(str(row.typed));
    // Without this check a row whose keys went nowhere could reach the byte comparison looking
    // like a failed save.
    EXPECT_FALSE(view->isSaved());
    pass(NoteEditorView::saveDelayMs);
    EXPECT_TRUE(view->isSaved());
    // On a mismatch the file's real content is printed, because cmp runs silently and gives just
    // its exit code.
    EXPECT_TRUE(holds(QStringLiteral("Plan.md"), row.saved)) << folder.read(QStringLiteral("Plan.md")).toStdString();
}

// A level one heading becomes the title and is written back as "# Plan", a blank line and the
// body, so "#  Plan  \n\n\nBody" plus "!" ends as "# Plan\n\nBody!". With no body the file is the
// heading and one line break. "## Plan" and "#Plan" stay in the text, and no blank line is added
// under them. Front matter is kept to the byte, double spaces included, and its title line doesn't
// win over the heading.
INSTANTIATE_TEST_SUITE_P(Cases, NoteEditorOpens, ::testing::Values(
    OpenCase{"LeadingBreaksBeforeTheHeading", "\n# Plan\nFirst line", "Plan", "First line", false, "!", "# Plan\n\nFirst line!"},
    OpenCase{"HeadingAlone", "# Plan", "Plan", "", true, "s", "# Plans\n"},
    OpenCase{"HeadingWithExtraSpaces", "#  Plan  \n\n\nBody", "Plan", "Body", false, "!", "# Plan\n\nBody!"},
    OpenCase{"LevelTwoIsNoHeading", "## Plan\nBody", nullptr, "## Plan\nBody", false, "!", "## Plan\nBody!"},
    OpenCase{"NoSpaceIsNoHeading", "#Plan\nBody", nullptr, "#Plan\nBody", false, "!", "#Plan\nBody!"},
    OpenCase{"OtherFrontMatterLinesStay", "---\ntitle:  Odd  \nzelk: {pinned: true}\ntags: [work]\n---\n# Plan\nBody",
             "Plan", "Body", false, "!", "---\ntitle:  Odd  \nzelk: {pinned: true}\ntags: [work]\n---\n# Plan\n\nBody!"}),
    [](const auto &info) { return std::string(info.param.name); });

// The edits fall at 0 and 400 ms. At 800 ms the last one is 400 ms old and nothing may be written;
// at 1000 ms it is 600 ms old and the save must have happened. A change to saveDelayMs has to stay
// within those bounds or the steps here must move with it.
TEST_F(NoteEditor, AutosaveWritesOnceAfterTheLastChange)
{
    write(QStringLiteral("Ideas.md"), "one");
    open(QStringLiteral("Ideas.md"));
    // Taken before the first key, as the reference for "the file was not touched". Comparing bytes
    // alone would miss a rewrite with the same content.
    const auto before = stamp(QStringLiteral("Ideas.md"));
    typeText(QStringLiteral(" t"));
    pass(400);
    typeText(QStringLiteral("wo"));
    pass(400);
    // Each change restarted the wait: nothing written yet.
    EXPECT_EQ(stamp(QStringLiteral("Ideas.md")), before);
    EXPECT_EQ(label(QStringLiteral("saveStatus")), QStringLiteral("Saving"));
    pass(200);
    EXPECT_TRUE(holds(QStringLiteral("Ideas.md"), "one two"));
    const auto written = stamp(QStringLiteral("Ideas.md"));
    EXPECT_NE(written, before);
    // A finished save must not leave another one due: five more seconds bring no second write.
    pass(5000);
    EXPECT_EQ(stamp(QStringLiteral("Ideas.md")), written);
}

// Whether the note is saved follows its content: "one" to "onex" and back to "one" counts as saved
// at once, before the clock has moved.
TEST_F(NoteEditor, TypingAndDeletingWritesNothing)
{
    write(QStringLiteral("Ideas.md"), "one");
    open(QStringLiteral("Ideas.md"));
    const auto before = stamp(QStringLiteral("Ideas.md"));
    typeText(QStringLiteral("x"));
    QTest::keyClick(view->editor(), Qt::Key_Backspace);
    EXPECT_TRUE(view->isSaved());
    // Well past the autosave wait, so a save still pending from the "x" would have run and changed
    // the stamp.
    pass(5000);
    EXPECT_EQ(stamp(QStringLiteral("Ideas.md")), before);
}

// With no edits to lose, the disk text simply replaces the editor's. The new file brings a
// heading, so it is split again: "Ideas" goes to the title and the rest to the text.
TEST_F(NoteEditor, ACleanEditorTakesAnOutsideWriteWithoutABar)
{
    write(QStringLiteral("Ideas.md"), "one");
    open(QStringLiteral("Ideas.md"));
    outsideWrite(QStringLiteral("Ideas.md"), QStringLiteral("# Ideas\nfrom outside"));
    // One check interval is enough for the poll to look at the file again.
    pass(NoteEditorView::checkEveryMs);
    EXPECT_EQ(view->text(), QStringLiteral("from outside"));
    EXPECT_EQ(view->title(), QStringLiteral("Ideas"));
    EXPECT_FALSE(view->conflictBar()->isVisibleTo(view));
    EXPECT_TRUE(view->isSaved());
}

// The save that comes due finds the file changed since it was read, and must stop there instead of
// writing over "theirs".
TEST_F(NoteEditor, ADirtyEditorShowsTheBarAndWritesNothing)
{
    write(QStringLiteral("Ideas.md"), "one");
    open(QStringLiteral("Ideas.md"));
    typeText(QStringLiteral(" mine"));
    outsideWrite(QStringLiteral("Ideas.md"), QStringLiteral("theirs"));
    pass(NoteEditorView::saveDelayMs);
    ASSERT_TRUE(view->conflictBar()->isVisibleTo(view));
    EXPECT_EQ(label(QStringLiteral("conflictText")), QStringLiteral("This note changed outside Zelk"));
    // An open conflict also holds back later autosaves: after ten more seconds both sides are
    // still as they were.
    pass(10000);
    EXPECT_TRUE(holds(QStringLiteral("Ideas.md"), "theirs"));
    EXPECT_EQ(view->text(), QStringLiteral("one mine"));
}

// Here the poll has to notice the conflict, not the save. When the check comes due the edit is 100
// ms old, far short of the autosave wait, so no save has looked at the file yet.
TEST_F(NoteEditor, ThePollFindsAChangeUnderUnsavedWork)
{
    write(QStringLiteral("Ideas.md"), "one");
    open(QStringLiteral("Ideas.md"));
    outsideWrite(QStringLiteral("Ideas.md"), QStringLiteral("theirs"));
    // The edit comes after the poll's wait began but before its check.
    clock.advance(NoteEditorView::checkEveryMs - 100);
    typeText(QStringLiteral(" mine"));
    pass(100);
    ASSERT_TRUE(view->conflict().has_value());
    // The conflict carries the text found on disk, while the editor keeps its own.
    EXPECT_EQ(*view->conflict(), QStringLiteral("theirs"));
    pass(10000);
    EXPECT_TRUE(holds(QStringLiteral("Ideas.md"), "theirs"));
}

// The disk text goes to a new note beside the original, in the same folder, with its final line
// break kept. The editor's text takes the original path in the usual saved layout, with a blank
// line under the heading.
TEST_F(NoteEditor, KeepBothCopiesTheDiskTextAndSavesTheEditors)
{
    write(QStringLiteral("Projects/Ideas.md"), "# Ideas\nfirst");
    open(QStringLiteral("Projects/Ideas.md"));
    typeText(QStringLiteral(" mine"));
    outsideWrite(QStringLiteral("Projects/Ideas.md"), QStringLiteral("theirs\n"));
    pass(NoteEditorView::saveDelayMs);
    ASSERT_TRUE(view->conflictBar()->isVisibleTo(view));
    QTest::mouseClick(view->keepBothButton(), Qt::LeftButton);
    // The click sets off file work whose answers come back later, so the files can't be compared
    // before this.
    idle();
    EXPECT_TRUE(holds(QStringLiteral("Projects/Ideas (other version).md"), "theirs\n"));
    EXPECT_TRUE(holds(QStringLiteral("Projects/Ideas.md"), "# Ideas\n\nfirst mine"));
    EXPECT_FALSE(view->conflictBar()->isVisibleTo(view));
    EXPECT_TRUE(view->isSaved());
}

// The opposite way out: the editor takes the disk text and counts as saved, and no copy is asked
// for.
TEST_F(NoteEditor, UseTheOtherVersionDropsTheEdits)
{
    write(QStringLiteral("Ideas.md"), "one");
    open(QStringLiteral("Ideas.md"));
    typeText(QStringLiteral(" mine"));
    outsideWrite(QStringLiteral("Ideas.md"), QStringLiteral("theirs"));
    pass(NoteEditorView::saveDelayMs);
    QTest::mouseClick(view->useOtherButton(), Qt::LeftButton);
    idle();
    EXPECT_EQ(view->text(), QStringLiteral("theirs"));
    EXPECT_TRUE(view->isSaved());
    // Gives a save left over from the dropped " mine" the time to run, which would overwrite
    // "theirs".
    pass(10000);
    EXPECT_TRUE(holds(QStringLiteral("Ideas.md"), "theirs"));
}

// The clock is not moved after typing, so the autosave is not due; the write has to come from the
// view being destroyed along with its window.
TEST_F(NoteEditor, LeavingDirtySaves)
{
    write(QStringLiteral("Ideas.md"), "one");
    open(QStringLiteral("Ideas.md"));
    typeText(QStringLiteral(" two"));
    closeView();
    EXPECT_TRUE(QTest::qWaitFor([this] { return holds(QStringLiteral("Ideas.md"), "one two"); }));
}

// Leaving can't ask which side to keep, so it ends as Keep both does: the edits in the original
// file, the disk text in the copy.
TEST_F(NoteEditor, LeavingWithAConflictKeepsBoth)
{
    write(QStringLiteral("Projects/Ideas.md"), "one");
    open(QStringLiteral("Projects/Ideas.md"));
    typeText(QStringLiteral(" mine"));
    outsideWrite(QStringLiteral("Projects/Ideas.md"), QStringLiteral("theirs"));
    pass(NoteEditorView::saveDelayMs);
    ASSERT_TRUE(view->conflict().has_value());
    closeView();
    EXPECT_TRUE(QTest::qWaitFor([this] { return holds(QStringLiteral("Projects/Ideas.md"), "one mine"); }));
    // Checked without a wait of its own, so the copy must be in place by the time the original
    // holds the edits.
    EXPECT_TRUE(holds(QStringLiteral("Projects/Ideas (other version).md"), "theirs"));
}

// The last resort when leaving: the view is going away and its own file can't be used, so the text
// goes to a new note in the same folder under the next free name, here "Ideas 2.md".
TEST_F(NoteEditor, ALeavingSaveThatCannotWriteKeepsTheTextAsANote)
{
    write(QStringLiteral("Projects/Ideas.md"), "one");
    open(QStringLiteral("Projects/Ideas.md"));
    typeText(QStringLiteral(" mine"));
    // Another program leaves bytes that are no UTF-8: the file can't be read, so it isn't written.
    write(QStringLiteral("Projects/Ideas.md"), "caf\xe9");
    closeView();
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(folder.file(QStringLiteral("Projects/Ideas 2.md"))); }));
    EXPECT_TRUE(holds(QStringLiteral("Projects/Ideas 2.md"), "one mine"));
    // The unreadable file must keep its bytes. In UTF-8, 0xE9 opens a sequence of three bytes, and
    // here nothing follows it.
    EXPECT_TRUE(holds(QStringLiteral("Projects/Ideas.md"), "caf\xe9"));
    // With the screen closed, the toast on the model is what tells the user where the text went,
    // so it must name the new path.
    EXPECT_TRUE(QTest::qWaitFor([this] { return model->toast().has_value(); }));
    EXPECT_TRUE(model->toast()->message.contains(QStringLiteral("Projects/Ideas 2.md")));
}

// Without a heading the title stands for the file name, so Return moves the file, the route
// follows it, and links in other notes are pointed at the new name.
TEST_F(NoteEditor, ReturnInTheTitleRenamesTheFileAndRelinksTasks)
{
    write(QStringLiteral("Projects/Old.md"), "Nothing to see");
    write(QStringLiteral("Tasks.md"), "- [ ] [[Old|first version]]\n");
    // The identity is passed with -c so that the commit works on a machine without git settings.
    // The checks inside are EXPECT, because ASSERT needs a function that returns nothing and this
    // one returns the output.
    const auto git = [this](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(QStringLiteral("git"), QStringList{QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                                                         QStringLiteral("user.email=t@t")} + arguments);
        EXPECT_TRUE(process.waitForFinished());
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    git({QStringLiteral("init"), QStringLiteral("-q")});
    git({QStringLiteral("add"), QStringLiteral("-A")});
    // The commit is the state that the later status is compared with, so it has to come before the
    // rename.
    git({QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("start")});
    open(QStringLiteral("Projects/Old.md"));
    // A heading would turn the same keys into an edit of the note's text, with no rename at all.
    ASSERT_FALSE(view->hasHeading());
    view->titleField()->selectAll();
    view->titleField()->setFocus();
    QTest::keyClicks(view->titleField(), QStringLiteral("New"));
    QTest::keyClick(view->titleField(), Qt::Key_Return);
    idle();
    EXPECT_TRUE(QTest::qWaitFor([this] { return model->route() == Route::noteWith(QStringLiteral("Projects/New.md")); }));
    // The link's target changes and its shown text stays: [[Old|first version]] becomes
    // [[New|first version]].
    EXPECT_TRUE(QTest::qWaitFor([this] { return holds(QStringLiteral("Tasks.md"), "- [ ] [[New|first version]]\n"); }));
    // Staged first, so that git pairs the removed and the added file as one rename. Unstaged, they
    // would be listed as a deletion and an untracked file.
    git({QStringLiteral("add"), QStringLiteral("-A")});
    EXPECT_EQ(git({QStringLiteral("status"), QStringLiteral("--porcelain")}),
              QStringLiteral("R  Projects/Old.md -> Projects/New.md\nM  Tasks.md\n"));
    // The rename adds no heading and leaves the content as it was.
    EXPECT_TRUE(holds(QStringLiteral("Projects/New.md"), "Nothing to see"));
}

// A rename with unsaved text saves first. If that save fails, the file stays where it is under its
// old name and the edits stay in the editor, still marked unsaved.
TEST_F(NoteEditor, ARenameWaitsForACleanSave)
{
    write(QStringLiteral("Old.md"), "Body");
    open(QStringLiteral("Old.md"));
    typeText(QStringLiteral(" more"));
    // The save before the rename fails: the file no longer reads as UTF-8.
    write(QStringLiteral("Old.md"), "caf\xe9");
    view->titleField()->selectAll();
    view->titleField()->setFocus();
    QTest::keyClicks(view->titleField(), QStringLiteral("New"));
    QTest::keyClick(view->titleField(), Qt::Key_Return);
    idle();
    // The failure is reported through the model, so the user learns why Return did nothing.
    EXPECT_TRUE(model->errorMessage().has_value());
    EXPECT_TRUE(holds(QStringLiteral("Old.md"), "caf\xe9"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("New.md"))));
    EXPECT_FALSE(view->isSaved());
    EXPECT_EQ(view->text(), QStringLiteral("Body more"));
}

// A Return that arrives while the view is busy must be remembered and carried out once the running
// work has answered.
TEST_F(NoteEditor, ReturnWhileTheFileIsBusyStillRenames)
{
    write(QStringLiteral("Old.md"), "Body");
    open(QStringLiteral("Old.md"));
    typeText(QStringLiteral(" more"));
    // The autosave starts; its answer has not come back when Return is pressed.
    clock.advance(NoteEditorView::checkEveryMs);
    // Called directly, because pass() would wait for the save to end and the busy moment would be
    // over.
    view->poll();
    // Guards the setup: if the view were idle here, the test would go on to pass without covering
    // the case.
    ASSERT_TRUE(view->isBusy());
    view->titleField()->selectAll();
    view->titleField()->setFocus();
    QTest::keyClicks(view->titleField(), QStringLiteral("New"));
    QTest::keyClick(view->titleField(), Qt::Key_Return);
    // The wait runs the event loop, which lets the save's answer in and then the rename.
    EXPECT_TRUE(QTest::qWaitFor([this] { return model->route() == Route::noteWith(QStringLiteral("New.md")); }));
    // The text typed before the rename has to arrive under the new name, with nothing left behind
    // at the old one.
    EXPECT_TRUE(holds(QStringLiteral("New.md"), "Body more"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Old.md"))));
}

// Two cases in which Return must leave the file name alone: a title with nothing in it, and a
// title that is the note's own heading.
TEST_F(NoteEditor, AnEmptyTitleOrAHeadingRenamesNothing)
{
    write(QStringLiteral("Old.md"), "Body");
    write(QStringLiteral("Headed.md"), "# Headed\nBody");
    open(QStringLiteral("Old.md"));
    view->titleField()->selectAll();
    view->titleField()->setFocus();
    QTest::keyClick(view->titleField(), Qt::Key_Backspace);
    QTest::keyClick(view->titleField(), Qt::Key_Return);
    idle();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Old.md"))));
    closeView();
    // The model lives on after closeView(), so this open() scans nothing; that is why both notes
    // are written at the top.
    open(QStringLiteral("Headed.md"));
    typeTitle(QStringLiteral(" Two"));
    QTest::keyClick(view->titleField(), Qt::Key_Return);
    idle();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Headed.md"))));
    pass(NoteEditorView::saveDelayMs);
    // The title edit still counts as a change to the text, and the ordinary autosave writes it
    // into the heading.
    EXPECT_TRUE(holds(QStringLiteral("Headed.md"), "# Headed Two\n\nBody"));
}

// What a title takes from the clipboard: each line break, a CR LF pair as one, becomes a space.
const char16_t *const pastedTitles[] = {u"Plan\nDraft", u"Plan\r\nDraft", u"Plan\rDraft", u"Plan\u2028Draft", u"Plan\u2029Draft"};

// A break that got through would split the heading on the next read: "# Plan\nDraft" would give
// the title "Plan" and push "Draft" into the body.
TEST_F(NoteEditor, APastedTitleIsOneLine)
{
    write(QStringLiteral("Headed.md"), "# Old\n\nBody");
    open(QStringLiteral("Headed.md"));
    for (const char16_t *pasted : pastedTitles) {
        QApplication::clipboard()->setText(QString::fromUtf16(pasted));
        view->titleField()->setFocus();
        // The selection lets each paste replace the one before, so each round must end on the same
        // ten characters.
        view->titleField()->selectAll();
        QTest::keyClick(view->titleField(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(view->title(), QStringLiteral("Plan Draft")) << QString::fromUtf16(pasted).toStdString();
        pass(NoteEditorView::saveDelayMs);
        // Checked in each round because the saved bytes could hold a separator that the title
        // field shows as a space.
        EXPECT_TRUE(holds(QStringLiteral("Headed.md"), "# Plan Draft\n\nBody")) << folder.read(QStringLiteral("Headed.md")).toStdString();
    }
    // Opened again, the title is all of it and the body has not grown.
    closeView();
    open(QStringLiteral("Headed.md"));
    EXPECT_EQ(view->title(), QStringLiteral("Plan Draft"));
    EXPECT_EQ(view->text(), QStringLiteral("Body"));
}

// The row shows the file name without its folder, and a line break parts words just as a space
// does.
TEST_F(NoteEditor, TheStatusRowNamesTheFileAndCountsWords)
{
    write(QStringLiteral("Projects/Ideas.md"), "one two\nthree");
    open(QStringLiteral("Projects/Ideas.md"));
    EXPECT_EQ(label(QStringLiteral("saveStatus")), QStringLiteral("Saved to Ideas.md"));
    EXPECT_EQ(label(QStringLiteral("wordCount")), QStringLiteral("3 words"));
}

// A long note is read, styled and counted away from the main thread or in slices: until it is
// shown the screen says it is opening, never an empty note, and takes no typing that could be lost.
TEST_F(NoteEditor, ALongNoteSaysItIsOpeningUntilItIsShown)
{
    QByteArray bytes = "# Big\n\n";
    // Each of the 40000 lines has four words, which makes 160000. Every hundredth line carries
    // bold and link marks, so there is styling to do; the marks touch their words and add none to
    // the count.
    for (int line = 0; line < 40000; ++line)
        bytes += line % 100 ? "alpha beta gamma delta\n" : "**alpha** beta [[gamma]] delta\n";
    write(QStringLiteral("Big.md"), bytes);
    openVault();
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    // Built by hand because open() returns after loading has ended, and this test looks at the
    // time before that.
    view = new NoteEditorView(model.get(), QStringLiteral("Big.md"), window.get());
    view->setGeometry(0, 0, 1280, 800);
    window->show();
    QApplication::setActiveWindow(window.get());
    view->editor()->setFocus();
    int rounds = 0;
    QElapsedTimer waited;
    // Real time, not the test's clock: loading runs on threads and the event loop, and the limit
    // keeps a stuck load from hanging the run.
    waited.start();
    while (!view->isLoaded() && waited.elapsed() < 60000) {
        ++rounds;
        ASSERT_EQ(label(QStringLiteral("saveStatus")), QStringLiteral("Opening…"));
        ASSERT_EQ(label(QStringLiteral("wordCount")), QString());
        // The file's name stands in as the placeholder while the real title is not known yet.
        ASSERT_EQ(view->titleField()->placeholderText(), QStringLiteral("Big"));
        ASSERT_TRUE(view->editor()->isReadOnly());
        // These keys must have no effect. One that got in would show up in the text comparison
        // further down.
        QTest::keyClick(view->editor(), Qt::Key_X);
        // Runs the event loop, without which the load could not deliver its results.
        QTest::qWait(5);
    }
    ASSERT_TRUE(view->isLoaded());
    // At least one pass through the loop, or the checks on the opening state were not made.
    EXPECT_GT(rounds, 0);
    idle();
    EXPECT_EQ(label(QStringLiteral("saveStatus")), QStringLiteral("Saved to Big.md"));
    EXPECT_EQ(label(QStringLiteral("wordCount")), QStringLiteral("160000 words"));
    EXPECT_EQ(view->title(), QStringLiteral("Big"));
    // The first seven bytes are "# Big\n\n", the heading and its blank line, which belong to the
    // title.
    EXPECT_EQ(view->text(), QString::fromUtf8(bytes.mid(7)));
    EXPECT_FALSE(view->editor()->isReadOnly());
    pass(NoteEditorView::saveDelayMs);
    // Loading in pieces must not count as an edit, so the file is still the one written above.
    EXPECT_TRUE(holds(QStringLiteral("Big.md"), bytes));

    // Typing once it is shown counts on and saves.
    typeText(QStringLiteral("omega"));
    idle();
    EXPECT_EQ(label(QStringLiteral("wordCount")), QStringLiteral("160001 words"));
    pass(NoteEditorView::saveDelayMs);
    EXPECT_TRUE(holds(QStringLiteral("Big.md"), bytes + "omega"));
}

// Two ways lead to the same list: typing "![[" directly, or picking the command found by
// "/canvas". The names offered carry neither folder nor extension.
TEST_F(NoteEditor, AnEmbedAndTheDiagramCommandOfferTheVaultsDiagrams)
{
    write(QStringLiteral("Plan.md"), "# Plan\n\nIntro");
    write(QStringLiteral("Maps/Site map.canvas"), R"({"nodes":[],"edges":[]})");
    write(QStringLiteral("Flow.canvas"), R"({"nodes":[],"edges":[]})");
    open(QStringLiteral("Plan.md"));
    // With no keys to send, this just focuses the editor and puts the caret at the end.
    typeText(QString());
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("![["));
    ASSERT_TRUE(view->controller()->completion());
    EXPECT_EQ(view->controller()->completion()->kind, EditorController::Kind::diagram);
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("Flow"), QStringLiteral("Site map")}));

    // Closes the list, so that the next Return starts a new line instead of accepting an entry.
    QTest::keyClick(view->editor(), Qt::Key_Escape);
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("/canvas"));
    ASSERT_TRUE(view->controller()->completion());
    EXPECT_EQ(view->controller()->completion()->kind, EditorController::Kind::command);
    // This Return accepts the command, which must open the diagram list in its place.
    QTest::keyClick(view->editor(), Qt::Key_Return);
    ASSERT_TRUE(view->controller()->completion());
    EXPECT_EQ(view->controller()->completion()->kind, EditorController::Kind::diagram);
    EXPECT_EQ(offered(), (QStringList{QStringLiteral("Flow"), QStringLiteral("Site map")}));
}

// A note opened from elsewhere (the tree, Recent: a field outside the screen held the keys)
// takes the typing into its text, at the caret.
TEST_F(NoteEditor, AnOpenedNoteTypesIntoItsText)
{
    write(QStringLiteral("Plan.md"), "# Plan\n\nFirst line\n");
    openVault();
    window = std::make_unique<QWidget>();
    window->resize(1280, 800);
    auto *outside = new QLineEdit(window.get());
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    outside->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), outside);
    view = new NoteEditorView(model.get(), QStringLiteral("Plan.md"), window.get());
    view->setGeometry(0, 0, 1280, 800);
    // A child added to a window that is already shown stays hidden until it is shown itself.
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->isLoaded(); }));
    idle();
    EXPECT_EQ(QApplication::focusWidget(), view->editor());
    // Sent to whatever holds the focus, as real typing would be. The caret starts at the beginning
    // of the text, so "Now " lands before "First line".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Now "));
    EXPECT_EQ(view->text(), QStringLiteral("Now First line\n"));
    EXPECT_EQ(outside->text(), QString());
}

// A diagram made while the note is open (no note more or less in the vault) is offered by
// the next embed.
TEST_F(NoteEditor, ADiagramMadeMeanwhileIsOffered)
{
    write(QStringLiteral("Plan.md"), "# Plan\n\nIntro");
    write(QStringLiteral("Flow.canvas"), R"({"nodes":[],"edges":[]})");
    open(QStringLiteral("Plan.md"));
    typeText(QString());
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("![["));
    ASSERT_TRUE(view->controller()->completion());
    // The list may fill in after the completion has opened, so it is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered() == QStringList{QStringLiteral("Flow")}; })) << offered().join(u',').toStdString();
    QTest::keyClick(view->editor(), Qt::Key_Escape);

    write(QStringLiteral("Trip route.canvas"), R"({"nodes":[],"edges":[]})");
    model->reload(true);
    idle();
    // Confirms the premise: the reload brought in no further note.
    ASSERT_EQ(model->snapshot().notes.size(), 1);
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QTest::keyClicks(view->editor(), QStringLiteral("![["));
    ASSERT_TRUE(view->controller()->completion());
    EXPECT_EQ(view->controller()->completion()->kind, EditorController::Kind::diagram);
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered() == QStringList({QStringLiteral("Flow"), QStringLiteral("Trip route")}); }))
        << offered().join(u',').toStdString();
}

// Counts read right in each language: one word, then two, as the note is typed.
struct WordsCase
{
    const char *name;
    const char *catalog;
    const char *one;
    const char *two;
};

// GoogleTest finds this by argument lookup. Without it a failing row would be printed as raw
// bytes.
void PrintTo(const WordsCase &row, std::ostream *out) { *out << row.name; }

class NoteEditorPlural : public NoteEditor, public ::testing::WithParamInterface<WordsCase>
{
};

// The same open view has to switch from singular to plural as a word is typed, not just show the
// right form on opening.
TEST_P(NoteEditorPlural, TheWordCountIsSingularForOneWord)
{
    QTranslator catalog;
    if (*GetParam().catalog) {
        ASSERT_TRUE(catalog.load(QString::fromLatin1(GetParam().catalog)));
        // Installed before open(), so that the view's first labels are already looked up in the
        // catalog.
        QCoreApplication::installTranslator(&catalog);
    }
    write(QStringLiteral("Ideas.md"), "one");
    open(QStringLiteral("Ideas.md"));
    EXPECT_EQ(label(QStringLiteral("wordCount")), QString::fromUtf8(GetParam().one));
    typeText(QStringLiteral(" two"));
    EXPECT_EQ(label(QStringLiteral("wordCount")), QString::fromUtf8(GetParam().two));
    // Takes the local catalog out of the application before later tests run. For English none was
    // installed, and the call has no effect.
    QCoreApplication::removeTranslator(&catalog);
}

INSTANTIATE_TEST_SUITE_P(Languages, NoteEditorPlural,
                         ::testing::Values(WordsCase{"english", "", "1 word", "2 words"},
                                           WordsCase{"portuguese", ":/i18n/zelk_pt_BR", "1 palavra", "2 palavras"},
                                           WordsCase{"spanish", ":/i18n/zelk_es", "1 palabra", "2 palabras"}),
                         [](const auto &info) { return std::string(info.param.name); });

// open() also accepts a note reported as gone, so it returns here without waiting for a load that
// can't come.
TEST_F(NoteEditor, AMissingNoteShowsOnlyTheGoneMessage)
{
    openVault();
    open(QStringLiteral("Nowhere.md"));
    EXPECT_TRUE(view->isGone());
    EXPECT_EQ(label(QStringLiteral("noteGone")), QStringLiteral("This note is gone. It may have been moved or deleted outside Zelk."));
    EXPECT_FALSE(view->editor()->isVisibleTo(view));
}

TEST(NoteEditorWords, CountRunsOfNonSpace)
{
    EXPECT_EQ(NoteEditorView::wordCount(u"one two\nthree"), 3);
    EXPECT_EQ(NoteEditorView::wordCount(u"  \n\t "), 0);
    EXPECT_EQ(NoteEditorView::wordCount(u" a\u00A0b "), 2);
}

} // namespace
} // namespace zelk::test
