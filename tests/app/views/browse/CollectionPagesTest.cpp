// A collection's page and the archive over vaults dated with touch: the context card's place,
// the status line, the notes and next steps, a folder moved away with mv, the archive's rows,
// loose notes and restoring into the projects folder.
#include "CollectionsFixture.h"

#include "design/Paged.h"

#include <QFileInfo>

namespace zelk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks a collection's page and the archive screen by setting the model's route and reading the
// widgets that come up. Each test lays out and dates its files first, then calls openFolder, and
// only then asks for a screen, so the vault is read with its final dates. Widgets are found by
// object name and told apart by accessible name, and hidden ones are skipped. The archive's
// helpers set the route again on each call, so they look at the current screen even after a
// restore has changed it.
class CollectionDetail : public CollectionsTest
{
protected:
    CollectionDetailView *detail(const char *id)
    {
        show(Route::folder(str(id)));
        return screen<CollectionDetailView>();
    }
    // The names come in the order findChildren meets the widgets, so comparing with ElementsAre
    // checks the order of the steps as well as their number.
    static QStringList steps(const QWidget *view)
    {
        QStringList shown;
        for (const QWidget *step : named<QWidget>(view, "nextStep"))
            shown << step->accessibleName();
        return shown;
    }
};

class ArchiveScreen : public CollectionsTest
{
protected:
    ArchiveView *archive()
    {
        show(Route::archive);
        return screen<ArchiveView>();
    }
    // Joins each row's name and count into one text, such as "Old blog: 1 note". A row without a
    // count label gives an empty count through value(0), so the comparison fails instead of
    // reading past the list.
    QStringList rows()
    {
        QStringList shown;
        for (const QWidget *row : named<QWidget>(archive(), "archivedRow"))
            shown << row->accessibleName() + str(": ") + labels(row, "archivedCount").value(0);
        return shown;
    }
    void restore(const char *name)
    {
        // Returning with the first match means no other row pointer is touched after the click,
        // which may change the list. An unknown name falls through to a failure that does not stop
        // the test.
        for (QWidget *row : named<QWidget>(archive(), "archivedRow"))
            if (row->accessibleName() == str(name))
                return click(named<QWidget>(row, "restore").value(0));
        ADD_FAILURE() << "no row " << name;
    }
};

TEST_F(CollectionDetail, TheContextCardsPlaceIsOnlyDirectlyUnderProjects)
{
    copyDated("collections");
    openFolder();
    EXPECT_THAT(labels(detail("Projects/Website"), "projectContext"), ElementsAre(str("Project context")));
    // Being somewhere below Projects is not enough: this folder is one level too deep. Health,
    // next, has the right depth but the wrong place.
    EXPECT_THAT(labels(detail("Projects/Website/Assets"), "projectContext"), IsEmpty());
    EXPECT_THAT(labels(detail("Areas/Health"), "projectContext"), IsEmpty());
}

TEST_F(CollectionDetail, AProjectTellsItsStatusOthersOnlyTheirLastEdit)
{
    // Three days is well short of the fourteen at which a project counts as stalled, so Website
    // reads as active.
    copyDated("collections", 3);
    openFolder();
    const QString edited = DisplayText::relativeLabel(daysAgo(3), model->now());
    CollectionDetailView *view = detail("Projects/Website");
    EXPECT_THAT(labels(view, "statusLine"), ElementsAre(str("Active, last edited ") + edited));
    EXPECT_EQ(named<StatusDot>(view, "statusDot").size(), 1);
    // The context note is left out of the notes.
    EXPECT_THAT(labels(view, "notesCount"), ElementsAre(str("Notes (2)")));

    view = detail("Projects/Website/Assets");
    EXPECT_THAT(labels(view, "statusLine"), ElementsAre(str("Last edited ") + edited));
    EXPECT_TRUE(named<StatusDot>(view, "statusDot").isEmpty());
    EXPECT_THAT(labels(detail("Areas/Health"), "statusLine"), ElementsAre(str("Last edited ") + edited));
}

TEST_F(CollectionDetail, NextStepsAreTheFirstEightNewestNotesFirst)
{
    // Each note has five open steps. The newer one gives all five, its ticked line being skipped,
    // and the older one fills the remaining three places, so o4 and o5 are cut.
    write(str("Projects/Busy/Old.md"), str("# Old\n\n- [ ] o1\n- [ ] o2\n- [ ] o3\n- [ ] o4\n- [ ] o5\n"), daysAgo(5));
    write(str("Projects/Busy/New.md"), str("# New\n\n- [ ] n1\n- [x] done\n- [ ] n2\n- [ ] n3\n- [ ] n4\n- [ ] n5\n"), daysAgo(1));
    openFolder();
    CollectionDetailView *view = detail("Projects/Busy");
    EXPECT_THAT(steps(view), ElementsAre(str("n1"), str("n2"), str("n3"), str("n4"), str("n5"), str("o1"), str("o2"), str("o3")));
    ASSERT_NE(view->notesList(), nullptr);
    QStringList order;
    for (int row = 0; row < view->notesList()->model()->rowCount(); ++row)
        order << view->notesList()->model()->index(row, 0).data(Qt::DisplayRole).toString();
    EXPECT_THAT(order, ElementsAre(str("New"), str("Old")));

    // Index 5 is o1, the first step from the older note, so the route has to follow the step's own
    // note and not simply the newest.
    click(named<QWidget>(view, "nextStep").value(5));
    EXPECT_EQ(model->route(), Route::noteWith(str("Projects/Busy/Old.md")));
}

TEST_F(CollectionDetail, AFolderWithOnlyItsContextNoteHasNoNotesAndNoSteps)
{
    // The open task would show up as a step if the context note were counted like other notes.
    write(str("Projects/Solo/Context.md"), str("---\nzelk: true\n---\n# Context\n\n- [ ] Not a step\n"), daysAgo(1));
    openFolder();
    CollectionDetailView *view = detail("Projects/Solo");
    EXPECT_THAT(labels(view, "notesCount"), ElementsAre(str("Notes (0)")));
    EXPECT_THAT(labels(view, "noSteps"), ElementsAre(str("None right now")));
    EXPECT_TRUE(labels(view, "statusLine").isEmpty());
}

TEST_F(CollectionDetail, AFolderMovedAwayIsGone)
{
    copyDated("collections");
    openFolder();
    // Called only to put the route on the folder, so that the reload finds the open page's folder
    // missing.
    detail("Projects/Garden");
    run(str("mv"), {folder.file(str("Projects/Garden")), folder.file(str("Areas/Garden"))});
    reload();
    CollectionDetailView *view = screen<CollectionDetailView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->page(), nullptr);
    EXPECT_THAT(labels(view, "folderGone"), ElementsAre(str("This folder is gone")));
}

TEST_F(CollectionDetail, NewNoteWritesIntoTheFolder)
{
    copyDated("collections");
    openFolder();
    CollectionDetailView *view = detail("Projects/Garden");
    ASSERT_NE(view, nullptr);
    click(view->findChild<QWidget *>(QStringLiteral("newNote")));
    // The target folder is kept in the model, not in the route, so both are checked.
    EXPECT_EQ(model->newNoteFolder(), str("Projects/Garden"));
    EXPECT_EQ(model->route(), Route(Route::newNote));
}

TEST_F(ArchiveScreen, CollectionsAloneShowOnlyTheirRows)
{
    copyDated("collections");
    // Without the loose note only collections are left. The empty folder shows that a collection
    // needs no notes to get a row.
    QFile::remove(folder.file(str("Archive/Loose note.md")));
    folder.mkdir(str("Archive/Empty"));
    openFolder();
    EXPECT_THAT(rows(), ElementsAre(str("Empty: 0 notes"), str("Old blog: 1 note")));
    EXPECT_EQ(archive()->looseNotes(), nullptr);
    EXPECT_TRUE(labels(archive(), "nothingArchived").isEmpty());
    EXPECT_THAT(texts(archive()), testing::Contains(str("Finished or paused. Nothing is deleted, and everything stays searchable.")));
}

TEST_F(ArchiveScreen, LooseNotesAloneShowOnlyTheList)
{
    copyDated("collections");
    QDir(folder.file(str("Archive/Old blog"))).removeRecursively();
    openFolder();
    EXPECT_THAT(rows(), IsEmpty());
    ASSERT_NE(archive()->looseNotes(), nullptr);
    EXPECT_THAT(pluck(archive()->looseNotes()->notes()->notes(), &Note::title), ElementsAre(str("Loose note")));
    EXPECT_TRUE(labels(archive(), "nothingArchived").isEmpty());
}

TEST_F(ArchiveScreen, NoArchiveFolderHasNothingArchived)
{
    write(str("Projects/A/B.md"), str("# B\n"), daysAgo(1));
    openFolder();
    EXPECT_THAT(labels(archive(), "nothingArchived"), ElementsAre(str("Nothing archived yet")));
}

TEST_F(ArchiveScreen, RestoringWithoutAProjectsFolderMakesProjects)
{
    write(str("Archive/Old blog/Post.md"), str("# Post\n"), daysAgo(1));
    openFolder();
    restore("Old blog");
    EXPECT_TRUE(QFileInfo::exists(folder.file(str("Projects/Old blog/Post.md"))));
    EXPECT_THAT(rows(), IsEmpty());
    EXPECT_FALSE(model->errorMessage());
}

TEST_F(ArchiveScreen, RestoringOntoATakenNameGivesTheNextNumber)
{
    copyDated("collections");
    // The name is taken before the restore, so the archived folder arrives as "Old blog 2".
    // Checking both files shows that the two folders were not merged.
    write(str("Projects/Old blog/Draft.md"), str("# Draft\n"), daysAgo(1));
    openFolder();
    restore("Old blog");
    EXPECT_TRUE(QFileInfo::exists(folder.file(str("Projects/Old blog 2/Post.md"))));
    EXPECT_TRUE(QFileInfo::exists(folder.file(str("Projects/Old blog/Draft.md"))));
    EXPECT_FALSE(model->errorMessage());
}

} // namespace
} // namespace zelk::test
