// The tree's questions over real vaults and the real Trash (trash-list of trash-cli reads the
// test's own XDG_DATA_HOME): a new folder, a note and a folder moved to the Trash, the count
// of a folder's notes, and where the screen goes once the open folder is gone, or not gone.
#include "TreeFixture.h"

#include <QDir>
#include <QFile>

namespace zelk::test {
namespace {

// Asks the tree's questions over a real vault and checks the answer in three places: on disk, in
// the model, and in what trash-list reports. A question sets the model's modal, and nothing is
// created or removed until it is answered or confirmed. After that come the toast or the error
// message, and the route if the removed folder was open. The tree and the notes can catch up later
// than the disk, so those checks wait.
class FolderQuestions : public TreeTest {};

TEST_F(FolderQuestions, ANewFolderOfSpacesKeepsThePrompt)
{
    open(str("tree"));
    choose(folderRow("Projects"), "Create folder");
    ASSERT_TRUE(model->modal());
    EXPECT_EQ(model->modal()->title, str("New folder"));
    EXPECT_FALSE(model->modal()->message);
    EXPECT_EQ(model->modal()->pose, Mascot::Pose::idea);
    // Spaces alone count as no name, so the prompt stays open. The next answer is trimmed, and "
    // Plans " makes the folder "Plans".
    answer(str("   "));
    EXPECT_TRUE(model->modal());
    answer(str("  Plans "));
    EXPECT_FALSE(model->modal());
    EXPECT_TRUE(QDir(folder.file(str("Projects/Plans"))).exists());
    ASSERT_TRUE(waitFor([&] { return tree()->rowOf(VaultTreeRow::folder, str("Projects/Plans")) >= 0; }));
    // The parent's opening is left as it was.
    EXPECT_TRUE(tree()->expanded().contains(str("Projects")));

    // A name that cannot be a folder's is the vault's error, and nothing is made.
    const QStringList before = QDir(folder.file(str("Projects"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    choose(folderRow("Projects"), "Create folder");
    // The listings before and after include hidden entries, so a folder made under this name would
    // be noticed.
    answer(str(".hidden"));
    ASSERT_TRUE(model->errorMessage());
    EXPECT_EQ(*model->errorMessage(), str("That name can't be used for a file."));
    EXPECT_EQ(QDir(folder.file(str("Projects"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(FolderQuestions, RemovingANoteTrashesItThenSaysSo)
{
    open(str("tree"));
    view()->activate(folderRow("Projects/Web"));
    choose(noteRow("Projects/Web/Domain.md"), "Remove note");
    ASSERT_TRUE(model->modal());
    EXPECT_EQ(model->modal()->title, str("Remove note?"));
    EXPECT_EQ(model->modal()->message, str("“Domain” goes to the Trash, so you can still get it back."));
    EXPECT_EQ(model->modal()->pose, Mascot::Pose::think);
    // Asking alone moves nothing, so there is no toast before the confirmation.
    EXPECT_FALSE(model->toast());
    confirm();
    EXPECT_FALSE(QFile::exists(folder.file(str("Projects/Web/Domain.md"))));
    const QString listed = run(str("trash-list"), {});
    // trash-list names the original place of a file. The canonical path is used because the
    // temporary folder may be reached through a symbolic link.
    EXPECT_TRUE(listed.contains(QDir(folder.path()).canonicalPath() + str("/Projects/Web/Domain.md"))) << qPrintable(listed);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->message, str("Moved to Trash"));
    EXPECT_FALSE(model->toast()->undo);
    ASSERT_TRUE(waitFor([&] { return !model->note(str("Projects/Web/Domain.md")); }));
}

TEST_F(FolderQuestions, AFoldersMessageCountsTheNotesOfItsSubfolders)
{
    open(str("tree"));
    view()->activate(folderRow("Projects/Web"));
    choose(folderRow("Projects/App"), "Remove folder");
    ASSERT_TRUE(model->modal());
    EXPECT_EQ(model->modal()->title, str("Remove folder?"));
    EXPECT_EQ(model->modal()->message, str("“App” and what's in it (2 notes) go to the Trash, so you can still get them back."));
    // Drops the question without confirming it, so App and its two notes are still there for the
    // count of Projects.
    model->setModal(std::nullopt);
    settle();
    const std::optional<FolderNode> projects = model->folder(str("Projects"));
    ASSERT_TRUE(projects);
    model->askToRemove(*projects);
    EXPECT_EQ(model->modal()->message, str("“Projects” and what's in it (5 notes) go to the Trash, so you can still get them back."));
}

struct RouteCase
{
    // Also becomes the test's name, so it may hold only letters, digits and underscores, and has
    // to differ from the other cases.
    const char *name;
    const char *removed;
    Route after;
};

// GoogleTest finds this by argument lookup and prints the case's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const RouteCase &row, std::ostream *out) { *out << row.name; }

class FolderQuestionsRoute : public TreeTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(FolderQuestionsRoute, RemovingTheOpenCollectionShowsItsParent)
{
    const RouteCase &row = GetParam();
    open(str("tree"));
    const std::optional<FolderNode> removed = model->folder(str(row.removed));
    ASSERT_TRUE(removed);
    // The folder has to be the open one, since the test is about where the screen goes when its
    // own folder disappears.
    model->setRoute(Route::folder(str(row.removed)));
    settle();
    model->askToRemove(*removed);
    confirm();
    EXPECT_FALSE(QDir(folder.file(str(row.removed))).exists());
    EXPECT_EQ(model->route(), row.after);
    EXPECT_TRUE(run(str("trash-list"), {}).contains(str(row.removed)));
}

// A folder directly under a place returns to that place's screen, and a deeper one to its parent's
// page. Stuff lies at the top outside any place, so its parent is the vault itself, written as an
// empty id. Projects/Web/Web shares its parent's name, which shows that the parent is found by
// path.
INSTANTIATE_TEST_SUITE_P(
    Trash, FolderQuestionsRoute,
    ::testing::Values(RouteCase{"placeFolder", "Projects/App", Route(Route::projects)},
                      RouteCase{"subfolder", "Projects/App/Sub", Route::folder(QStringLiteral("Projects/App"))},
                      RouteCase{"unplacedTop", "Stuff", Route::folder(QString())},
                      RouteCase{"deeper", "Projects/Web/Web", Route::folder(QStringLiteral("Projects/Web"))}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderQuestions, AFailedRemovalKeepsTheScreenAndSaysNothingMoved)
{
    open(str("tree"));
    const std::optional<FolderNode> sub = model->folder(str("Projects/App/Sub"));
    ASSERT_TRUE(sub);
    model->setRoute(Route::folder(sub->id));
    settle();
    // A folder that cannot be taken out of its parent.
    QFile::setPermissions(folder.file(str("Projects/App")), QFile::ReadOwner | QFile::ExeOwner);
    {
        ObeyPermissions obey;
        model->askToRemove(*sub);
        confirm();
    }
    // Gives the write permission back before any check, so the folder can be changed and cleared
    // away again whatever the outcome.
    QFile::setPermissions(folder.file(str("Projects/App")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(model->errorMessage());
    EXPECT_TRUE(QDir(folder.file(str("Projects/App/Sub"))).exists());
    // The route may only move to the parent after a removal that worked. Here the folder still
    // exists, so its page stays open.
    EXPECT_EQ(model->route(), Route::folder(str("Projects/App/Sub")));
    EXPECT_FALSE(model->toast());
}

} // namespace
} // namespace zelk::test
