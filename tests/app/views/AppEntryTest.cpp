// The application entry: New Note on Ctrl+N (idle without a vault), the window's size and
// title, closing the window without a tray, and one instance per user: the real `zelk` started
// a second time hands its folder to this one, which opens it; an instance that never answers is
// waited for within a bound and then replaced.
#include "ScenesSupport.h"

#include "model/MeetingModel.h"
#include "model/SingleInstance.h"
#include "views/HeaderBar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocalServer>
#include <QProcess>

namespace zelk::test {
namespace {

using namespace std::chrono_literals;

// Drives a real AppEntry and its window over the model that SceneTest holds. Each test calls
// start() first, which fills `model` and then builds `entry` on it; key presses go to the window
// and the results are read back from the model.
class AppEntryTest : public SceneTest
{
protected:
    void TearDown() override
    {
        // The entry was built on the raw pointer model.get(), so it goes before the base fixture
        // is torn down.
        entry.reset();
        SceneTest::TearDown();
    }
    void start(bool withVault)
    {
        // The ASSERT below returns from the function it stands in, which works only in a void
        // function, so start() can't hand back a value. The vault is set and scanned before the
        // entry exists, so the window is built over a filled model.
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
    // Window states change asynchronously. Without this wait the last check could pass on a window
    // that had not been minimized yet.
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
    // The shortcut of a disabled action does nothing in Qt, so neither the route nor the history
    // may move.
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
    // Route, folder and search all start at values other than the expected ones, so Ctrl+N has to
    // change each of them.
    model->setRoute(Route::projects);
    model->setNewNoteFolder(str("Projects"));
    QTest::keyClicks(entry->window()->mainView()->header()->searchField(), str("bread"));
    settle();
    // Proves that the typing reached the model; otherwise the empty search at the end would say
    // nothing.
    ASSERT_EQ(model->searchText(), str("bread"));
    pressNew();
    settle();
    EXPECT_EQ(model->route(), Route(Route::newNote));
    EXPECT_EQ(model->newNoteFolder(), str("Inbox"));
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_EQ(model->history().last(), Route(Route::projects));
    EXPECT_EQ(entry->window()->mainView()->header()->searchField()->text(), QString());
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
    // This process must hold the claim before zelk is started. If it didn't, the started program
    // would find no first instance to hand its folder to.
    ASSERT_EQ(instance.claim(QString(), 1000ms), SingleInstance::Claim::first);
    QObject::connect(&instance, &SingleInstance::requested, entry.get(), &AppEntry::openRequested);
    int requests = 0;
    // Connected after openRequested: Qt calls directly connected slots in connection order, so
    // once a request is counted the entry has already handled it.
    QObject::connect(&instance, &SingleInstance::requested, [&] { ++requests; });

    TempFolder other;
    other.writeText(str("Inbox/Elsewhere.md"), str("# Elsewhere\n"));
    QProcess second;
    second.start(str(ZELK_BINARY_DIR "/app/zelk"), {other.path()});
    // Polled instead of QProcess::waitForFinished, which would block this thread's event loop
    // while the other process waits for an answer from it.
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
    // A request without a folder leaves the open vault in place.
    EXPECT_EQ(model->vault()->root(), QFileInfo(other.path()).canonicalFilePath());
}

TEST(AppEntryInstance, AnInstanceThatNeverAnswersIsReplacedAfterTheBound)
{
    const QString name = SingleInstance::defaultName();
    QLocalServer silent;
    // Listens on the name but never replies, so a connection succeeds and the answer stays out.
    ASSERT_TRUE(silent.listen(name));
    SingleInstance instance(name);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(instance.claim(QString(), 300ms), SingleInstance::Claim::first);
    // The claim must use up the full 300 ms before it replaces the silent server; giving up sooner
    // would push out an instance that is merely slow.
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

} // namespace
} // namespace zelk::test
