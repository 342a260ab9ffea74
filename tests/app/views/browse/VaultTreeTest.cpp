// The vault tree over real vaults: the first level opening and staying as shaped, paging of
// long note lists, the rows' drags and menus, and drops of notes and folders moving files on
// disk (with the undo of a note's move), refused where they would do nothing or harm.
#include "TreeFixture.h"

#include <QDir>
#include <QFile>

namespace zelk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Two suites drive the tree through the fixture's helpers, one for what the rows show and offer,
// the other for what a drop does to the files. Rows are looked up by kind and id when needed,
// because opening a folder or a rescan shifts the row numbers. A drop is judged by whether it was
// taken, by the files on disk and by the toast or error notice. Files that a test writes itself
// are followed by a rescan and settle() where the tree is meant to know them.
class VaultTree : public TreeTest {};

TEST_F(VaultTree, OpensTheFirstLevelAndKeepsAHandClosedTreeUntilTheTopFoldersChange)
{
    open(str("tree"));
    // Only the top folders are open: Health, App and Web are shown as rows but are not in the set.
    EXPECT_EQ(tree()->expanded(), (QSet<QString>{str("Areas"), str("Inbox"), str("Projects"), str("Resources"), str("Stuff")}));
    EXPECT_THAT(rowTexts().mid(0, 9), ElementsAre(str("Areas/"), str("Health/"), str("Inbox/"), str("Call the plumber"),
                                                  str("Projects/"), str("App/"), str("Web/"), str("Resources/"), str("Recipes/")));
    EXPECT_EQ(rowTexts().last(), str("Loose"));

    // Activating an open folder closes it. The row is looked up in each round, since every folder
    // closed pulls up the rows below it.
    for (const char *top : {"Areas", "Inbox", "Projects", "Resources", "Stuff"})
        view()->activate(folderRow(top));
    EXPECT_TRUE(tree()->expanded().isEmpty());
    // A rescan with the same top level keeps it closed.
    folder.writeText(str("Inbox/New.md"), str("# New\n"));
    model->rescan();
    settle();
    EXPECT_TRUE(tree()->expanded().isEmpty());
    EXPECT_THAT(rowTexts(), ElementsAre(str("Areas/"), str("Inbox/"), str("Projects/"), str("Resources/"), str("Stuff/"), str("Loose")));

    // Another top-level folder opens the first level again.
    folder.writeText(str("Journal/Today.md"), str("# Today\n"));
    model->rescan();
    settle();
    // Projects had been closed by hand, so finding it open shows that the whole first level was
    // opened again, not just the new folder.
    EXPECT_TRUE(tree()->expanded().contains(str("Journal")));
    EXPECT_TRUE(tree()->expanded().contains(str("Projects")));

    // A tree shaped by hand (one folder open) is left as it is.
    view()->activate(folderRow("Projects"));
    // Projects was open, so activating it has closed it while Journal stays open. The set is thus
    // neither empty nor the full first level.
    const QSet<QString> shaped = tree()->expanded();
    QDir(folder.path()).mkpath(str("Later"));
    folder.writeText(str("Later/x.md"), str("# x\n"));
    model->rescan();
    settle();
    // An equal set also means that the new top folder, Later, was not opened.
    EXPECT_EQ(tree()->expanded(), shaped);
}

TEST_F(VaultTree, ShowsFiftyRootNotesThenShowMore)
{
    for (int i = 0; i < 120; ++i)
        folder.writeText(QStringLiteral("Note %1.md").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("# Note %1\n").arg(i));
    openFolder();
    QStringList rows = rowTexts();
    // 50 notes and the "Show more" row make 51; 120 - 50 leaves the 70 it names.
    ASSERT_EQ(rows.size(), 51);
    EXPECT_EQ(rows.last(), str("Show more (70)"));
    EXPECT_EQ(tree()->row(50).kind, VaultTreeRow::more);
    view()->activate(50);
    rows = rowTexts();
    // The second page brings 100 notes and the row again, with 120 - 100 = 20 left.
    ASSERT_EQ(rows.size(), 101);
    EXPECT_EQ(rows.last(), str("Show more (20)"));
    // The paging stays across a reload.
    model->rescan();
    settle();
    EXPECT_EQ(rowTexts().size(), 101);
}

TEST_F(VaultTree, NotesAndFreeFoldersDragTheirPayloadRoleFoldersDoNot)
{
    open(str("tree"));
    struct Case
    {
        int row;
        const char *payload;
    };
    // The row numbers are worked out before the loop starts. They stay right because nothing in
    // the loop opens or closes a folder.
    for (const Case &row : {Case{noteRow("Loose.md"), "zelk-note:Loose.md"},
                            Case{folderRow("Projects/Web"), "zelk-folder:Projects/Web"},
                            Case{folderRow("Stuff"), "zelk-folder:Stuff"}}) {
        const QModelIndex index = tree()->index(row.row);
        EXPECT_TRUE(tree()->flags(index) & Qt::ItemIsDragEnabled) << row.payload;
        // The caller owns what mimeData() returns, hence the unique_ptr.
        std::unique_ptr<QMimeData> data(tree()->mimeData({index}));
        ASSERT_TRUE(data) << row.payload;
        EXPECT_EQ(data->text(), str(row.payload));
        // The payload travels twice, as plain text and under the app's own type, and the two must
        // agree.
        EXPECT_EQ(data->data(AppModel::itemMimeType), QByteArray(row.payload));
    }
    // A role folder is held in place three ways: no drag flag, no data even when asked for
    // directly, and a menu without renaming, moving or removing.
    for (const char *role : {"Projects", "Inbox", "Areas"}) {
        const QModelIndex index = tree()->index(folderRow(role));
        EXPECT_FALSE(tree()->flags(index) & Qt::ItemIsDragEnabled) << role;
        EXPECT_EQ(tree()->mimeData({index}), nullptr) << role;
        std::unique_ptr<QMenu> menu(view()->menuFor(index.row()));
        EXPECT_THAT(entries(*menu), ElementsAre(str("Create note"), str("Create folder"))) << role;
    }
    std::unique_ptr<QMenu> menu(view()->menuFor(folderRow("Projects/Web")));
    // The folder lies in Projects, and the moves offered name the three other places.
    EXPECT_THAT(entries(*menu), ElementsAre(str("Create note"), str("Create folder"), str("—"), str("Rename"), str("Icon"),
                                            str("Move to Areas"), str("Move to Resources"), str("Move to Archive"), str("—"),
                                            str("Remove folder")));
}

TEST_F(VaultTree, ClicksSelectNotesAndCreateNoteStartsInTheRowsFolder)
{
    open(str("tree"));
    // Real clicks: a folder closes and opens, a note is selected.
    const auto clickRow = [&](int row) {
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(tree()->index(row)).center());
        settle();
    };
    clickRow(folderRow("Projects/Web"));
    EXPECT_TRUE(tree()->expanded().contains(str("Projects/Web")));
    // Asked of the model directly, as the fixture's rowOf() fails the test for a missing row, and
    // below -1 is the answer wanted.
    EXPECT_GE(tree()->rowOf(VaultTreeRow::note, str("Projects/Web/Domain.md")), 0);
    clickRow(folderRow("Projects/Web"));
    EXPECT_FALSE(tree()->expanded().contains(str("Projects/Web")));
    EXPECT_EQ(tree()->rowOf(VaultTreeRow::note, str("Projects/Web/Domain.md")), -1);
    clickRow(folderRow("Projects/Web"));
    clickRow(noteRow("Projects/Web/Domain.md"));
    EXPECT_EQ(tree()->selection(), str("Projects/Web/Domain.md"));
    EXPECT_TRUE(tree()->index(noteRow("Projects/Web/Domain.md")).data(VaultTreeModel::SelectedRole).toBool());
    // The entry clears a search under way.
    std::unique_ptr<QMenu> menu(view()->menuFor(noteRow("Projects/Web/Domain.md")));
    // The search starts after the menu was built, so the entry has to clear it when chosen.
    model->setSearchText(str("x"));
    settle();
    trigger(*menu, str("Create note"));
    // On a note's row the new note goes to the folder that holds the note.
    EXPECT_EQ(model->newNoteFolder(), str("Projects/Web"));
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_EQ(model->route(), Route(Route::newNote));
    model->setRoute(Route::allNotes);
    settle();
    choose(noteRow("Loose.md"), "Create note");
    // A note at the top of the vault gives an empty path, which stands for the vault's own folder.
    EXPECT_EQ(model->newNoteFolder(), QString());
}

// The same fixture under a second name, so the drops are reported, and can be filtered, as a suite
// of their own.
class VaultTreeDrops : public TreeTest {};

TEST_F(VaultTreeDrops, ANoteOnItsOwnFolderIsRefusedWithoutAToast)
{
    open(str("tree"));
    EXPECT_FALSE(dropOn("Projects/Web", str("zelk-note:Projects/Web/Domain.md")));
    EXPECT_FALSE(model->toast());
    EXPECT_TRUE(QFile::exists(folder.file(str("Projects/Web/Domain.md"))));
    // A note the snapshot does not know, and text of another kind.
    EXPECT_FALSE(dropOn("Projects/Web", str("zelk-note:Nowhere.md")));
    EXPECT_FALSE(dropOn("Projects/Web", str("Loose.md")));
    // The prefix is matched with its case, so capitals make this plain text.
    EXPECT_FALSE(dropOn("Projects/Web", str("ZELK-NOTE:Loose.md")));
    EXPECT_FALSE(model->toast());
    // dropOn() expects the row to be the target while the drag is over it, even for a payload
    // refused later. After the drop no row may stay marked.
    EXPECT_FALSE(tree()->targeted());
}

TEST_F(VaultTreeDrops, ANoteMovesOpensTheFolderAndUndoMovesItBack)
{
    open(str("tree"));
    // The folder has to start closed, or finding it open after the drop would prove nothing.
    ASSERT_FALSE(tree()->expanded().contains(str("Projects/Web")));
    EXPECT_TRUE(dropOn("Projects/Web", str("zelk-note:Loose.md")));
    EXPECT_TRUE(QFile::exists(folder.file(str("Projects/Web/Loose.md"))));
    EXPECT_FALSE(QFile::exists(folder.file(str("Loose.md"))));
    EXPECT_TRUE(tree()->expanded().contains(str("Projects/Web")));
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->message, str("Moved to Projects / Web"));
    ASSERT_TRUE(model->toast()->undo);
    // The file has already moved, but the model learns of it later. The row can be looked for only
    // once the snapshot has the note.
    ASSERT_TRUE(waitFor([&] { return model->note(str("Projects/Web/Loose.md")).has_value(); }));
    settle();
    EXPECT_GE(tree()->rowOf(VaultTreeRow::note, str("Projects/Web/Loose.md")), 0);

    model->undoToast();
    settle();
    EXPECT_TRUE(QFile::exists(folder.file(str("Loose.md"))));
    EXPECT_FALSE(QFile::exists(folder.file(str("Projects/Web/Loose.md"))));
    ASSERT_TRUE(waitFor([&] { return model->note(str("Loose.md")).has_value(); }));
}

TEST_F(VaultTreeDrops, ANoteDraggedByTheMouseOntoAFolderRowMovesThereWithUndo)
{
    open(str("tree"));
    // Offscreen no drag loop joins the two halves, so the data the mouse drag carried is kept and
    // handed to dropOn() below.
    const std::unique_ptr<QMimeData> payload = dragRow(noteRow("Loose.md"));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->text(), str("zelk-note:Loose.md"));
    // A drag is no click: nothing was selected for the preview.
    EXPECT_FALSE(tree()->selection());

    EXPECT_TRUE(dropOn("Stuff", *payload));
    EXPECT_TRUE(QFile::exists(folder.file(str("Stuff/Loose.md"))));
    EXPECT_FALSE(QFile::exists(folder.file(str("Loose.md"))));
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->message, str("Moved to Stuff"));
    ASSERT_TRUE(model->toast()->undo);
    ASSERT_TRUE(waitFor([&] { return model->note(str("Stuff/Loose.md")).has_value(); }));
    model->undoToast();
    settle();
    EXPECT_TRUE(QFile::exists(folder.file(str("Loose.md"))));
    EXPECT_FALSE(QFile::exists(folder.file(str("Stuff/Loose.md"))));
}

TEST_F(VaultTreeDrops, AFreeFolderDragsIntoAnotherAndARoleFolderDoesNotDrag)
{
    open(str("tree"));
    // App starts closed, and Sub has no row to drag until it is opened.
    view()->activate(folderRow("Projects/App"));
    const std::unique_ptr<QMimeData> payload = dragRow(folderRow("Projects/App/Sub"));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->text(), str("zelk-folder:Projects/App/Sub"));
    EXPECT_TRUE(dropOn("Stuff", *payload));
    // The folder moves with its contents and keeps its name under the new parent.
    EXPECT_TRUE(QFile::exists(folder.file(str("Stuff/Sub/Deep.md"))));
    EXPECT_FALSE(QDir(folder.file(str("Projects/App/Sub"))).exists());
    EXPECT_TRUE(tree()->expanded().contains(str("Stuff")));

    for (const char *role : {"Projects", "Inbox"})
        EXPECT_FALSE(dragRow(folderRow(role))) << role;
}

TEST_F(VaultTreeDrops, FoldersRefuseThemselvesStayOnTheirParentAndTakeAFreeName)
{
    open(str("tree"));
    view()->activate(folderRow("Projects/App"));
    // Onto itself and onto a folder inside it.
    EXPECT_TRUE(dropOn("Projects/App", str("zelk-folder:Projects/App")));
    EXPECT_EQ(model->errorMessage(), str("A folder can't be moved into itself."));
    // Closed before the next drop, which must raise the same message anew instead of finding the
    // old one.
    dismissError();
    EXPECT_TRUE(dropOn("Projects/App/Sub", str("zelk-folder:Projects/App")));
    EXPECT_EQ(model->errorMessage(), str("A folder can't be moved into itself."));
    // The folder under the drop is opened even though the move was refused.
    EXPECT_TRUE(tree()->expanded().contains(str("Projects/App/Sub")));
    EXPECT_TRUE(QFile::exists(folder.file(str("Projects/App/Sub/Deep.md"))));
    dismissError();

    // Onto its own parent: nothing moves.
    EXPECT_TRUE(dropOn("Projects", str("zelk-folder:Projects/App")));
    // Unlike the two drops before, this one is no error: the folder is already where it was
    // dropped.
    EXPECT_FALSE(model->errorMessage());
    EXPECT_TRUE(QFile::exists(folder.file(str("Projects/App/Spec.md"))));

    // Projects already holds a "Web": the inner one arrives as "Web 2".
    view()->activate(folderRow("Projects/Web"));
    EXPECT_TRUE(dropOn("Projects", str("zelk-folder:Projects/Web/Web")));
    EXPECT_FALSE(model->errorMessage());
    EXPECT_TRUE(QFile::exists(folder.file(str("Projects/Web 2/Old.md"))));
    EXPECT_FALSE(QDir(folder.file(str("Projects/Web/Web"))).exists());
    // Unlike a note's move, this folder's move shows no toast and so offers no undo there.
    EXPECT_FALSE(model->toast());
}

TEST_F(VaultTreeDrops, AFolderPayloadMustNameAFolderOfTheVault)
{
    open(str("tree"));
    // On disk, but not in the snapshot the screen shows; and outside the vault.
    folder.writeText(str("Later/x.md"), str("# x\n"));
    // The payload is checked against the snapshot, so a folder that exists on disk is still
    // refused here.
    EXPECT_FALSE(dropOn("Stuff", str("zelk-folder:Later")));
    EXPECT_FALSE(dropOn("Stuff", str("zelk-folder:../outside")));
    EXPECT_FALSE(dropOn("Stuff", str("zelk-folder:")));
    EXPECT_TRUE(QFile::exists(folder.file(str("Later/x.md"))));
    EXPECT_FALSE(model->errorMessage());
    // The same move of a folder the vault shows is taken.
    model->rescan();
    settle();
    // The same text as in the first drop; only the rescan in between makes it acceptable.
    EXPECT_TRUE(dropOn("Stuff", str("zelk-folder:Later")));
    EXPECT_TRUE(QFile::exists(folder.file(str("Stuff/Later/x.md"))));
}

} // namespace
} // namespace zelk::test
