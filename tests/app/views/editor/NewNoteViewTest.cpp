// The new-note screen over a real temporary vault, driven by keys and clicks: the folder and the
// button's words, the built-in and the installed templates, the word count, and what a save
// leaves on disk (compared by cmp), by the button and by Ctrl+S, and when it cannot write; what
// was typed and left unsaved, kept in the user settings and opened again.
#include "MenuActions.h"
#include "TestSupport.h"
#include "app/InLanguage.h"

#include "design/Catalog.h"
#include "design/Controls.h"
#include "design/PointerButton.h"
#include "model/AppModel.h"
#include "model/Route.h"
#include "views/editor/NewNoteView.h"
#include "views/editor/RichEditor.h"
#include "views/editor/TagEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QThreadPool>
#include <QTranslator>
#include <gtest/gtest.h>
#include <memory>

namespace zelk::test {
namespace {

// Drives the new-note screen with key and mouse events, then checks what the view reports, where
// the model's route goes and which bytes lie in a temporary vault. open() builds a model over that
// vault, shows a NewNoteView in a window and waits for its templates; a visit then ends through
// saved() or leave(). Unsaved text passes from one visit to the next through the user settings, so
// a test can leave, open again and compare with expectDraft() or expectEmpty(). The view points at
// the model, so the window that owns it has to go before the model is replaced or destroyed.
class NewNote : public ::testing::Test
{
protected:
    // The tests share the program's settings: each starts with no unsaved note.
    void SetUp() override { QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).remove(NewNoteView::draftKey); }
    // The window goes first because its view holds a raw pointer to the model. settle() in between
    // lets pool jobs and posted events finish while the model still exists.
    void TearDown() override
    {
        window.reset();
        settle();
        model.reset();
    }
    // Files a test needs, templates included, must be in the vault before this call, since the
    // scan happens here. On a second call the earlier window must already be gone, because the
    // first statement replaces the model its view points at.
    NewNoteView *open(const QString &place = QStringLiteral("Inbox"))
    {
        model = std::make_unique<AppModel>();
        model->setVault(Vault(folder.path()));
        model->rescan();
        // The view gets no folder of its own, just the model and a parent, so the starting place
        // has to be in the model before the view is built.
        model->setNewNoteFolder(place);
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        view = new NewNoteView(model.get(), window.get());
        // No layout sizes the view inside the window, so it is given the window's 1280 by 800 by
        // hand. The tests that measure widths, wrapping and positions depend on this size.
        view->setGeometry(0, 0, 1280, 800);
        window->show();
        // QApplication::focusWidget() gives null while none of the program's windows is active,
        // and several tests compare against it.
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The templates may arrive after the constructor has returned. Without this wait a test
        // could look for a chip that is not there yet.
        EXPECT_TRUE(QTest::qWaitFor([this] { return view->hasTemplates(); }));
        settle();
        return view;
    }
    // A pool job can post a result whose handler starts another job, so one pass may not be
    // enough. Three rounds follow a chain of three such steps. A timer still running is not waited
    // for; those cases need qWaitFor.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
    }
    // Saves and waits for the route to the new note.
    void saved()
    {
        // A route to some note is enough to end the wait, so callers compare the exact route
        // afterwards.
        EXPECT_TRUE(QTest::qWaitFor([this] { return model->route().kind == Route::note; }));
        settle();
    }
    // Compares the whole text and takes the first match. The recorded failure names the missing
    // chip, which the null returned with it could not.
    QAbstractButton *chip(const QString &text)
    {
        for (QAbstractButton *each : view->templateChips())
            if (each->text() == text)
                return each;
        ADD_FAILURE() << "no chip " << text.toStdString();
        return nullptr;
    }
    // Taking the focus leaves the text cursor where it was, so repeated calls go on from the last
    // typed character, as with "one", Return, "two" in the Ctrl+S test.
    void typeBody(const QString &keys)
    {
        view->editor()->setFocus();
        QTest::keyClicks(view->editor(), keys);
    }
    // The expected bytes go into the scratch folder, so the check adds nothing to the vault. With
    // -s, cmp prints nothing and exits with 0 for equal files, 1 for a difference and more on
    // trouble, so a missing note gives false.
    bool holds(const QString &id, const QByteArray &bytes)
    {
        const QString expected = scratch.write(QStringLiteral("expected"), bytes);
        return QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), expected, folder.file(id)}) == 0;
    }
    // Takes the widget's object name, not its words; the view must have a label of that name.
    QString label(const QString &name) { return view->findChild<QLabel *>(name)->text(); }
    // Leaves the screen, as a route elsewhere does.
    void leave()
    {
        // Destroying the window destroys the view, and tests expect the draft in the settings file
        // right after that. The model stays alive until the next open() or TearDown().
        window.reset();
        view = nullptr;
        settle();
    }
    QStringList notesOnDisk()
    {
        QStringList found;
        QDirIterator it(folder.path(), {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder.path()).relativeFilePath(it.next());
        // The order in which a directory is walked depends on the file system; sorting makes the
        // list comparable to a fixed one.
        found.sort();
        return found;
    }
    // The settings file as it is on disk, where a later start reads it.
    QByteArray settingsFile()
    {
        // QSettings is asked just for the path. Reading the raw bytes shows what reached the disk,
        // where a value asked from QSettings could come from memory. A file that cannot be opened
        // gives empty bytes, in which no draft text is found.
        QFile file(QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Needs a freshly opened view and a Projects folder, which the tests create by writing
    // Projects/Plan.md. The values entered here are the ones expectDraft() compares, so the two
    // change together.
    void typeDraft()
    {
        EXPECT_EQ(QApplication::focusWidget(), view->titleField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Trip"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // A failed ASSERT returns from this helper, not from the test that called it; the test
        // goes on.
        ASSERT_EQ(QApplication::focusWidget(), view->editor());
        QTest::keyClicks(view->editor(), QStringLiteral("Day one"));
        QTest::keyClick(view->editor(), Qt::Key_Return);
        QTest::keyClicks(view->editor(), QStringLiteral("Day two"));
        QLineEdit *tag = view->tagEditor()->field()->lineEdit();
        tag->setFocus();
        QTest::keyClicks(tag, QStringLiteral("travel"));
        // Return turns the typed word into a tag.
        QTest::keyClick(tag, Qt::Key_Return);
        trigger(*view->folderMenu()->entries(), QStringLiteral("Projects"));
    }
    void expectDraft()
    {
        EXPECT_EQ(view->title(), QStringLiteral("Trip"));
        EXPECT_EQ(view->text(), QStringLiteral("Day one\nDay two"));
        EXPECT_EQ(view->tags(), strings({"travel"}));
        // The folder belongs to the draft: it is Projects even when open() was called with its
        // default, Inbox.
        EXPECT_EQ(view->folder(), QStringLiteral("Projects"));
        EXPECT_EQ(view->saveButton()->text(), QStringLiteral("Save note"));
        // isVisibleTo(view) asks about the widgets between the starter and the view, so the answer
        // does not depend on the window being shown. The starter is hidden because the body has
        // text.
        EXPECT_FALSE(view->starter()->isVisibleTo(view));
    }
    void expectEmpty()
    {
        EXPECT_EQ(view->title(), QString());
        EXPECT_EQ(view->text(), QString());
        EXPECT_EQ(view->tags(), QStringList());
        // Expects open() to have been called with its default place. Projects here would mean that
        // the ended draft still decides the folder.
        EXPECT_EQ(view->folder(), QStringLiteral("Inbox"));
        EXPECT_TRUE(view->starter()->isVisibleTo(view));
    }

    // The vault and the comparison files lie in separate folders. Members are destroyed in reverse
    // order, so both folders outlast the model and the window.
    TempFolder folder;
    TempFolder scratch;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<QWidget> window;
    // Owned by the window through Qt's parent link, not by the fixture. Null before the first
    // open() and after leave().
    NewNoteView *view = nullptr;
};

// A folder named "R&D" shows as R&D in the "Save to" menu, not as RD with D a shortcut.
class NewNoteInLanguage : public InLanguage<NewNote>
{
};

// "Save to Inbox" keeps its whole label in every language: the side column widens for it.
TEST_P(NewNoteInLanguage, TheSaveButtonShowsItsWholeLabel)
{
    open();
    auto *save = view->findChild<PrimaryButton *>(QStringLiteral("saveNewNote"));
    ASSERT_NE(save, nullptr);
    // The words are checked before the width: a short untranslated text could fit and prove
    // nothing about the language under test.
    EXPECT_EQ(save->text(), Catalog::tr("Save to Inbox"));
    // sizeHint() is the width the button asks for with its present text; with less than that the
    // label could be cut.
    EXPECT_GE(save->width(), save->sizeHint().width()) << save->text().toStdString();
}

// Makes one run for each entry in languages, so a language added there is tested without a change
// here.
INSTANTIATE_TEST_SUITE_P(Languages, NewNoteInLanguage, ::testing::ValuesIn(languages), languageName);

TEST_F(NewNote, TheSaveToMenuShowsAFolderNamedWithAnAmpersand)
{
    folder.write(QStringLiteral("Projects/R&D/Plan.md"), "x");
    open();
    EXPECT_EQ(shownEntries(*view->folderMenu()->entries()), strings({"Inbox", "Projects", "Projects / R&D"}));
    triggerShown(*view->folderMenu()->entries(), QStringLiteral("Projects / R&D"));
    // The menu puts " / " between levels for reading, while folder() keeps the vault path with a
    // bare slash, the form found in note ids such as Projects/Web/Plan.md.
    EXPECT_EQ(view->folder(), QStringLiteral("Projects/R&D"));
    EXPECT_EQ(view->folderMenu()->title(), QStringLiteral("Projects / R&D"));
}

TEST_F(NewNote, TheButtonNamesTheInboxOrSaysSaveNote)
{
    folder.write(QStringLiteral("Projects/Web/Plan.md"), "x");
    open();
    EXPECT_EQ(view->saveButton()->text(), QStringLiteral("Save to Inbox"));
    EXPECT_EQ(label(QStringLiteral("newNotePlace")), QStringLiteral("New note in Inbox"));
    // The vault holds no note in Inbox, yet Inbox leads the menu. The one note two levels down
    // gives two entries, its folder and the parent.
    EXPECT_EQ(entries(*view->folderMenu()->entries()), strings({"Inbox", "Projects", "Projects / Web"}));
    trigger(*view->folderMenu()->entries(), QStringLiteral("Projects / Web"));
    EXPECT_EQ(view->saveButton()->text(), QStringLiteral("Save note"));
    EXPECT_EQ(view->folderMenu()->title(), QStringLiteral("Projects / Web"));
    EXPECT_EQ(label(QStringLiteral("newNotePlace")), QStringLiteral("New note in Projects / Web"));
    trigger(*view->folderMenu()->entries(), QStringLiteral("Inbox"));
    EXPECT_EQ(view->saveButton()->text(), QStringLiteral("Save to Inbox"));
    window.reset();
    // Starting in a folder must give the same state as choosing it in the menu. Nothing was typed
    // in the first visit, so no draft overrides the place passed here.
    open(QStringLiteral("Projects/Web"));
    EXPECT_EQ(view->folder(), QStringLiteral("Projects/Web"));
    EXPECT_EQ(view->saveButton()->text(), QStringLiteral("Save note"));
}

TEST_F(NewNote, AnEmptySaveGivesUntitledAndOpensIt)
{
    open();
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    saved();
    // An empty title becomes Untitled. An empty body gives a file of zero bytes, with neither
    // front matter nor the closing line break that a typed body gets.
    EXPECT_EQ(model->route(), Route::noteWith(QStringLiteral("Inbox/Untitled.md")));
    EXPECT_TRUE(holds(QStringLiteral("Inbox/Untitled.md"), ""));
    window.reset();
    open();
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    saved();
    // The first file is still there, so the second takes the next name: Untitled, then Untitled 2.
    EXPECT_EQ(model->route(), Route::noteWith(QStringLiteral("Inbox/Untitled 2.md")));
}

TEST_F(NewNote, MeetingFillsItsEightLinesAndTheChipsComeBackWhenEmptied)
{
    open();
    ASSERT_TRUE(view->starter()->isVisibleTo(view));
    QStringList names;
    for (QAbstractButton *each : view->templateChips())
        names << each->text();
    EXPECT_EQ(names, strings({"Project note", "Meeting", "Book note", "Idea"}));
    QTest::mouseClick(chip(QStringLiteral("Meeting")), Qt::LeftButton);
    EXPECT_EQ(view->text(), QStringLiteral("## Attendees\n\n\n## Notes\n\n\n## Actions\n- [ ] \n"));
    // Three breaks after Attendees, three after Notes, one after Actions and one after the open
    // task make 8.
    EXPECT_EQ(view->text().count(QLatin1Char('\n')), 8);
    EXPECT_FALSE(view->starter()->isVisibleTo(view));
    view->editor()->setFocus();
    view->editor()->selectAll();
    QTest::keyClick(view->editor(), Qt::Key_Backspace);
    // The starter follows whether the body is empty, not whether a chip was used: Backspace brings
    // it back and a single typed letter hides it again.
    EXPECT_TRUE(view->starter()->isVisibleTo(view));
    typeBody(QStringLiteral("x"));
    EXPECT_FALSE(view->starter()->isVisibleTo(view));
}

TEST_F(NewNote, TheTitleHasTheFocusAndTheHintOrTabLeadsIntoTheBody)
{
    open();
    EXPECT_EQ(QApplication::focusWidget(), view->titleField());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Plan"));
    EXPECT_EQ(view->title(), QStringLiteral("Plan"));
    // Return in the title has nothing to do; Tab goes on to the body.
    QTest::keyClick(view->titleField(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), view->titleField());
    QTest::keyClick(view->titleField(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->editor());

    view->titleField()->setFocus();
    auto *hint = view->findChild<QLabel *>(QStringLiteral("newNoteHint"));
    ASSERT_TRUE(hint);
    // The click lands on the label, not on the editor, so the focus below shows that the label
    // hands it on.
    QTest::mouseClick(hint, Qt::LeftButton, {}, hint->rect().center());
    EXPECT_EQ(QApplication::focusWidget(), view->editor());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("First"));
    EXPECT_EQ(view->text(), QStringLiteral("First"));
    EXPECT_EQ(view->title(), QStringLiteral("Plan"));
    EXPECT_FALSE(view->starter()->isVisibleTo(view));
}

TEST(NewNoteTemplates, BodiesOfTheBuiltInOnes)
{
    // body() is static, so neither a vault nor a window is needed. The meeting text is compared in
    // the test that clicks its chip.
    EXPECT_EQ(NewNoteView::body(NewNoteView::Template::project), QStringLiteral("## Goal\n\n\n## Next steps\n- [ ] \n"));
    EXPECT_EQ(NewNoteView::body(NewNoteView::Template::book), QStringLiteral("## Key ideas\n\n\n## Quotes\n\n"));
    EXPECT_EQ(NewNoteView::body(NewNoteView::Template::idea), QStringLiteral("## The idea\n\n\n## Why it matters\n\n"));
}

TEST_F(NewNote, AnInstalledTemplateGetsTheTitleAndTheDate)
{
    // The heading names the chip and the quoted line describes the template. Neither is inserted:
    // the filled text begins at "Review of".
    folder.write(QStringLiteral(".zelk/templates/weekly.md"), "# Weekly review\n\n> Once a week\n\nReview of {{title}} on {{date}}\n");
    open();
    QStringList names;
    for (QAbstractButton *each : view->templateChips())
        names << each->text();
    // Installed templates come before the built-in ones.
    EXPECT_EQ(names, strings({"Weekly review", "Project note", "Meeting", "Book note", "Idea"}));
    view->titleField()->setFocus();
    // The title is typed before the chip is clicked, so {{title}} has a value when the template is
    // filled in.
    QTest::keyClicks(view->titleField(), QStringLiteral("Week 9"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QTest::mouseClick(chip(QStringLiteral("Weekly review")), Qt::LeftButton);
    EXPECT_TRUE(view->text().startsWith(QStringLiteral("Review of Week 9 on ") + today)) << view->text().toStdString();
}

TEST_F(NewNote, APastedTitleIsOneLineAlsoInATemplate)
{
    folder.write(QStringLiteral(".zelk/templates/brief.md"), "# Brief\n\n> For a start\n\n# {{title}}\nDue\n");
    open();
    // The five ways a line can end: LF, CRLF, a lone CR, the line separator and the paragraph
    // separator. CRLF is two characters but must give one space, not two.
    for (const char16_t *pasted : {u"Plan\nDraft", u"Plan\r\nDraft", u"Plan\rDraft", u"Plan\u2028Draft", u"Plan\u2029Draft"}) {
        QApplication::clipboard()->setText(QString::fromUtf16(pasted));
        view->titleField()->setFocus();
        // The paste replaces the title left by the round before, so the compared title comes from
        // this round's text alone.
        view->titleField()->selectAll();
        QTest::keyClick(view->titleField(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(view->title(), QStringLiteral("Plan Draft")) << QString::fromUtf16(pasted).toStdString();
    }
    QTest::mouseClick(chip(QStringLiteral("Brief")), Qt::LeftButton);
    // The file's first heading went to the chip, so "# {{title}}" is the start of the text. A line
    // break kept in the title would push "Draft" out of that heading. The file's own last line
    // break is not inserted.
    EXPECT_EQ(view->text(), QStringLiteral("# Plan Draft\nDue"));
}

TEST_F(NewNote, CtrlSSavesLikeTheButton)
{
    folder.write(QStringLiteral("Projects/Plan.md"), "x");
    open();
    view->titleField()->setFocus();
    QTest::keyClicks(view->titleField(), QStringLiteral("Launch"));
    typeBody(QStringLiteral("one"));
    QTest::keyClick(view->editor(), Qt::Key_Return);
    typeBody(QStringLiteral("two"));
    // The count covers the body alone; with the title "Launch" it would be 3.
    EXPECT_EQ(label(QStringLiteral("wordCount")), QStringLiteral("2 words"));
    QLineEdit *tag = view->tagEditor()->field()->lineEdit();
    tag->setFocus();
    QTest::keyClicks(tag, QStringLiteral("  #Work  "));
    QTest::keyClick(tag, Qt::Key_Return);
    trigger(*view->folderMenu()->entries(), QStringLiteral("Projects"));
    // The key goes to the editor and the button is not touched, so the save can come from the
    // shortcut alone.
    QTest::keyClick(view->editor(), Qt::Key_S, Qt::ControlModifier);
    saved();
    EXPECT_EQ(model->route(), Route::noteWith(QStringLiteral("Projects/Launch.md")));
    // What the button gives for the same note, in a vault of its own.
    TempFolder other;
    // A second vault is used because the name Launch is already taken in the first, where the new
    // file would get another name. createNote() returns the id it chose, which other.file() needs
    // below.
    const QString made = Vault(other.path()).createNote(QStringLiteral("Launch"), QStringLiteral("one\ntwo\n"), {QStringLiteral("Work")},
                                                        QStringLiteral("Projects"));
    // Comparing two files made by the same code would also pass if both were wrong alike; the
    // fixed bytes below settle what the content must be.
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), other.file(made), folder.file(QStringLiteral("Projects/Launch.md"))}), 0);
    // The text as typed, ended by a line break.
    EXPECT_TRUE(holds(QStringLiteral("Projects/Launch.md"), "---\ntags: [Work]\n---\none\ntwo\n"))
        << folder.read(QStringLiteral("Projects/Launch.md")).toStdString();
}

TEST_F(NewNote, ASaveThatCannotWriteKeepsWhatWasTyped)
{
    // A file where the folder would be.
    folder.write(QStringLiteral("Inbox"), "not a folder");
    open();
    // Taken before the save, since the failed save must leave the route as it is. For the same
    // reason the test waits for an error message instead of calling saved().
    const Route before = model->route();
    typeBody(QStringLiteral("keep me"));
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return model->errorMessage().has_value(); }));
    EXPECT_EQ(model->route(), before);
    EXPECT_EQ(view->text(), QStringLiteral("keep me"));
    // The button has to be usable after the failure, so that the save can be tried again.
    EXPECT_TRUE(view->saveButton()->isEnabled());
}

// A title longer than the column wraps onto a second line, as the editor's does: every letter
// stays in sight, and the body moves down below it.
TEST_F(NewNote, ALongTitleWrapsWithEveryLetterInSight)
{
    open();
    // Has to be longer than one line of the title column at the 1280 pixel window; a wider column
    // would need a longer title here.
    const QString title = QStringLiteral("Quarterly planning for the garden, the kitchen and the long-delayed workshop");
    QTest::keyClicks(view->titleField(), title);
    settle();
    TitleField *field = view->titleField();
    EXPECT_EQ(view->title(), title);
    // A title is one paragraph, so the first block holds it whole and its layout counts the
    // wrapped lines.
    const QTextBlock block = field->document()->begin();
    ASSERT_TRUE(block.layout());
    EXPECT_GE(block.layout()->lineCount(), 2);
    // The line count shows that the text wraps; the height shows that the field grew with it, as a
    // second line in a field of one line's height would be cut off.
    EXPECT_GE(field->height(), 2 * field->fontMetrics().lineSpacing());
    QTextCursor first(field->document());
    QTextCursor last(field->document());
    last.movePosition(QTextCursor::End);
    const QRect shown = field->viewport()->rect();
    // Both ends of the text have to lie in the viewport: a field scrolled down would lose the
    // first letter, one too small the last.
    EXPECT_TRUE(shown.contains(field->cursorRect(first).topLeft())) << field->cursorRect(first).x();
    EXPECT_TRUE(shown.contains(field->cursorRect(last).bottomRight())) << field->cursorRect(last).x();
    // Both positions are mapped into the view, since y values relative to different widgets cannot
    // be compared. The editor may begin exactly where the field ends.
    EXPECT_GE(view->editor()->mapTo(view, QPoint()).y(), field->mapTo(view, QPoint(0, field->height())).y());
}

// Ctrl+N, a title, Tab, a body, then another screen: no file yet, and the next new note (in a
// new model and window, as after a restart) holds all of it.
TEST_F(NewNote, WhatWasTypedComesBackAfterLeaving)
{
    folder.write(QStringLiteral("Projects/Plan.md"), "x");
    open();
    typeDraft();
    leave();
    EXPECT_EQ(notesOnDisk(), strings({"Projects/Plan.md"}));
    EXPECT_TRUE(settingsFile().contains("Day one")) << settingsFile().toStdString();
    open();
    expectDraft();
    // The title still comes first, the draft's title ready to go on with.
    EXPECT_EQ(QApplication::focusWidget(), view->titleField());
    // Left a second time with nothing changed: opening a draft must not use it up. The next open()
    // names Projects, and the same draft appears there.
    leave();
    open(QStringLiteral("Projects"));
    expectDraft();
}

// Without leaving: shortly after the last keystroke the settings on disk hold it.
TEST_F(NewNote, TypingReachesTheSettingsWhileTheScreenStays)
{
    open();
    QTest::keyClicks(view->titleField(), QStringLiteral("Crash proof"));
    // The write follows after a delay, which settle() does not wait out, so the file is read again
    // and again until the text appears.
    EXPECT_TRUE(QTest::qWaitFor([this] { return settingsFile().contains("Crash proof"); }));
    typeBody(QStringLiteral("second thought"));
    // A later edit must be written too, not just the first one.
    EXPECT_TRUE(QTest::qWaitFor([this] { return settingsFile().contains("second thought"); }));
    EXPECT_EQ(notesOnDisk(), QStringList());
}

TEST_F(NewNote, SavingTheDraftEndsIt)
{
    folder.write(QStringLiteral("Projects/Plan.md"), "x");
    open();
    typeDraft();
    leave();
    open();
    expectDraft();
    // What is saved here came out of the settings, so the path and bytes below also show that the
    // restored title, tag and folder reach the file.
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    saved();
    EXPECT_EQ(model->route(), Route::noteWith(QStringLiteral("Projects/Trip.md")));
    EXPECT_TRUE(holds(QStringLiteral("Projects/Trip.md"), "---\ntags: [travel]\n---\nDay one\nDay two\n"))
        << folder.read(QStringLiteral("Projects/Trip.md")).toStdString();
    // Leaving after a save must not write the saved text back as a draft, so the settings are read
    // after the view is gone.
    leave();
    EXPECT_FALSE(settingsFile().contains("Day one")) << settingsFile().toStdString();
    open();
    expectEmpty();
}

TEST_F(NewNote, EmptyingTheDraftEndsIt)
{
    folder.write(QStringLiteral("Projects/Plan.md"), "x");
    open();
    typeDraft();
    leave();
    open();
    expectDraft();
    view->titleField()->setFocus();
    view->titleField()->selectAll();
    QTest::keyClick(view->titleField(), Qt::Key_Backspace);
    view->editor()->setFocus();
    view->editor()->selectAll();
    QTest::keyClick(view->editor(), Qt::Key_Backspace);
    ASSERT_EQ(view->tagEditor()->chips().size(), 1);
    // Title, body and tag are now empty, but the folder is still Projects. A chosen folder alone
    // does not keep a draft: the next visit is expected to start in Inbox.
    QTest::mouseClick(view->tagEditor()->chips().first(), Qt::LeftButton);
    EXPECT_EQ(view->tags(), QStringList());
    leave();
    EXPECT_FALSE(settingsFile().contains("Trip")) << settingsFile().toStdString();
    open();
    expectEmpty();
    EXPECT_EQ(notesOnDisk(), strings({"Projects/Plan.md"}));
}

} // namespace
} // namespace zelk::test
