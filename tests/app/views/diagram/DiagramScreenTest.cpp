// The diagram editor screen over a temporary vault, on a clock the test moves, against second
// processes changing the file: zelk-mcp's update_diagram (trusted), python's json.dump and
// printf. What it writes, when, and what survives when two versions meet.
#include "DiagramScreens.h"

#include "ai/AIAccess.h"
#include "diagram/DiagramFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <sys/stat.h>

namespace zelk::test {
namespace {

// These tests drive the real editor screen against a real file: each writes or opens a .canvas in
// the vault, edits through mouse and key events, and then compares the bytes on disk with what the
// editor holds. Time moves only when a test calls tick(), which advances the shared clock and
// polls the screen, so the save delay and the checks for outside changes run at known moments.
// Leaving the screen or rebuilding it is tested without tick(), because those saves must not
// depend on the clock. Writers in other processes run to their end between ticks, so which version
// came first is never in doubt. A file has to be in place before its route is set, and toasts are
// recorded only from the call to countToasts() on.
const QString flowPath = QStringLiteral("Resources/Diagrams/Flow.canvas");

class DiagramScreenTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The canvas takes a static pointer to this fixture's clock, so it has to be set before a
        // test opens a screen.
        DiagramCanvas::setClock(&time);
        // The folder is made up front because python's open() and the shell's redirection create a
        // file but not the folders above it.
        folder.mkdir(QStringLiteral("Resources/Diagrams"));
        folder.writeText(QStringLiteral("Inbox/Note.md"), QStringLiteral("# Note\n"));
    }
    void TearDown() override
    {
        SceneTest::TearDown();
        // The clock is a member that dies with the fixture. Clearing the static pointer keeps a
        // canvas of a later test from reading a destroyed object.
        DiagramCanvas::setClock(nullptr);
    }

    void writeFlow(const Diagram &diagram) { folder.writeText(flowPath, CanvasFormat::serialized(diagram)); }

    // Opens the vault on the first call only, then goes to the diagram and waits until the first
    // read has ended. The result is null when the editor is not the screen shown, which is why
    // callers assert on it before using it.
    DiagramEditorView *openFlow()
    {
        if (!model)
            openFolder();
        model->setRoute(Route::diagramAt(flowPath));
        settle();
        DiagramEditorView *view = screen<DiagramEditorView>();
        if (view)
            waitFor([&] { return !view->isBusy(); });
        return view;
    }
    // Flow.canvas holding one node "a", open, its notices counted.
    DiagramEditorView *openOneNodeFlow()
    {
        Diagram diagram;
        diagram.nodes.push_back(node("a", 0, 0, 100, 60));
        writeFlow(diagram);
        DiagramEditorView *view = openFlow();
        // Connected after opening, since the model exists only once the folder is open. Toasts
        // from the opening itself are therefore not counted.
        countToasts();
        return view;
    }
    // Moves the clock on in steps of 50 ms, as the screen's timer would see it, letting every
    // read and write end.
    void tick(DiagramEditorView *view, qint64 ms)
    {
        // The last step is shortened so that the total is exact: 120 ms runs as 50, 50 and 20, and
        // 700 ms as fourteen steps of 50. One big jump would give a single poll and hide what
        // happens in between. Waiting after each poll lets a read or write finish before the clock
        // moves again, so the result does not depend on the speed of the disk.
        for (qint64 done = 0; done < ms;) {
            const qint64 step = std::min<qint64>(50, ms - done);
            time.advance(step);
            done += step;
            view->poll();
            waitFor([&] { return !view->isBusy(); });
            settle();
        }
    }
    // Tells whether the file was replaced, even by one with the same bytes: a save that moves a
    // new file into place changes the number. A failed stat leaves the zeroed struct, so a missing
    // file gives 0.
    quint64 inode() const
    {
        struct stat found {};
        ::stat(QFile::encodeName(folder.file(flowPath)).constData(), &found);
        return found.st_ino;
    }
    // Parsed afresh from the file at each call, so it shows what was saved and not what the editor
    // holds.
    Diagram onDisk() const { return CanvasFormat::parse(QString::fromUtf8(folder.read(flowPath))); }
    // A rectangle placed by the palette's tool and a click, typed into and submitted.
    void addNode(DiagramEditorView *view, QPointF at, const QString &text = {})
    {
        DiagramCanvas *canvas = view->canvas();
        // Choosing the tool comes first, as it decides what the click on the canvas does. The
        // click places the node and opens its text field, which then takes the keys.
        canvas->toolPalette()->tools()[1]->click();
        tap(canvas, at);
        if (!text.isEmpty())
            QTest::keyClicks(canvas->field(), text);
        // Return closes the field also when no text was typed. Left open, it would hold back the
        // check for outside changes.
        QTest::keyClick(canvas->field(), Qt::Key_Return);
        settle();
    }
    // Messages in the order they appeared, so a test can check both the wording and that nothing
    // was said twice.
    QStringList toastsSeen;
    void countToasts()
    {
        // Each call adds another connection, so a test that called this twice would see every
        // message double.
        QObject::connect(model.get(), &AppModel::toastChanged, [this] {
            // The signal also comes when a toast goes away, and then there is no message to
            // record.
            if (model->toast())
                toastsSeen << model->toast()->message;
        });
    }
    // zelk-mcp changing the file through update_diagram, trusted: applied at once.
    QByteArray serverUpdate(const QJsonObject &arguments)
    {
        // The permission to edit and the trusted level are saved before the server process starts,
        // because it is a separate program and shares no memory with the test.
        AIAccess access;
        access.vaultPath = folder.path();
        access.canEditDiagrams = true;
        access.approval = ApprovalLevel::trusted;
        access.save(AIAccess::defaultDirectory());
        QProcess server;
        server.start(QStringLiteral(ZELK_BINARY_DIR "/mcp/zelk-mcp"), {});
        EXPECT_TRUE(server.waitForStarted());
        const QJsonObject call{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), 1},
                               {QStringLiteral("method"), QStringLiteral("tools/call")},
                               {QStringLiteral("params"), QJsonObject{{QStringLiteral("name"), QStringLiteral("update_diagram")},
                                                                      {QStringLiteral("arguments"), arguments}}}};
        // One request on one line, ended by a newline. Closing the channel afterwards gives the
        // server the end of its input, so that it finishes and the wait below can end.
        server.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + "\n");
        server.closeWriteChannel();
        EXPECT_TRUE(server.waitForFinished(60000));
        const QByteArray reply = server.readAllStandardOutput();
        // A refused call still comes back as an ordinary reply, so a process that ended well
        // proves nothing; the error flag in the reply has to be looked for.
        EXPECT_FALSE(reply.contains("\"isError\":true")) << reply.toStdString();
        // The bytes as the server left them, for tests that compare a kept copy with them exactly.
        return folder.read(flowPath);
    }
    // A change that adds one node with a known id, so a test can tell the server's version from
    // the screen's by looking for "zed".
    static QJsonObject addZed()
    {
        return QJsonObject{{QStringLiteral("diagram"), flowPath},
                           {QStringLiteral("add_nodes"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("zed")},
                                                                                 {QStringLiteral("text"), QStringLiteral("Zed")}}}}};
    }
    bool hasNode(const Diagram &diagram, const char *id) const { return DiagramGeometry::node(diagram, QString::fromUtf8(id)); }

    zelk::ManualClock time{clockStart()};
};

TEST_F(DiagramScreenTest, DiagramScreenNeverRewritesAFileItOnlyOpened)
{
    // Another program's layout: two-space indents, keys in its own order.
    run(QStringLiteral("python3"), {QStringLiteral("-c"),
                                    QStringLiteral("import json,sys; json.dump({'nodes': [{'id': 'a', 'type': 'text', 'text': 'A', 'x': 0, 'y': 0, "
                                                   "'width': 100, 'height': 60}], 'edges': []}, open(sys.argv[1], 'w'), indent=2)"),
                                    folder.file(flowPath)});
    const QByteArray before = folder.read(flowPath);
    // The bytes alone would miss a save that happened to write the same text; the inode shows that
    // too.
    const quint64 node = inode();
    DiagramEditorView *view = openFlow();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isLoaded());
    EXPECT_EQ(view->currentWidget(), view->canvas());
    EXPECT_EQ(view->editor()->diagram().nodes.size(), 1u);
    // Five seconds is far beyond the 700 ms save delay, and leaving the screen afterwards covers
    // the save on the way out.
    tick(view, 5000);
    model->setRoute(Route::diagrams);
    settle();
    EXPECT_EQ(folder.read(flowPath), before);
    EXPECT_EQ(inode(), node);
}

TEST_F(DiagramScreenTest, DiagramScreenSavesOnce700msAfterTheLastChange)
{
    writeFlow(Diagram());
    DiagramEditorView *view = openFlow();
    ASSERT_NE(view, nullptr);
    const quint64 first = inode();
    addNode(view, QPointF(300, 300));
    // The edits fall at 0, 500 and 1000 ms, each before the 700 ms of the one before has run out,
    // so each starts the wait again. At 1650 ms only 650 have passed since the last edit and the
    // file is still the old one; the final 50 ms bring it to 700 and the write.
    tick(view, 500);
    addNode(view, QPointF(600, 300));
    tick(view, 500);
    addNode(view, QPointF(300, 500));
    tick(view, 650);
    EXPECT_EQ(inode(), first);
    EXPECT_TRUE(onDisk().nodes.empty());
    tick(view, 50);
    // Written whole and at once (a new file moved in): one write with all three.
    EXPECT_NE(inode(), first);
    EXPECT_EQ(onDisk().nodes.size(), 3u);
    const quint64 saved = inode();
    // The screen's own write must not count as an outside change or lead to another save, so the
    // inode stays the same through three more seconds of polling.
    tick(view, 3000);
    EXPECT_EQ(inode(), saved);
    EXPECT_EQ(view->fileText(), QString::fromUtf8(folder.read(flowPath)));
}

TEST_F(DiagramScreenTest, DiagramScreenShowsTheServersChangeWithin2Seconds)
{
    DiagramEditorView *view = openOneNodeFlow();
    ASSERT_NE(view, nullptr);
    serverUpdate(addZed());
    tick(view, 2000);
    EXPECT_TRUE(hasNode(view->editor()->diagram(), "zed"));
    // The outside version comes in as a reload and not as an edit, so there is nothing to undo.
    // With no unsaved work there is also no toast and no second file in the folder.
    EXPECT_TRUE(view->editor()->undoStack().isEmpty());
    EXPECT_TRUE(toastsSeen.isEmpty());
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Resources/Diagrams"))).entryList(QDir::Files).size(), 1);
}

TEST_F(DiagramScreenTest, DiagramScreenKeepsBothVersionsWhenTheServerMeetsUnsavedWork)
{
    DiagramEditorView *view = openOneNodeFlow();
    ASSERT_NE(view, nullptr);
    // The clock does not move between this edit and the server's write, so the edit is still
    // unsaved when the two versions meet.
    addNode(view, QPointF(500, 400), QStringLiteral("Mine"));
    const QByteArray servers = serverUpdate(addZed());
    tick(view, 2000);
    const QString copy = QStringLiteral("Resources/Diagrams/Flow (other version).canvas");
    ASSERT_TRUE(QFile::exists(folder.file(copy)));
    const QString server = folder.write(QStringLiteral("server.canvas"), servers);
    // The copy has to hold the server's bytes exactly. Parsing and comparing diagrams would let a
    // rewritten layout pass.
    run(QStringLiteral("cmp"), {folder.file(copy), server});
    // The version on screen keeps the file's own name, and the outside one moves to the copy.
    EXPECT_EQ(onDisk(), view->editor()->diagram());
    EXPECT_FALSE(hasNode(onDisk(), "zed"));
    EXPECT_EQ(toastsSeen, QStringList{QStringLiteral("This diagram changed outside Zelk. Both versions were kept.")});
    // Once both versions are kept the conflict is settled, so further checks must not report it
    // again.
    tick(view, 4000);
    EXPECT_EQ(toastsSeen.size(), 1);
}

TEST_F(DiagramScreenTest, DiagramScreenKeepsTextThatIsNoDiagramAsTheCopyAtTheNextEdit)
{
    writeFlow(Diagram());
    DiagramEditorView *view = openFlow();
    ASSERT_NE(view, nullptr);
    // The path is passed as $1 and not pasted into the script, so no character in it needs
    // quoting; the extra "sh" fills $0. printf adds no newline, so the file is exactly these ten
    // bytes.
    run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf 'just words' > \"$1\""), QStringLiteral("sh"), folder.file(flowPath)});
    // With no edit pending the foreign text stays where it is and the canvas keeps the diagram it
    // had. The copy is made only when a save is about to replace that text.
    tick(view, 4000);
    EXPECT_EQ(folder.read(flowPath), QByteArray("just words"));
    EXPECT_TRUE(view->editor()->diagram().nodes.empty());
    addNode(view, QPointF(400, 300));
    tick(view, 700);
    EXPECT_EQ(folder.read(QStringLiteral("Resources/Diagrams/Flow (other version).canvas")), QByteArray("just words"));
    EXPECT_EQ(onDisk(), view->editor()->diagram());
}

TEST_F(DiagramScreenTest, DiagramScreenLooksAtOutsideChangesOnlyAfterTyping)
{
    Diagram diagram;
    diagram.nodes.push_back(node("a", 0, 0, 100, 60));
    diagram.nodes.front().text = QStringLiteral("A");
    writeFlow(diagram);
    DiagramEditorView *view = openFlow();
    ASSERT_NE(view, nullptr);
    // Opens the text field on the node without changing it, so what holds the outside version back
    // is the open field and not unsaved work.
    view->editor()->setSelection({QStringLiteral("a")});
    view->editor()->beginEditing(QStringLiteral("a"));
    settle();
    ASSERT_TRUE(view->canvas()->field()->isVisible());
    Diagram outside = diagram;
    outside.nodes.push_back(node("b", 200, 0, 100, 60));
    writeFlow(outside);
    tick(view, 4000);
    EXPECT_FALSE(hasNode(view->editor()->diagram(), "b"));
    // Typing ends without a change: the next check takes the outside version.
    QTest::keyClick(view->canvas()->field(), Qt::Key_Return);
    settle();
    // A revision still at 0 means that Return on unchanged text made no edit, so node "b" can come
    // in as a plain reload.
    EXPECT_EQ(view->editor()->revision(), 0);
    tick(view, 2000);
    EXPECT_TRUE(hasNode(view->editor()->diagram(), "b"));
}

TEST_F(DiagramScreenTest, DiagramScreenLeavesAFileThatIsNotUtf8Untouched)
{
    // The bytes FF and FE occur nowhere in valid UTF-8. Decoding them would put replacement
    // characters in their place, and saving that text would lose the original bytes.
    folder.write(flowPath, QByteArray("{\"nodes\": [\xff\xfe]}"));
    const QByteArray before = folder.read(flowPath);
    DiagramEditorView *view = openFlow();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->problem());
    EXPECT_EQ(labelText(view, QStringLiteral("diagramProblem")),
              QStringLiteral("This file isn't a diagram Zelk can read, so it was left as it is."));
    tick(view, 3000);
    // Leaving saves pending work at once, so this also checks that a file which could not be read
    // is not written on the way out.
    model->setRoute(Route::diagrams);
    settle();
    EXPECT_EQ(folder.read(flowPath), before);
}

TEST_F(DiagramScreenTest, DiagramScreenLeavingStoresTheTypedTextAndSavesAtOnce)
{
    writeFlow(Diagram());
    DiagramEditorView *view = openFlow();
    ASSERT_NE(view, nullptr);
    view->canvas()->toolPalette()->tools()[1]->click();
    tap(view->canvas(), QPointF(400, 300));
    // No Return follows: the text is still only in the open field when the route changes, so
    // leaving has to submit it before it saves.
    QTest::keyClicks(view->canvas()->field(), QStringLiteral("Half typed"));
    model->setRoute(Route::diagrams);
    settle();
    // Written on a pool thread once the screen is gone, without waiting for the clock.
    waitFor([&] { return onDisk().nodes.size() == 1; });
    // Stops the test here if the write did not come, since front() on an empty list is undefined.
    ASSERT_EQ(onDisk().nodes.size(), 1u);
    EXPECT_EQ(onDisk().nodes.front().text, QStringLiteral("Half typed"));
}

TEST_F(DiagramScreenTest, DiagramScreenKeepsTheEditsWhenTheLeavingSaveFails)
{
    writeFlow(Diagram());
    DiagramEditorView *view = openFlow();
    ASSERT_NE(view, nullptr);
    countToasts();
    addNode(view, QPointF(400, 300), QStringLiteral("Kept"));
    // The file moves away under the screen (as rename_diagram does) before it saves.
    ASSERT_TRUE(QFile::rename(folder.file(flowPath), folder.file(QStringLiteral("Resources/Diagrams/Moved.canvas"))));
    // The edit is still unsaved at this point, so the save on leaving meets a path that no longer
    // exists. The view may be gone after this line and is not used again.
    model->setRoute(Route::diagrams);
    settle();
    waitFor([&] { return !toastsSeen.isEmpty(); });
    // The copy takes the name the screen had opened, Flow, and not the name the file was moved to.
    const QString kept = QStringLiteral("Resources/Diagrams/Flow (other version).canvas");
    ASSERT_TRUE(QFile::exists(folder.file(kept)));
    const Diagram copy = CanvasFormat::parse(QString::fromUtf8(folder.read(kept)));
    ASSERT_EQ(copy.nodes.size(), 1u);
    EXPECT_EQ(copy.nodes.front().text, QStringLiteral("Kept"));
    EXPECT_EQ(toastsSeen, QStringList{QStringLiteral("Your changes were kept in “%1”.").arg(kept)});
}

TEST_F(DiagramScreenTest, DiagramScreenKeepsTheEditsInTheDiagramsFolderWhenTheirFolderIsGone)
{
    // A diagram outside the usual folder, so that its own folder can be removed while
    // Resources/Diagrams remains.
    const QString plan = QStringLiteral("Projects/Launch/Plan.canvas");
    folder.writeText(plan, CanvasFormat::serialized(Diagram()));
    openFolder();
    model->setRoute(Route::diagramAt(plan));
    settle();
    DiagramEditorView *view = screen<DiagramEditorView>();
    ASSERT_NE(view, nullptr);
    waitFor([&] { return view->isLoaded(); });
    countToasts();
    addNode(view, QPointF(400, 300), QStringLiteral("Still here"));
    // Without the folder a copy beside the original is impossible, so the edits have to land in
    // Resources/Diagrams, still under the name Plan.
    ASSERT_TRUE(QDir(folder.file(QStringLiteral("Projects/Launch"))).removeRecursively());
    model->setRoute(Route::diagrams);
    settle();
    waitFor([&] { return !toastsSeen.isEmpty(); });
    const QString kept = QStringLiteral("Resources/Diagrams/Plan (other version).canvas");
    ASSERT_TRUE(QFile::exists(folder.file(kept)));
    EXPECT_EQ(CanvasFormat::parse(QString::fromUtf8(folder.read(kept))).nodes.front().text, QStringLiteral("Still here"));
    EXPECT_EQ(toastsSeen, QStringList{QStringLiteral("Your changes were kept in “%1”.").arg(kept)});
}

TEST_F(DiagramScreenTest, DiagramScreenSavesOnAThemeRebuild)
{
    writeFlow(Diagram());
    DiagramEditorView *view = openFlow();
    ASSERT_NE(view, nullptr);
    addNode(view, QPointF(400, 300), QStringLiteral("Before the theme"));
    // A new theme builds the screens again, which ends this editor while its edit is unsaved. The
    // clock stands still, so the node can reach the disk only through the save made at that
    // moment, not through the 700 ms delay.
    model->setThemeID(QStringLiteral("forest"));
    settle();
    waitFor([&] { return onDisk().nodes.size() == 1; });
    ASSERT_EQ(onDisk().nodes.size(), 1u);
    EXPECT_EQ(onDisk().nodes.front().text, QStringLiteral("Before the theme"));
}

} // namespace
} // namespace zelk::test
