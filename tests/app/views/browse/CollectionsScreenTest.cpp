// Projects, areas and topics over vaults dated with touch: statuses, quiet areas, the titles,
// the topic columns, a new collection, the layout choice, and the folder cards.
#include "CollectionsFixture.h"

#include "design/FolderArt.h"
#include "design/ScrollPage.h"

#include <QApplication>
#include <QFileInfo>
#include <QScrollBar>

namespace zelk::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives the projects, areas and resources screens over dated vaults, in both the list and the
// folder card layout. A test writes its files, and a stored layout if it needs one, before the
// vault is opened and the route set, since the view takes both from there. Texts, rows and cards
// are then read by name, and clicks are checked through the model's route or the stored settings.
// A switch of layout or route can put up another view, so tests ask for the screen again
// afterwards instead of keeping an old pointer.
class CollectionsScreen : public CollectionsTest
{
protected:
    CollectionsView *collections(Route::Kind kind)
    {
        show(kind);
        return screen<CollectionsView>();
    }
    // The widget named `name` whose accessible name is `collection`.
    template<typename Widget>
    static Widget *of(const QWidget *screen, const char *name, const char *collection)
    {
        for (Widget *widget : named<Widget>(screen, name))
            if (widget->accessibleName() == str(collection))
                return widget;
        // A miss fails the test but does not stop it, and the caller gets null.
        ADD_FAILURE() << "no " << name << " for " << collection;
        return nullptr;
    }
};

class FolderCards : public CollectionsScreen
{
protected:
    // Relies on folders being the default layout for projects. With the list layout stored, the
    // view has no grid and this returns null after a failed expectation.
    FolderGrid *grid()
    {
        CollectionsView *view = collections(Route::projects);
        EXPECT_NE(view->grid(), nullptr);
        return view->grid();
    }
    // Sends the enter event straight to the card, so the result does not hang on where the real
    // pointer is. sendEvent is synchronous: the card has handled it when this returns.
    static void hover(QWidget *card)
    {
        QEnterEvent enter(QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)), card->mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(card, &enter);
    }
};

TEST_F(CollectionsScreen, AnAreaGoesQuietAtThirtyDays)
{
    // daysAgo adds an hour to the whole days, so these notes are 29 and 30 full days old with time
    // to spare, one on each side of the limit.
    write(str("Areas/Recent/Walk.md"), str("# Walk\n"), daysAgo(29));
    write(str("Areas/Old/Tax.md"), str("# Tax\n"), daysAgo(30));
    openFolder();
    CollectionsView *view = collections(Route::areas);
    EXPECT_EQ(view->layout(), CollectionLayout::list);
    QWidget *recent = of<QWidget>(view, "areaCard", "Recent");
    QWidget *old = of<QWidget>(view, "areaCard", "Old");
    ASSERT_TRUE(recent && old);
    EXPECT_THAT(labels(recent, "areaDetail"), ElementsAre(str("note, touched 29 days ago")));
    EXPECT_TRUE(named<StatusDot>(recent, "quietDot").isEmpty());
    EXPECT_THAT(labels(old, "areaDetail"), ElementsAre(str("note, quiet for 30 days")));
    EXPECT_EQ(named<StatusDot>(old, "quietDot").size(), 1);
    EXPECT_THAT(texts(view), Contains(str("2 areas")));
    EXPECT_THAT(texts(view), Contains(str("Things you keep up, with no finish line. One has gone quiet.")));
}

TEST_F(CollectionsScreen, AreaTextsTellTheirActivity)
{
    const QDateTime now = QDateTime::currentDateTime();
    CollectionSummary item;
    item.folder.notes = {Note(), Note()};
    // Without any activity the text says "none yet" even when the quiet flag is set, and such an
    // area counts as quiet.
    EXPECT_EQ(CollectionsView::detail(item, true, now), str("notes, none yet"));
    EXPECT_TRUE(CollectionsView::isQuiet(item, now));
    item.lastActivity = now.addSecs(-60);
    EXPECT_EQ(CollectionsView::detail(item, false, now), str("notes, touched today"));
    item.lastActivity = daysAgo(3);
    // Unlike detail, areaDetail puts the number in front and works out for itself whether the area
    // is quiet.
    EXPECT_EQ(CollectionsView::areaDetail(item, now), str("2 notes, touched 3 days ago"));
    item.lastActivity = daysAgo(45);
    // The same summary twice is enough for the plural wording. A single quiet area is written as
    // "One has gone quiet".
    QList<CollectionSummary> two{item, item};
    EXPECT_EQ(CollectionsView::subtitle(Bucket::areas, two, now), str("Things you keep up, with no finish line. 2 have gone quiet."));
}

TEST_F(CollectionsScreen, ProjectsTableTellsStatusStepsAndActivity)
{
    // Has to be stored before the view is made, because projects otherwise come up as folder cards
    // without rows.
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("projectsLayout"), QStringLiteral("list"));
    write(str("Projects/Fresh/Plan.md"), str("# Plan\n\n- [x] One\n- [x] Two\n- [ ] Three\n- [ ] Four\n- [ ] Five\n"), daysAgo(2));
    write(str("Projects/Stale/Idea.md"), str("# Idea\n"), daysAgo(14));
    // Twenty days would make a project stalled, but with every step ticked it is done, whatever
    // its age.
    write(str("Projects/Finished/List.md"), str("# List\n\n- [x] All of it\n"), daysAgo(20));
    // A folder without notes has no last activity: it is stalled, and its date cell reads "Never".
    folder.mkdir(str("Projects/Empty"));
    openFolder();
    CollectionsView *view = collections(Route::projects);
    ASSERT_EQ(view->grid(), nullptr);
    // A missing row gives an empty list, so the matcher fails with a readable message instead of a
    // crash on a null row.
    const auto cells = [&](const char *project) {
        ProjectRow *row = of<ProjectRow>(view, "projectRow", project);
        return row ? row->cells() : QStringList();
    };
    // Name, status, steps, notes, last activity.
    EXPECT_THAT(cells("Fresh"), ElementsAre(str("Fresh"), str("Active"), str("2 of 5"), str("1"),
                                            DisplayText::relativeLabel(daysAgo(2), model->now())));
    // Two of five steps is 0.4, which fills 4 parts of the meter. Stale has no steps and therefore
    // no meter at all.
    EXPECT_EQ(of<ProjectRow>(view, "projectRow", "Fresh")->meter()->filled(), 4);
    EXPECT_THAT(cells("Stale"), ElementsAre(str("Stale"), str("Stalled"), str("No steps"), str("1"), testing::_));
    EXPECT_EQ(of<ProjectRow>(view, "projectRow", "Stale")->meter(), nullptr);
    EXPECT_THAT(cells("Finished").value(1), str("Done"));
    EXPECT_THAT(cells("Empty"), ElementsAre(str("Empty"), str("Stalled"), str("No steps"), str("0"), str("Never")));
    EXPECT_THAT(texts(view), Contains(str("4 projects")));
    // Fresh is active, Stale and Empty are stalled, and Finished is done, which adds up to the
    // four projects in the title.
    EXPECT_THAT(texts(view), Contains(str("Things with an end. 1 active, 2 stalled, 1 done.")));

    click(of<QWidget>(view, "projectRow", "Stale"));
    EXPECT_EQ(model->route(), Route::folder(str("Projects/Stale")));
}

TEST_F(CollectionsScreen, ManyProjectsMakeNoRowPerProject)
{
    // A short and a long projects table: the long one holds no more rows than the short one,
    // and fewer than it lists.
    const auto rowsFor = [this](int projects) {
        // The vault lives only as long as this call, so the widgets and the model that use it are
        // taken down before the lambda returns.
        TempFolder vault;
        for (int i = 0; i < projects; ++i)
            vault.writeText(QStringLiteral("Projects/P %1/Plan.md").arg(i, 3, 10, QLatin1Char('0')), str("# Plan\n"));
        QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("projectsLayout"), QStringLiteral("list"));
        model = std::make_unique<AppModel>();
        model->setVault(Vault(vault.path()));
        model->rescan();
        showRoot();
        CollectionsView *view = collections(Route::projects);
        EXPECT_THAT(texts(view), Contains(QStringLiteral("%1 projects").arg(projects)));
        const int made = int(named<ProjectRow>(view, "projectRow").size());
        // The widgets go before the model they show.
        root.reset();
        model.reset();
        settle();
        return made;
    };
    const int few = rowsFor(40);
    const int lots = rowsFor(300);
    EXPECT_GT(few, 0);
    // Both tables are longer than the window, so the number of rows must depend on the window and
    // not on the projects. The next check proves that even the short table did not get a row for
    // each project.
    EXPECT_EQ(lots, few);
    EXPECT_LT(lots, 40);
}

TEST_F(CollectionsScreen, AProjectScrolledIntoSightIsItsOwnAndOpensIt)
{
    // The zero-padded number keeps the names in numeric order when sorted as text, so the last row
    // is known to be "P 119".
    for (int i = 0; i < 120; ++i)
        folder.writeText(QStringLiteral("Projects/P %1/Plan.md").arg(i, 3, 10, QLatin1Char('0')), str("# Plan\n"));
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(QStringLiteral("projectsLayout"), QStringLiteral("list"));
    openFolder();
    CollectionsView *view = collections(Route::projects);
    QScrollBar *scroll = view->page()->verticalScrollBar();
    // Jumps to the end in one step, without passing the rows between.
    scroll->setValue(scroll->maximum());
    settle();
    // Positions are compared in the viewport's coordinates, since a row can exist and still lie
    // outside the part on show.
    QWidget *sight = view->page()->viewport();
    ProjectRow *lowest = nullptr;
    for (ProjectRow *row : named<ProjectRow>(view, "projectRow")) {
        const QRect shown(row->mapTo(sight, QPoint()), row->size());
        // Of the rows that touch the viewport, the one with the greatest y is kept, which is the
        // last one in sight.
        if (row->isVisible() && sight->rect().intersects(shown) && (!lowest || shown.y() > lowest->mapTo(sight, QPoint()).y()))
            lowest = row;
    }
    ASSERT_NE(lowest, nullptr);
    EXPECT_EQ(lowest->cells().value(0), str("P 119"));
    // The click must open the project the row shows now, not one that stood there before the
    // scroll.
    click(lowest);
    EXPECT_EQ(model->route(), Route::folder(str("Projects/P 119")));
}

TEST_F(CollectionsScreen, ProjectTurnsStalledAtFourteenDays)
{
    // Taken before the files are written, so their dates are counted from a slightly later moment.
    // The extra hour in daysAgo makes up for that, and the older note is still fourteen full days
    // old.
    const QDateTime now = QDateTime::currentDateTime();
    write(str("Projects/Thirteen/A.md"), str("# A\n"), daysAgo(13));
    write(str("Projects/Fourteen/B.md"), str("# B\n"), daysAgo(14));
    openFolder();
    QStringList words;
    for (const CollectionSummary &item : Insights::collections(Bucket::projects, model->snapshot()))
        words << item.name() + str(": ") + CollectionsView::projectDetail(item, now);
    // The collections come by name: Fourteen stands first although its note is the older one.
    EXPECT_THAT(words, ElementsAre(str("Fourteen: Stalled · 1 note"), str("Thirteen: Active · 1 note")));
}

TEST_F(CollectionsScreen, TitlesCountCollectionsAndResourcesOnlyUnderPara)
{
    write(str("Projects/Only/A.md"), str("# A\n"), daysAgo(1));
    write(str("Resources/Topic/B.md"), str("# B\n"), daysAgo(1));
    openFolder();
    EXPECT_THAT(texts(collections(Route::projects)), Contains(str("1 project")));
    EXPECT_THAT(texts(collections(Route::resources)), Contains(str("1 resource")));
    EXPECT_THAT(texts(collections(Route::resources)), Contains(str("Reference for later, grouped by topic")));

    // Names another method and its places. Under it the resources title counts notes, where it
    // counted topics before. The vault is already open, so the change is only seen after the
    // reload.
    folder.writeText(str(".zelk/organization.json"),
                     str(R"({"method":"zelk","places":[{"role":"Inbox","folder":"Inbox"},{"role":"Resources","folder":"Resources"},)"
                         R"({"role":"Projects","folder":"Projects"}]})"));
    reload();
    EXPECT_THAT(texts(collections(Route::resources)), Contains(str("1 note")));
}

TEST_F(CollectionsScreen, TopicsListTheirNewestThree)
{
    copyDated("collections", 5);
    // These dates must come after copyDated, which sets every file to five days. Pasta becomes the
    // oldest of the four and is the one left out of the newest three.
    date(str("Resources/Cooking/Soup.md"), daysAgo(1));
    date(str("Resources/Cooking/Pasta.md"), daysAgo(9));
    folder.mkdir(str("Resources/Empty"));
    openFolder();
    CollectionsView *view = collections(Route::resources);
    QWidget *cooking = of<QWidget>(view, "topic", "Cooking");
    QWidget *travel = of<QWidget>(view, "topic", "Travel");
    QWidget *empty = of<QWidget>(view, "topic", "Empty");
    ASSERT_TRUE(cooking && travel && empty);
    QStringList newest;
    for (QWidget *row : named<QWidget>(cooking, "topicNote"))
        newest << row->accessibleName();
    // Soup is newest; Bread and Curry share a date and keep their folder order.
    EXPECT_THAT(newest, ElementsAre(str("Soup"), str("Bread"), str("Curry")));
    ASSERT_EQ(named<QWidget>(cooking, "topicAll").size(), 1);
    // The link counts all the notes of the topic, including the three already listed.
    EXPECT_EQ(named<QWidget>(cooking, "topicAll").first()->accessibleName(), str("View all 4"));
    // Exactly three notes fit in the column, so there is nothing more to open and no link.
    EXPECT_EQ(named<QWidget>(travel, "topicNote").size(), 3);
    EXPECT_TRUE(named<QWidget>(travel, "topicAll").isEmpty());
    EXPECT_TRUE(named<QWidget>(empty, "topicNote").isEmpty());
    EXPECT_THAT(labels(empty, "topicEmpty"), ElementsAre(str("Nothing here yet")));

    click(named<QWidget>(cooking, "topicAll").first());
    EXPECT_EQ(model->route(), Route::folder(str("Resources/Cooking")));
}

TEST_F(CollectionsScreen, NewProjectLandsInTheNumberedProjectsFolder)
{
    // The number in front does not keep the folder from being the projects folder. The new
    // collection must go inside it, and no second "Projects" may appear beside it.
    write(str("01 Projects/Old/A.md"), str("# A\n"), daysAgo(1));
    openFolder();
    CollectionsView *view = collections(Route::projects);
    click(view->findChild<QWidget *>(QStringLiteral("newCollection")));
    answer(str("Launch"));
    settle();
    EXPECT_TRUE(QFileInfo(folder.file(str("01 Projects/Launch"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder.file(str("Projects"))));
    ASSERT_NE(screen<CollectionsView>()->grid(), nullptr);
    // The new folder has no notes yet but is listed along with Old.
    EXPECT_EQ(screen<CollectionsView>()->grid()->items().size(), 2);
}

TEST_F(CollectionsScreen, NoCollectionsStillShowTheHeader)
{
    // The vault has no projects folder at all, yet the title, the tally and the layout picker must
    // still be there.
    write(str("Inbox/A.md"), str("# A\n"), daysAgo(1));
    openFolder();
    CollectionsView *view = collections(Route::projects);
    EXPECT_THAT(texts(view), Contains(str("0 projects")));
    EXPECT_THAT(texts(view), Contains(str("Things with an end. 0 active, 0 stalled, 0 done.")));
    EXPECT_THAT(texts(view), Contains(str("Nothing here yet")));
    EXPECT_NE(view->picker(), nullptr);
}

TEST_F(FolderCards, StoredLayoutsFallBackToTheirDefaults)
{
    QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
    EXPECT_EQ(CollectionsView::storedLayout(Bucket::projects), CollectionLayout::folders);
    EXPECT_EQ(CollectionsView::storedLayout(Bucket::areas), CollectionLayout::list);
    // Neither word is a valid layout: "Grid" is unknown and "List" has the wrong case. Areas would
    // show a list either way, so the last check asks the parser directly whether a capital letter
    // is refused.
    settings.setValue(QStringLiteral("projectsLayout"), QStringLiteral("Grid"));
    settings.setValue(QStringLiteral("areasLayout"), QStringLiteral("List"));
    settings.sync();
    EXPECT_EQ(CollectionsView::storedLayout(Bucket::projects), CollectionLayout::folders);
    EXPECT_EQ(CollectionsView::storedLayout(Bucket::areas), CollectionLayout::list);
    EXPECT_FALSE(collectionLayoutFromRawValue(u"Folders"));
}

TEST_F(FolderCards, ThePickerSwitchesAndRemembers)
{
    copyDated("collections");
    openFolder();
    CollectionsView *view = collections(Route::projects);
    ASSERT_NE(view->grid(), nullptr);
    click(view->picker()->option(CollectionLayout::list));
    settle();
    // Looked up again, since the switch can replace the view the pointer came from.
    view = screen<CollectionsView>();
    EXPECT_EQ(view->grid(), nullptr);
    EXPECT_EQ(named<QWidget>(view, "projectRow").size(), 3);
    EXPECT_EQ(QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(QStringLiteral("projectsLayout")).toString(), str("list"));
    EXPECT_TRUE(view->picker()->option(CollectionLayout::list)->isSelected());

    // Areas keep their choice under a key of their own, so switching projects to the list leaves
    // them alone.
    view = collections(Route::areas);
    click(view->picker()->option(CollectionLayout::folders));
    settle();
    ASSERT_NE(screen<CollectionsView>()->grid(), nullptr);
    EXPECT_EQ(QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).value(QStringLiteral("areasLayout")).toString(), str("folders"));
}

TEST_F(FolderCards, PapersAreTheThreeNewestNotesSubfoldersIncluded)
{
    write(str("Projects/Big/Own old.md"), str("# Own old\n"), daysAgo(10));
    write(str("Projects/Big/Own new.md"), str("# Own new\n"), daysAgo(2));
    write(str("Projects/Big/Own same.md"), str("# Own same\n"), daysAgo(4));
    // Only a first date: it is replaced below by that of "Own same", because two calls of daysAgo
    // can fall on either side of a second.
    write(str("Projects/Big/Sub/Deep same.md"), str("# Deep same\n"), daysAgo(4));
    write(str("Projects/Big/Sub/Deep newest.md"), str("# Deep newest\n"), daysAgo(1));
    write(str("Projects/Small/Lone.md"), str("# Lone\n"), daysAgo(1));
    folder.mkdir(str("Projects/None"));
    // Equal to the second: an equal date keeps the folder's own note first.
    date(str("Projects/Big/Sub/Deep same.md"), QFileInfo(folder.file(str("Projects/Big/Own same.md"))).lastModified());
    openFolder();
    FolderGrid *cards = grid();
    ASSERT_NE(cards, nullptr);
    const auto titles = [](FolderCard *card) {
        QStringList shown;
        for (const auto &[paper, slot] : card->art()->placedPapers())
            shown << paper.title;
        // Sorted because placed papers need not come in date order. This compares which papers are
        // shown, while the order by date is checked on papers().
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    QStringList newest;
    for (const FolderArt::Paper &paper : cards->card(str("Projects/Big"))->art()->papers())
        newest << paper.title;
    // The card's art knows all five notes, newest first, but only the first three get a place.
    EXPECT_THAT(newest, ElementsAre(str("Deep newest"), str("Own new"), str("Own same"), str("Deep same"), str("Own old")));
    EXPECT_THAT(titles(cards->card(str("Projects/Big"))), ElementsAre(str("Deep newest"), str("Own new"), str("Own same")));
    EXPECT_THAT(titles(cards->card(str("Projects/Small"))), ElementsAre(str("Lone")));
    EXPECT_THAT(titles(cards->card(str("Projects/None"))), IsEmpty());
    EXPECT_THAT(labels(cards->card(str("Projects/Big")), "cardDetail"), ElementsAre(str("Active · 5 notes")));
}

TEST_F(FolderCards, AHoveredCardStaysClosedWhileAnotherWindowIsActive)
{
    copyDated("collections");
    openFolder();
    FolderCard *card = grid()->card(str("Projects/Website"));
    ASSERT_NE(card, nullptr);
    // A second window takes the activation away from the card's window without hiding it.
    QWidget other;
    other.resize(200, 200);
    other.show();
    QApplication::setActiveWindow(&other);
    settle();
    ASSERT_FALSE(card->window()->isActiveWindow());
    hover(card);
    settle();
    // The hover is remembered although the card stays closed. Activating the window is then enough
    // to open it, with no new enter event.
    EXPECT_TRUE(card->isHovering());
    EXPECT_FALSE(card->art()->isOpen());

    QApplication::setActiveWindow(card->window());
    settle();
    EXPECT_TRUE(card->art()->isOpen());
}

TEST_F(FolderCards, ReducedMotionOpensWithoutFrames)
{
    copyDated("collections");
    openFolder();
    // A card opens only in an active window, so without this the hover would have no visible
    // effect.
    QApplication::setActiveWindow(root.get());
    FolderCard *card = grid()->card(str("Projects/Website"));
    ASSERT_NE(card, nullptr);
    Motion::setReducedOverride(true);
    int frames = 0;
    // Counts each value the animation reports, to tell a jump from a movement.
    QObject::connect(card->animation(), &QVariantAnimation::valueChanged, card, [&] { ++frames; });
    hover(card);
    EXPECT_TRUE(card->art()->isOpen());
    // Checked right after the hover, with no settling between: the card has to be fully open at
    // once.
    EXPECT_EQ(card->art()->openness(), 1.0);
    EXPECT_EQ(card->animation()->state(), QAbstractAnimation::Stopped);
    // Leaves time for an animation started by mistake to report a frame.
    QTest::qWait(60);
    EXPECT_EQ(frames, 0);

    // With motion the spring carries it closed over frames.
    Motion::setReducedOverride(false);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    EXPECT_EQ(card->animation()->state(), QAbstractAnimation::Running);
    EXPECT_TRUE(waitFor([&] { return card->animation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_GT(frames, 0);
    // The spring has to end exactly at closed, not just near it.
    EXPECT_EQ(card->art()->openness(), 0.0);
}

TEST_F(FolderCards, AClickBesideThePapersOpensTheCollectionAndAPaperItsNote)
{
    copyDated("collections");
    date(str("Projects/Website/Plan.md"), daysAgo(0));
    openFolder();
    QApplication::setActiveWindow(root.get());
    // With reduced motion the card is fully open as soon as it is hovered, so the sheets are in
    // their final places when they are clicked.
    Motion::setReducedOverride(true);
    FolderCard *card = grid()->card(str("Projects/Website"));
    ASSERT_NE(card, nullptr);
    hover(card);
    ASSERT_TRUE(card->art()->isOpen());
    // Below the art, on the name.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 30));
    settle();
    EXPECT_EQ(model->route(), Route::folder(str("Projects/Website")));

    model->setRoute(Route::projects);
    settle();
    // The route has been away and back, so the card is fetched and hovered again.
    card = grid()->card(str("Projects/Website"));
    hover(card);
    FolderArt *art = card->art();
    const auto [paper, slot] = art->placedPapers().first();
    // The top of the sheet, above the flap.
    const QRectF sheet = FolderArt::sheetRect();
    // A point 12 below the top edge of the sheet, carried through the slot's transform at openness
    // 1 to where it lies on the open card.
    const QPoint on = FolderArt::sheetTransform(slot, 1).map(QPointF(sheet.center().x(), sheet.top() + 12)).toPoint();
    // Stops here if the point misses a sheet, since the next line reads the paper that was hit.
    ASSERT_EQ(art->hitTest(on).part, FolderArt::Part::sheet);
    // Copied before the click, which leaves this screen. Asking the hit test also spares the test
    // from assuming which paper lies on top.
    const QString clicked = art->hitTest(on).paper->id;
    QTest::mouseClick(art, Qt::LeftButton, {}, on);
    settle();
    EXPECT_EQ(model->route(), Route::noteWith(clicked));
}

TEST_F(FolderCards, CardsAreMadeAsTheyComeIntoSight)
{
    for (int i = 0; i < 60; ++i)
        write(QStringLiteral("Projects/P%1/Note.md").arg(i, 2, 10, QLatin1Char('0')), str("# Note\n"), daysAgo(1));
    openFolder();
    FolderGrid *cards = grid();
    ASSERT_NE(cards, nullptr);
    const qsizetype first = cards->cards().size();
    EXPECT_GT(first, 0);
    // Sixty cards do not fit in the window, so some must still be unmade before the scroll.
    EXPECT_LT(first, 60);
    ScrollPage *page = screen<CollectionsView>()->page();
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    settle();
    EXPECT_NE(cards->card(str("Projects/P59")), nullptr);
    // A larger number shows that scrolling adds cards and does not merely swap them one for one.
    EXPECT_GT(cards->cards().size(), first);
}

} // namespace
} // namespace zelk::test
