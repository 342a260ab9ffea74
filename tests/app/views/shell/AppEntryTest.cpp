// The application entry: New Note on Ctrl+N (idle without a vault), the window's size and
// title, closing the window without a tray, and one instance per user: the real `zelk` started
// a second time hands its folder to this one, which opens it; an instance that never answers is
// waited for within a bound and then replaced, unless it still lives (it is quitting), when the
// start opens no window; Quit ends the process while a scan runs, keeping what was typed.
#include "shell/ScenesSupport.h"

#include "design/Appearance.h"
#include "design/MarkdownStyler.h"
#include "design/Theme.h"
#include "model/MeetingModel.h"
#include "model/SingleInstance.h"
#include "views/editor/NewNoteView.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/RichEditor.h"
#include "views/shell/HeaderBar.h"
#include "views/shell/Sidebar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocalServer>
#include <QProcess>
#include <QDirIterator>
#include <QSettings>
#include <gmock/gmock.h>
#include <atomic>
#include <thread>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace zelk::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAreArray;

class AppEntryTest : public SceneTest
{
protected:
    void TearDown() override
    {
        entry.reset();
        SceneTest::TearDown();
    }
    void start(bool withVault)
    {
        model = std::make_unique<AppModel>();
        if (withVault) {
            copyFolder(fixturePath(str("para")), folder.path());
            model->setVault(Vault(folder.path()));
            model->rescan();
        }
        entry = std::make_unique<AppEntry>(model.get(), false);
        entry->showWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(entry->window()));
        settle();
    }
    void pressNew() { QTest::keyClick(entry->window(), Qt::Key_N, Qt::ControlModifier); }

    std::unique_ptr<AppEntry> entry;
};

TEST_F(AppEntryTest, TheWindowIsZelkAt1280By800)
{
    start(true);
    EXPECT_EQ(entry->window()->windowTitle(), str("Zelk"));
    EXPECT_EQ(entry->window()->size(), QSize(1280, 800));
    EXPECT_EQ(entry->tray(), nullptr);
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST_F(AppEntryTest, AMeetingThatEndsBringsTheWindowBack)
{
    start(true);
    entry->window()->showMinimized();
    ASSERT_TRUE(waitFor([&] { return entry->window()->isMinimized(); }));
    ASSERT_TRUE(model->meetings()->activateApplication);
    model->meetings()->activateApplication();
    EXPECT_TRUE(waitFor([&] { return !entry->window()->isMinimized() && entry->window()->isVisible(); }));
}

TEST_F(AppEntryTest, NewNoteIsIdleWithoutAVault)
{
    start(false);
    EXPECT_FALSE(entry->newNoteAction()->isEnabled());
    EXPECT_EQ(entry->newNoteAction()->shortcut(), QKeySequence(QKeySequence::New));
    const Route before = model->route();
    pressNew();
    settle();
    EXPECT_EQ(model->route(), before);
    EXPECT_TRUE(model->history().isEmpty());
}

TEST_F(AppEntryTest, NewNoteClearsTheSearchAndOpensTheInboxNote)
{
    start(true);
    EXPECT_TRUE(entry->newNoteAction()->isEnabled());
    model->setRoute(Route::projects);
    model->setNewNoteFolder(str("Projects"));
    QTest::keyClicks(entry->window()->mainView()->header()->searchField(), str("bread"));
    settle();
    ASSERT_EQ(model->searchText(), str("bread"));
    pressNew();
    settle();
    EXPECT_EQ(model->route(), Route(Route::newNote));
    EXPECT_EQ(model->newNoteFolder(), str("Inbox"));
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_EQ(model->history().last(), Route(Route::projects));
    EXPECT_EQ(entry->window()->mainView()->header()->searchField()->text(), QString());
}

TEST_F(AppEntryTest, AfterNewNoteTypingGoesIntoTheTitle)
{
    start(true);
    HeaderBar *header = entry->window()->mainView()->header();
    const std::function<void()> ways[] = {[&] { pressNew(); }, [&] { QTest::mouseClick(header->newNoteButton(), Qt::LeftButton); }};
    const std::function<void()> starts[] = {
        // Typing a search.
        [&] { QTest::keyClicks(header->searchField(), str("bread")); },
        // Writing in a note.
        [&] {
            model->setRoute(Route::noteWith(str("Reading list.md")));
            settle();
            auto *editor = entry->window()->mainView()->findChild<RichEditor *>(str("noteText"));
            ASSERT_TRUE(editor);
            editor->setFocus();
        },
        // A row of the sidebar clicked.
        [&] { QTest::mouseClick(entry->window()->mainView()->sidebar()->rows().first(), Qt::LeftButton); }};
    for (const auto &way : ways)
        for (const auto &from : starts) {
            model->setRoute(Route::projects);
            settle();
            from();
            settle();
            way();
            settle();
            auto *view = qobject_cast<NewNoteView *>(entry->window()->mainView()->detailArea()->detail()->screen());
            ASSERT_TRUE(view);
            QWidget *focused = QApplication::focusWidget();
            EXPECT_EQ(focused, view->titleField())
                << (focused ? focused->metaObject()->className() + (u' ' + focused->objectName()).toStdString() : "nothing");
            QTest::keyClicks(QApplication::focusWidget(), str("Plan"));
            EXPECT_EQ(view->title(), str("Plan"));
            // Left typed, the title would open the next new note.
            view->titleField()->clear();
        }
}

// Ctrl+N, a title, Tab, a body, then Today: nothing is written, and the next Ctrl+N (also in a
// new model and window, as after a restart) holds what was typed, until it is emptied.
TEST_F(AppEntryTest, ANewNoteLeftUnsavedComesBackWithTheNextOne)
{
    QSettings(str("Zelk"), str("Zelk")).remove(NewNoteView::draftKey);
    start(true);
    const auto newNote = [&] {
        pressNew();
        settle();
        auto *view = qobject_cast<NewNoteView *>(entry->window()->mainView()->detailArea()->detail()->screen());
        EXPECT_TRUE(view);
        return view;
    };
    const auto notes = [&] {
        QStringList found;
        QDirIterator it(folder.path(), {str("*.md")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found.size();
    };
    const qsizetype before = notes();
    NewNoteView *view = newNote();
    ASSERT_TRUE(view);
    QTest::keyClicks(QApplication::focusWidget(), str("Groceries"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), str("milk and eggs"));
    click(rowTitled(entry->window()->mainView()->sidebar()->rows(), str("Today")));
    settle();
    EXPECT_EQ(model->route(), Route(Route::today));
    EXPECT_EQ(notes(), before);

    view = newNote();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->title(), str("Groceries"));
    EXPECT_EQ(view->text(), str("milk and eggs"));

    entry.reset();
    model.reset();
    settle();
    model = std::make_unique<AppModel>();
    model->setVault(Vault(folder.path()));
    model->rescan();
    entry = std::make_unique<AppEntry>(model.get(), false);
    entry->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(entry->window()));
    settle();
    view = newNote();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->title(), str("Groceries"));
    EXPECT_EQ(view->text(), str("milk and eggs"));
    EXPECT_EQ(notes(), before);

    view->titleField()->clear();
    view->editor()->clear();
    click(rowTitled(entry->window()->mainView()->sidebar()->rows(), str("Today")));
    settle();
    view = newNote();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->title(), QString());
    EXPECT_EQ(view->text(), QString());
}

// The window is built anew for another appearance: the new note on it holds what was just
// typed, the last keys included.
TEST_F(AppEntryTest, ANewAppearanceKeepsTheNewNoteBeingTyped)
{
    QSettings(str("Zelk"), str("Zelk")).remove(NewNoteView::draftKey);
    start(true);
    pressNew();
    settle();
    auto *view = qobject_cast<NewNoteView *>(entry->window()->mainView()->detailArea()->detail()->screen());
    ASSERT_TRUE(view);
    QTest::keyClicks(QApplication::focusWidget(), str("Groceries"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), str("milk"));
    const bool dark = Appearance::isDark();
    QSettings(str("Zelk"), str("Zelk")).setValue(str("appearance"), dark ? str("light") : str("dark"));
    Appearance::shared().refresh();
    settle();
    auto *rebuilt = qobject_cast<NewNoteView *>(entry->window()->mainView()->detailArea()->detail()->screen());
    ASSERT_TRUE(rebuilt);
    EXPECT_NE(rebuilt, view);
    EXPECT_EQ(rebuilt->title(), str("Groceries"));
    EXPECT_EQ(rebuilt->text(), str("milk"));
    QSettings(str("Zelk"), str("Zelk")).remove(str("appearance"));
    Appearance::shared().refresh();
    settle();
}

TEST_F(AppEntryTest, ClosingTheVaultIdlesNewNote)
{
    start(true);
    model->closeVault();
    EXPECT_FALSE(entry->newNoteAction()->isEnabled());
}

TEST_F(AppEntryTest, ASecondStartHandsItsFolderToTheFirst)
{
    start(true);
    SingleInstance instance;
    ASSERT_EQ(instance.claim(QString(), 1000ms), SingleInstance::Claim::first);
    QObject::connect(&instance, &SingleInstance::requested, entry.get(), &AppEntry::openRequested);
    int requests = 0;
    QObject::connect(&instance, &SingleInstance::requested, [&] { ++requests; });

    TempFolder other;
    other.writeText(str("Inbox/Elsewhere.md"), str("# Elsewhere\n"));
    QProcess second;
    second.start(str(ZELK_BINARY_DIR "/app/zelk"), {other.path()});
    ASSERT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ASSERT_TRUE(waitFor([&] { return requests == 1; }));
    ASSERT_TRUE(model->vault().has_value());
    EXPECT_EQ(model->vault()->root(), QFileInfo(other.path()).canonicalFilePath());
    ASSERT_TRUE(waitFor([&] { return model->note(str("Inbox/Elsewhere.md")).has_value(); }));
    EXPECT_TRUE(entry->window()->isVisible());

    // Started without a folder it only brings this one forward.
    QProcess third;
    third.start(str(ZELK_BINARY_DIR "/app/zelk"), {});
    ASSERT_TRUE(waitFor([&] { return third.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(third.exitCode(), 0);
    ASSERT_TRUE(waitFor([&] { return requests == 2; }));
    EXPECT_EQ(model->vault()->root(), QFileInfo(other.path()).canonicalFilePath());
}

// The accent ring a surface drawn with the keyboard focus shows along its left edge.
bool showsRing(QWidget *surface)
{
    const QImage picture = surface->grab().toImage();
    const QColor accent = Theme::accent();
    int ringed = 0;
    for (int y = 8; y < picture.height() - 8; ++y) {
        const QColor seen = picture.pixelColor(0, y);
        if (std::abs(seen.red() - accent.red()) + std::abs(seen.green() - accent.green()) + std::abs(seen.blue() - accent.blue()) < 60)
            ++ringed;
    }
    return ringed > (picture.height() - 16) / 2;
}

QStringList ringedTexts(const QList<SidebarRow *> &rows)
{
    QStringList texts;
    for (SidebarRow *row : rows)
        if (showsRing(row))
            texts.append(row->facts().text);
    return texts;
}

TEST_F(AppEntryTest, OnlyTheChosenSidebarRowIsLitAndAClickLeavesNoRing)
{
    start(true);
    Sidebar *sidebar = entry->window()->mainView()->sidebar();
    model->setRoute(Route::noteWith(str("Reading list.md")));
    settle();
    auto *text = entry->window()->mainView()->findChild<QWidget *>(str("noteText"));
    ASSERT_TRUE(text);
    text->setFocus(Qt::MouseFocusReason);
    settle();

    click(rowTitled(sidebar->rows(), str("Notes")));
    EXPECT_THAT(selectedTexts(sidebar->rows()), ElementsAreArray({str("Notes")}));
    EXPECT_THAT(ringedTexts(sidebar->rows()), ElementsAreArray(QStringList()));
    // A new note from the keyboard and from the header, each time from a note being written.
    const std::function<void()> newNotes[] = {[&] { pressNew(); }, [&] { click(entry->window()->mainView()->header()->newNoteButton()); }};
    for (const auto &newNote : newNotes) {
        model->setRoute(Route::noteWith(str("Reading list.md")));
        settle();
        entry->window()->mainView()->findChild<QWidget *>(str("noteText"))->setFocus(Qt::MouseFocusReason);
        newNote();
        settle();
        EXPECT_THAT(selectedTexts(sidebar->rows()), ElementsAreArray({str("Inbox")}));
        EXPECT_THAT(ringedTexts(sidebar->rows()), ElementsAreArray(QStringList()));
    }
    for (const char *more : {"Map", "Overview"}) {
        click(sidebar->moreButton());
        ASSERT_TRUE(sidebar->showsMore());
        click(rowTitled(sidebar->morePopup()->rows(), str(more)));
        settle();
        EXPECT_THAT(selectedTexts(sidebar->rows()), ElementsAreArray(QStringList())) << more;
        EXPECT_THAT(ringedTexts(sidebar->rows()), ElementsAreArray(QStringList())) << more;
        EXPECT_TRUE(sidebar->moreButton()->isSelected()) << more;
        EXPECT_FALSE(showsRing(sidebar->moreButton())) << more;
    }

    // Moved onto a row by the keyboard, the focus shows its ring.
    SidebarRow *reached = nullptr;
    for (int tab = 0; tab < 60 && !reached; ++tab) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : entry->window(), Qt::Key_Tab);
        reached = qobject_cast<SidebarRow *>(QApplication::focusWidget());
    }
    ASSERT_TRUE(reached);
    EXPECT_TRUE(showsRing(reached));
}

TEST(AppEntryInstance, AnInstanceThatNeverAnswersIsReplacedAfterTheBound)
{
    const QString name = SingleInstance::defaultName();
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(name));
    SingleInstance instance(name);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(instance.claim(QString(), 300ms), SingleInstance::Claim::first);
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_TRUE(instance.isListening());
    EXPECT_TRUE(SingleInstance::handOver(name, QString(), 0ms) == false);
}

TEST(AppEntryInstance, ALeftOverSocketIsTakenOver)
{
    const QString name = SingleInstance::defaultName();
    {
        QLocalServer gone;
        ASSERT_TRUE(gone.listen(name));
        // Ended without closing: the socket file stays behind, as after a crash.
        gone.setSocketOptions(QLocalServer::NoOptions);
        ::close(int(gone.socketDescriptor()));
    }
    SingleInstance instance(name);
    EXPECT_EQ(instance.claim(QString(), 2000ms), SingleInstance::Claim::first);
    EXPECT_TRUE(instance.isListening());
}

TEST(AppEntryInstance, AStartWhileTheFirstIsQuittingOpensNoSecondWindow)
{
    const QString name = SingleInstance::defaultName();
    auto first = std::make_unique<SingleInstance>(name);
    ASSERT_EQ(first->claim(QString(), 1000ms), SingleInstance::Claim::first);
    // Quitting: it answers no more, but its process is still there.
    first->release();

    SingleInstance second(name);
    EXPECT_EQ(second.claim(QString(), 300ms), SingleInstance::Claim::busy);
    EXPECT_FALSE(second.isListening());

    // The real program started meanwhile ends by itself, without a window of its own.
    QProcess program;
    program.start(str(ZELK_BINARY_DIR "/app/zelk"), {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_FALSE(SingleInstance::handOver(name, QString(), 200ms));

    // Once the first is gone, a start becomes the instance.
    first.reset();
    SingleInstance third(name);
    EXPECT_EQ(third.claim(QString(), 300ms), SingleInstance::Claim::first);
    EXPECT_TRUE(third.isListening());
}

// Worker mode: over the vault named in the environment, a word typed at the start of a note,
// then a rescan that never ends, and Quit.
TEST(AppEntryQuitChild, QuitsWhileAScanRuns)
{
    AppEntry::registerScreens();
    MarkdownStyler::drawsMermaid = false;
    SingleInstance instance(qEnvironmentVariable("ZELK_TEST_INSTANCE"));
    ASSERT_EQ(instance.claim(QString(), 1000ms), SingleInstance::Claim::first);
    AppModel model;
    model.setVault(Vault(qEnvironmentVariable("ZELK_TEST_VAULT")));
    model.rescan();
    // Never deleted: the process ends under it.
    auto *entry = new AppEntry(&model, false);
    entry->showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(entry->window()));
    QApplication::setActiveWindow(entry->window());
    model.setRoute(Route::noteWith(str("Reading list.md")));
    NoteEditorView *view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        view = entry->window()->findChild<NoteEditorView *>();
        return view && view->isLoaded();
    }));
    view->editor()->setFocus();
    QTextCursor start(view->editor()->document());
    view->editor()->setTextCursor(start);
    QTest::keyClicks(view->editor(), str("Typed "));
    ASSERT_TRUE(view->text().startsWith(str("Typed ")));

    std::atomic<bool> scanning = false;
    model.scanner = [&scanning](const Vault &) -> VaultSnapshot {
        scanning = true;
        for (;;)
            std::this_thread::sleep_for(1h);
    };
    model.reload(false);
    ASSERT_TRUE(waitFor([&] { return scanning.load(); }));
    // Quit, as Ctrl+Q asks for it (the offscreen platform binds no key to it).
    entry->quitAction()->trigger();
    AppEntry::end(&model, QCoreApplication::exec());
}

TEST(AppEntryQuit, QuitEndsTheProcessWhileAScanRunsAndKeepsWhatWasTyped)
{
    TempFolder vault;
    copyFolder(fixturePath(str("para")), vault.path());
    const QByteArray before = vault.read(str("Reading list.md"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(str("ZELK_TEST_VAULT"), vault.path());
    const QString name = SingleInstance::defaultName() + str("-quit");
    environment.insert(str("ZELK_TEST_INSTANCE"), name);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {str("--gtest_filter=AppEntryQuitChild.*")});
    // The scan never ends: only a quit that leaves it behind ends the process.
    const bool ended = child.waitForFinished(120000);
    if (!ended)
        child.kill();
    ASSERT_TRUE(ended) << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    // The save of the note left on quitting reached the file, the rest of it as it was.
    ASSERT_TRUE(before.startsWith("# Reading list\n\n"));
    EXPECT_EQ(vault.read(str("Reading list.md")), "# Reading list\n\nTyped " + before.mid(16));
    // And its process took the instance's lock with it.
    SingleInstance next(name);
    EXPECT_EQ(next.claim(QString(), 300ms), SingleInstance::Claim::first);
}

} // namespace
} // namespace zelk::test
