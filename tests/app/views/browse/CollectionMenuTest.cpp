// The collection menu over real vaults: its entries under PARA and under an organisation with
// no other places, a rename that keeps the open collection screen on the folder, and moves,
// one into an archive folder that does not exist yet.
#include "TreeFixture.h"

#include "views/browse/CollectionMenu.h"
#include "vault/Organization.h"

#include <QDir>
#include <QFile>

namespace zelk::test {
namespace {

using ::testing::ElementsAre;

class CollectionMenuTest : public TreeTest
{
protected:
    std::unique_ptr<QMenu> menuOf(const char *id)
    {
        const std::optional<FolderNode> found = model->folder(str(id));
        EXPECT_TRUE(found) << id;
        auto menu = std::make_unique<QMenu>();
        if (found)
            CollectionMenu::fill(*menu, model.get(), *found);
        return menu;
    }
};

class CollectionMenuEntries : public CollectionMenuTest {};

TEST_F(CollectionMenuEntries, UnderParaListsEveryOtherPlaceButTheInbox)
{
    open(str("tree"));
    EXPECT_THAT(entries(*menuOf("Projects/Web")),
                ElementsAre(str("Rename"), str("Icon"), str("Move to Areas"), str("Move to Resources"), str("Move to Archive"),
                            str("—"), str("Remove folder")));
    EXPECT_THAT(entries(*menuOf("Areas/Health")),
                ElementsAre(str("Rename"), str("Icon"), str("Move to Projects"), str("Move to Resources"), str("Move to Archive"),
                            str("—"), str("Remove folder")));
    // A folder of no role is offered every place but the Inbox.
    EXPECT_THAT(entries(*menuOf("Stuff")),
                ElementsAre(str("Rename"), str("Icon"), str("Move to Projects"), str("Move to Areas"), str("Move to Resources"),
                            str("Move to Archive"), str("—"), str("Remove folder")));
}

TEST_F(CollectionMenuEntries, WithoutOtherPlacesOnlyTheFixedEntriesRemain)
{
    Organization organization;
    organization.method = Organization::Method::custom;
    organization.places = {{Bucket::inbox, str("Inbox")}, {Bucket::projects, str("Projects")}};
    copyFolder(fixturePath(str("tree")), folder.path());
    folder.write(Organization::fileName(), organization.encode());
    openFolder();
    EXPECT_THAT(entries(*menuOf("Projects/Web")), ElementsAre(str("Rename"), str("Icon"), str("—"), str("Remove folder")));
    // The custom method names the place's own folder.
    EXPECT_THAT(entries(*menuOf("Stuff")), ElementsAre(str("Rename"), str("Icon"), str("Move to Projects"), str("—"), str("Remove folder")));
}

TEST_F(CollectionMenuEntries, IconNamesTheFolderForThePicker)
{
    open(str("tree"));
    trigger(*menuOf("Projects/Web"), str("Icon"));
    ASSERT_TRUE(model->iconFolder());
    EXPECT_EQ(model->iconFolder()->id, str("Projects/Web"));
}

class CollectionMenuMoves : public CollectionMenuTest {};

TEST_F(CollectionMenuMoves, ARenameKeepsTheOpenCollectionOnTheFolder)
{
    open(str("tree"));
    model->setRoute(Route::folder(str("Projects/Web")));
    settle();
    trigger(*menuOf("Projects/Web"), str("Rename"));
    ASSERT_TRUE(model->modal());
    EXPECT_EQ(model->modal()->title, str("Rename “Web”"));
    EXPECT_EQ(model->modal()->message, str("Notes inside and links to them stay as they are."));
    answer(str("Site"));
    EXPECT_TRUE(QFile::exists(folder.file(str("Projects/Site/Domain.md"))));
    EXPECT_EQ(model->route(), Route::folder(str("Projects/Site")));
    // The note's text and the links to it stay as they were.
    EXPECT_EQ(folder.read(str("Projects/Site/Design.md")), fixture(str("tree/Projects/Web/Design.md")));

    // From another screen the route stays.
    settle();
    model->setRoute(Route::allNotes);
    settle();
    trigger(*menuOf("Projects/App"), str("Rename"));
    answer(str("Tool"));
    EXPECT_TRUE(QDir(folder.file(str("Projects/Tool"))).exists());
    EXPECT_EQ(model->route(), Route(Route::allNotes));

    // A taken name is the vault's error: nothing moves, the route stays.
    settle();
    model->setRoute(Route::folder(str("Projects/Tool")));
    trigger(*menuOf("Projects/Tool"), str("Rename"));
    answer(str("Site"));
    EXPECT_EQ(model->errorMessage(), str("There's already a folder with that name here."));
    EXPECT_EQ(model->route(), Route::folder(str("Projects/Tool")));
}

TEST_F(CollectionMenuMoves, AMoveIntoAMissingArchiveCreatesIt)
{
    open(str("tree"));
    ASSERT_FALSE(QDir(folder.file(str("Archive"))).exists());
    model->setRoute(Route::folder(str("Projects/Web")));
    settle();
    trigger(*menuOf("Projects/Web"), str("Move to Archive"));
    EXPECT_TRUE(QFile::exists(folder.file(str("Archive/Web/Domain.md"))));
    EXPECT_FALSE(QDir(folder.file(str("Projects/Web"))).exists());
    EXPECT_EQ(model->route(), Route::folder(str("Archive/Web")));
    settle();
    // Into a role folder that holds the name already: " 2".
    QDir(folder.path()).mkpath(str("Areas/App"));
    model->rescan();
    trigger(*menuOf("Projects/App"), str("Move to Areas"));
    EXPECT_TRUE(QFile::exists(folder.file(str("Areas/App 2/Spec.md"))));
}

} // namespace
} // namespace zelk::test
