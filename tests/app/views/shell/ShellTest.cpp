// The window shell driven by clicks and keys over fixture vaults: the sidebar of each way of
// organising, its badges and highlights, the header, the detail area's screens and when they
// are built anew, the notices, and the root view's rebuilds.
#include "app/ShownToolTip.h"
#include "shell/ShellFixture.h"

#include "design/Controls.h"
#include "design/ElidedLabel.h"
#include "design/IconPicker.h"
#include "design/ModalHost.h"
#include "views/onboarding/OnboardingView.h"
#include "views/shell/DetailRouting.h"
#include "views/shell/HeaderBar.h"
#include "views/shell/MainView.h"
#include "views/shell/Sidebar.h"

#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QShortcut>
#include <gmock/gmock.h>

// Puts the real root view over a vault in a temporary folder, acts on it through the model or
// through simulated clicks and keys, and reads the outcome back from widgets, model and disk. The
// small fixtures derived from ShellTest only shorten the way to one part of the window, and the
// free helpers turn rows into lists of texts that a failed match can print. After an action the
// event loop has to settle before anything is read, because screens are rebuilt and old widgets
// deleted there. Widget pointers are therefore fetched again after a change of route, theme or
// vault. The last two tests need no window and look at the built programs instead. The QString
// printer stands in the global namespace because googletest finds it by the argument's own
// namespace.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace zelk::test {
namespace {

// Shared by the PrintTo overloads of the case structs, so a failed parameterised test prints the
// case's name and not the raw bytes of the struct.
template<typename Case>
void printCase(const Case &row, std::ostream *out)
{
    *out << row.name;
}

using ::testing::ElementsAreArray;

// Leaves out the content rows, such as those of notes and folders, whose number depends on the
// fixture's files. A row's own text comes first, and the text in its facts stands in when that is
// empty.
QStringList placeTexts(const QList<SidebarRow *> &rows)
{
    QStringList texts;
    for (const SidebarRow *row : rows)
        if (!row->facts().isContent)
            texts.append(row->text().isEmpty() ? row->facts().text : row->text());
    return texts;
}

// A missing row yields "no row Inbox" and not an empty string. Otherwise a test expecting no badge
// would also pass when the row itself is gone.
QString badgeOf(const QList<SidebarRow *> &rows, const QString &text)
{
    const SidebarRow *row = rowTitled(rows, text);
    return row ? row->badgeText() : str("no row ") + text;
}

// Settles after the click, so the caller can check the result at once; the clicked widget may have
// been deleted by then. The assertion on null leaves only this function: the calling test records
// the failure and runs on.
void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    settle();
}

class ShellSidebar : public ShellTest
{
protected:
    // Asked from the root on each call and never stored, since a rebuild of the content replaces
    // the main view and its sidebar with it.
    Sidebar *sidebar() const { return root->mainView()->sidebar(); }
    // The popup is opened just long enough to read its rows in order and is closed on return, even
    // if it was open before the call.
    QStringList popupTexts()
    {
        sidebar()->setShowsMore(true);
        QStringList texts;
        for (const SidebarRow *row : sidebar()->morePopup()->rows())
            texts.append(row->facts().text);
        sidebar()->setShowsMore(false);
        return texts;
    }
};

// One fixture vault with the rows its way of organising must give, in the order they are shown.
struct MethodCase
{
    const char *name;
    const char *vault;
    QStringList places;
    // The row expected in the More popup for the archive place; without a value the vault has none
    // and no such row may appear.
    std::optional<QString> archive;
};

void PrintTo(const MethodCase &row, std::ostream *out) { printCase(row, out); }

class ShellSidebarMethods : public ShellSidebar, public ::testing::WithParamInterface<MethodCase>
{
};

// The rows that stand between the inbox places and the other places, the same for each way of
// organising.
const QStringList features{str("Notes"), str("Planner"), str("Diagrams"), str("Meetings"), str("Mail"), str("Chat")};

// Builds the whole expected sidebar around the feature rows. For para, one inbox place before and
// three places after give 1 + 1 + 6 + 3 = 11 rows: Today, Inbox, Notes to Chat, then Projects,
// Areas and Resources.
QStringList with(QStringList before, const QStringList &after)
{
    QStringList all{str("Today")};
    all += before;
    all += features;
    all += after;
    return all;
}

// ElementsAreArray compares order and number too, so a row too many or in the wrong position fails
// like a missing one.
TEST_P(ShellSidebarMethods, ShowsThePlacesOfTheOrganisation)
{
    open(QString::fromUtf8(GetParam().vault));
    EXPECT_THAT(placeTexts(sidebar()->rows()), ElementsAreArray(GetParam().places));
    EXPECT_TRUE(sidebar()->headings().contains(str("Folders")));
    const QStringList more = popupTexts();
    const QStringList fixed{str("Overview"), str("Map"), str("Weekly Review"), str("Context health"), str("Marketplace")};
    QStringList expected = fixed;
    // The archive place comes after Marketplace and before Guides, so it is added between the two
    // fixed groups: nine rows with it, eight for noplaces.
    if (GetParam().archive)
        expected.append(*GetParam().archive);
    expected += QStringList{str("Guides"), str("AI & MCP"), str("Sync")};
    EXPECT_THAT(more, ElementsAreArray(expected));
}

// The lambda makes the case's name the end of the test's name, so the names must differ within the
// suite and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellSidebarMethods,
    ::testing::Values(
        MethodCase{"para", "para", with({str("Inbox")}, {str("Projects"), str("Areas"), str("Resources")}), str("Archive")},
        MethodCase{"zelk", "zelk", with({str("Inbox")}, {str("Sources"), str("Knowledge"), str("In progress")}), str("Done")},
        // Two inbox places between Today and Notes; only the first archive place reaches More.
        MethodCase{"custom", "custom", with({str("Inbox"), str("Capture")}, {str("Journal"), str("Work")}), str("Old")},
        MethodCase{"noplaces", "noplaces", with({}, {}), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Both inbox places of the custom vault carry the same total of unsorted notes, while the
// Proposals row exists only as long as something is queued.
TEST_F(ShellSidebar, BadgesCountTheInboxAndTheQueuedProposals)
{
    open(str("custom"));
    const QString unsorted = QString::number(model->unsorted().size());
    // With nothing unsorted the badge would be empty and the comparisons below would not test a
    // count.
    ASSERT_NE(unsorted, str("0"));
    EXPECT_EQ(badgeOf(sidebar()->rows(), str("Inbox")), unsorted);
    EXPECT_EQ(badgeOf(sidebar()->rows(), str("Capture")), unsorted);
    EXPECT_EQ(badgeOf(sidebar()->rows(), str("Journal")), QString());
    EXPECT_EQ(rowTitled(sidebar()->rows(), str("Proposals")), nullptr);

    Proposal proposal;
    proposal.tool = str("create_note");
    proposal.title = str("A note");
    model->setProposals({proposal});
    settle();
    SidebarRow *proposals = rowTitled(sidebar()->rows(), str("Proposals"));
    ASSERT_NE(proposals, nullptr);
    EXPECT_EQ(proposals->badgeText(), str("1"));
    EXPECT_TRUE(proposals->facts().isUrgent);
    model->setProposals({});
    settle();
    // Looked up anew, because the row found earlier may have been deleted when the queue was
    // emptied.
    EXPECT_EQ(rowTitled(sidebar()->rows(), str("Proposals")), nullptr);
}

// The inbox is emptied on disk, so the model learns of it only through the rescan. The badge must
// then be empty and not show a zero.
TEST_F(ShellSidebar, EmptyInboxHasNoBadge)
{
    open(str("para"));
    for (const Note &note : model->unsorted())
        QFile::remove(folder.file(note.id));
    model->rescan();
    settle();
    ASSERT_TRUE(model->unsorted().isEmpty());
    EXPECT_EQ(badgeOf(sidebar()->rows(), str("Inbox")), QString());
}

// A route and what it must light: the texts of the selected rows, none if the list is empty, and
// whether the More and settings buttons are selected.
struct HighlightCase
{
    const char *name;
    Route route;
    QStringList rows;
    bool more;
    bool settings;
};

void PrintTo(const HighlightCase &row, std::ostream *out) { printCase(row, out); }

class ShellSidebarHighlights : public ShellSidebar, public ::testing::WithParamInterface<HighlightCase>
{
};

TEST_P(ShellSidebarHighlights, FollowTheSidebarRoute)
{
    open(str("para"));
    model->setRoute(GetParam().route);
    settle();
    EXPECT_THAT(selectedTexts(sidebar()->rows()), ElementsAreArray(GetParam().rows));
    EXPECT_EQ(sidebar()->moreButton()->isSelected(), GetParam().more);
    EXPECT_EQ(sidebar()->settingsButton()->isSelected(), GetParam().settings);
}

// Covers routes without a row of their own. A note lights the place that holds it, a new note
// lights Inbox, and screens listed in the popup light the More button, so their list of rows is
// empty.
INSTANTIATE_TEST_SUITE_P(
    Shell, ShellSidebarHighlights,
    ::testing::Values(
        HighlightCase{"today", Route::today, {str("Today")}, false, false},
        HighlightCase{"projects", Route::projects, {str("Projects")}, false, false},
        HighlightCase{"noteInAPlace", Route::noteWith(str("Projects/Website launch/Launch plan.md")), {str("Projects")}, false, false},
        HighlightCase{"guides", Route::guides, {}, true, false},
        HighlightCase{"guide", Route::guideWith(str("para")), {}, true, false},
        HighlightCase{"archive", Route::archive, {}, true, false},
        HighlightCase{"newNote", Route::newNote, {str("Inbox")}, false, false},
        HighlightCase{"settings", Route::settings, {}, false, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShellSidebar, ARecentRowIsLitOnlyWhileItsNoteIsShown)
{
    open(str("para"));
    QFile fresh(folder.writeText(str("Fresh.md"), str("# Fresh\n")));
    ASSERT_TRUE(fresh.open(QIODevice::ReadWrite));
    // A minute in the future makes this the newest note, ahead of the fixture files that were
    // copied a moment ago. The file has to be open for its time to be set, and the rescan below
    // picks the time up.
    ASSERT_TRUE(fresh.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    fresh.close();
    model->rescan();
    settle();
    ASSERT_FALSE(model->recentNotes().isEmpty());
    ASSERT_EQ(model->recentNotes().first().title, str("Fresh"));
    model->setRoute(Route::noteWith(str("Fresh.md")));
    settle();
    // The note's own row, and Notes for a note no place holds.
    EXPECT_THAT(selectedTexts(sidebar()->rows()), ElementsAreArray({str("Notes"), str("Fresh")}));
    // Here Notes is lit for its own route, so it stays selected while the row of the note goes
    // out.
    model->setRoute(Route::allNotes);
    settle();
    EXPECT_THAT(selectedTexts(sidebar()->rows()), ElementsAreArray({str("Notes")}));
}

// A title too long for its one line ends with an ellipsis and shows whole as the tooltip; a
// short one has none.
TEST_F(ShellSidebar, ALongRecentTitleShowsWholeAsItsTooltip)
{
    open(str("para"));
    const QString title = str("The quarterly planning notes for the whole team and the board");
    QFile note(folder.writeText(title + str(".md"), str("Text\n")));
    ASSERT_TRUE(note.open(QIODevice::ReadWrite));
    // The later time brings the note into the recent list, where its row is looked for by the full
    // title.
    ASSERT_TRUE(note.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    note.close();
    model->rescan();
    settle();
    SidebarRow *row = rowTitled(sidebar()->rows(), title);
    ASSERT_NE(row, nullptr);
    // Paints at once instead of waiting for the next paint event, so the tooltip is read after the
    // text has been laid out in the row's width.
    row->repaint();
    EXPECT_EQ(shownToolTip(row->toolTip()), title);
    SidebarRow *today = rowTitled(sidebar()->rows(), str("Today"));
    today->repaint();
    EXPECT_EQ(today->toolTip(), QString());
}

// Complements the highlight cases above, which check only the More button: once the popup is open,
// the row inside it has to be selected as well.
TEST_F(ShellSidebar, GuidesLightTheirPopupRow)
{
    open(str("para"));
    model->setRoute(Route::guides);
    settle();
    sidebar()->setShowsMore(true);
    EXPECT_THAT(selectedTexts(sidebar()->morePopup()->rows()), ElementsAreArray({str("Guides")}));
}

TEST_F(ShellSidebar, ARowClickClearsTheSearchAndNavigates)
{
    open(str("para"));
    root->mainView()->header()->searchField()->setText(str("bread"));
    settle();
    // Makes sure the results really took the place of the screen; without this, finding a detail
    // view after the click would prove nothing.
    ASSERT_NE(root->mainView()->detailArea()->results(), nullptr);
    click(rowTitled(sidebar()->rows(), str("Notes")));
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_EQ(model->route(), Route(Route::allNotes));
    EXPECT_NE(root->mainView()->detailArea()->detail(), nullptr);
    EXPECT_EQ(root->mainView()->header()->searchField()->text(), QString());
}

// The popup closes on its own after the choice, and the More button stays selected because the new
// route belongs to one of its rows.
TEST_F(ShellSidebar, APopupRowNavigatesAndCloses)
{
    open(str("para"));
    click(sidebar()->moreButton());
    ASSERT_TRUE(sidebar()->showsMore());
    click(rowTitled(sidebar()->morePopup()->rows(), str("Sync")));
    EXPECT_FALSE(sidebar()->showsMore());
    EXPECT_EQ(model->route(), Route(Route::sync));
    EXPECT_TRUE(sidebar()->moreButton()->isSelected());
}

// The rows drawn lit: the highlighted one and any the pointer is over.
QStringList litTexts(const QList<SidebarRow *> &rows)
{
    QStringList texts;
    for (const SidebarRow *row : rows)
        if (row->targetFillOpacity() > 0)
            texts.append(row->facts().text);
    return texts;
}

TEST_F(ShellSidebar, APopupRowLeavesNoOtherRowLit)
{
    open(str("para"));
    // The pointer tests need an active window. Activation may arrive late, so the test waits for
    // it and stops here if it does not come.
    root->activateWindow();
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    click(rowTitled(sidebar()->rows(), str("Resources")));
    ASSERT_EQ(model->route(), Route(Route::resources));
    click(sidebar()->moreButton());
    ASSERT_TRUE(sidebar()->showsMore());
    click(rowTitled(sidebar()->morePopup()->rows(), str("Overview")));
    ASSERT_EQ(model->route(), Route(Route::home));
    // The pointer goes on to the screen: whatever row it crossed is no longer lit.
    QWidget *detail = root->mainView()->detailArea();
    QTest::mouseMove(detail, detail->rect().center());
    settle();
    EXPECT_EQ(litTexts(sidebar()->rows()), QStringList());
    EXPECT_TRUE(sidebar()->moreButton()->isSelected());
    // Going to a row still lights it.
    SidebarRow *projects = rowTitled(sidebar()->rows(), str("Projects"));
    ASSERT_NE(projects, nullptr);
    // Two moves with different positions: the first brings the pointer onto the row, the second
    // moves it within the row.
    QTest::mouseMove(projects, QPoint(20, 10));
    QTest::mouseMove(projects, QPoint(30, 12));
    settle();
    EXPECT_EQ(litTexts(sidebar()->rows()), QStringList{str("Projects")});
}

// Right after a popup row was chosen, the row that came to lie under the resting pointer is
// not lit: it was never pointed at.
TEST_F(ShellSidebar, ARowMadeUnderTheRestingPointerIsNotLit)
{
    open(str("para"));
    root->activateWindow();
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    click(sidebar()->moreButton());
    SidebarRow *overview = rowTitled(sidebar()->morePopup()->rows(), str("Overview"));
    ASSERT_NE(overview, nullptr);
    // The rows' places before the click, to find the one under the pointer after it.
    const QPoint pointer = overview->mapToGlobal(overview->rect().center());
    click(overview);
    ASSERT_EQ(model->route(), Route(Route::home));
    // Searched only after the click, among the rows that exist now. The pointer's global position
    // is mapped into each row's own coordinates and tested against its rectangle.
    SidebarRow *under = nullptr;
    for (SidebarRow *row : sidebar()->rows())
        if (row->rect().contains(row->mapFromGlobal(pointer)))
            under = row;
    // The row that lies there now is entered as the screen is built, and stays unlit.
    ASSERT_NE(under, nullptr);
    // The pointer itself does not move here, so the enter event is built by hand from a local, a
    // scene and a global position. It is delivered directly, before the loop settles.
    QEnterEvent enter(under->mapFromGlobal(pointer), under->mapFromGlobal(pointer), pointer);
    QApplication::sendEvent(under, &enter);
    settle();
    EXPECT_EQ(litTexts(sidebar()->rows()), QStringList());
}

class ShellHeader : public ShellTest
{
protected:
    HeaderBar *header() const { return root->mainView()->header(); }
};

// With an empty history the button is hidden and the shortcut disabled, so the key leaves the
// route on Today. One click on Planner adds a step, and going back uses it up again; the trip is
// made once by key and once by button.
TEST_F(ShellHeader, BackAndItsShortcutOnlyWithAHistory)
{
    open(str("para"));
    ASSERT_TRUE(model->history().isEmpty());
    EXPECT_FALSE(header()->backButton()->isVisible());
    EXPECT_FALSE(header()->backShortcut()->isEnabled());
    QTest::keyClick(root.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(model->route(), Route(Route::today));

    click(rowTitled(root->mainView()->sidebar()->rows(), str("Planner")));
    EXPECT_TRUE(header()->backButton()->isVisible());
    EXPECT_TRUE(header()->backShortcut()->isEnabled());
    EXPECT_EQ(header()->title()->text(), model->title());
    QTest::keyClick(root->windowHandle() ? root.get() : root.get(), Qt::Key_BracketLeft, Qt::ControlModifier);
    settle();
    EXPECT_EQ(model->route(), Route(Route::today));
    EXPECT_FALSE(header()->backButton()->isVisible());

    click(rowTitled(root->mainView()->sidebar()->rows(), str("Planner")));
    click(header()->backButton());
    EXPECT_EQ(model->route(), Route(Route::today));
}

TEST_F(ShellHeader, NewNotePresetsTheInboxAndClearsTheSearch)
{
    open(str("para"));
    // Starts from another folder, so that finding Inbox afterwards shows that the button set it.
    model->setNewNoteFolder(str("Projects"));
    header()->searchField()->setText(str("plan"));
    settle();
    click(header()->newNoteButton());
    EXPECT_EQ(model->newNoteFolder(), str("Inbox"));
    EXPECT_EQ(model->searchText(), QString());
    EXPECT_EQ(model->route(), Route(Route::newNote));
    // Clearing the search and changing the route together leave a single step to go back.
    EXPECT_EQ(model->history().size(), 1);
}

TEST_F(ShellHeader, ALongTitleIsCutAndTheFieldKeepsItsWidth)
{
    // Twelve times 18 characters, less the trailing space, make 215, far more than fits beside the
    // search field. The note is written before the folder is opened, so the first scan finds it in
    // an otherwise empty vault.
    const QString title = QString(str("A very long title ")).repeated(12).trimmed();
    folder.writeText(str("Long.md"), str("# ") + title + str("\n"));
    openFolder();
    model->setRoute(Route::noteWith(str("Long.md")));
    settle();
    ASSERT_EQ(header()->title()->text(), model->title());
    // The label keeps the whole title in text(), and only shownText() is cut, ending in the
    // ellipsis character U+2026.
    EXPECT_TRUE(header()->title()->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(header()->searchCapsule()->width(), 280);
    EXPECT_EQ(header()->searchCapsule()->height(), 32);
    EXPECT_EQ(header()->QWidget::height(), 52);
    EXPECT_LE(header()->title()->geometry().right(), header()->searchCapsule()->geometry().left());
}

// A search only covers the screen: the route stays on tasks while results are shown, so deleting
// the one letter typed brings that screen back.
TEST_F(ShellHeader, TypingShowsTheResultsAndClearingTheRouteScreen)
{
    open(str("para"));
    model->setRoute(Route::tasks);
    settle();
    QTest::keyClicks(header()->searchField(), str("b"));
    settle();
    EXPECT_EQ(model->searchText(), str("b"));
    EXPECT_NE(root->mainView()->detailArea()->results(), nullptr);
    QTest::keyClick(header()->searchField(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(model->route(), Route(Route::tasks));
    EXPECT_NE(root->mainView()->detailArea()->detail(), nullptr);
}

class ShellIdentity : public ShellTest
{
protected:
    // Settles first, so that the screen of the route just set exists and the one before it has
    // been deleted. Null while search results are shown, since there is no detail view then.
    QWidget *screen()
    {
        settle();
        DetailView *detail = root->mainView()->detailArea()->detail();
        return detail ? detail->screen() : nullptr;
    }
};

// A QPointer turns null when its widget is deleted, which is how the test tells a rebuilt screen
// from a reused one. Comparing addresses alone could mislead, as a new widget may be given the
// memory of an old one.
TEST_F(ShellIdentity, EachCaseAndEachEditedFileGetsItsOwnScreen)
{
    open(str("para"));
    model->setRoute(Route::projects);
    QPointer<QWidget> projects = screen();
    ASSERT_NE(projects, nullptr);
    EXPECT_EQ(qobject_cast<ScreenPlace *>(projects.data())->title(), model->title());
    model->setRoute(Route::areas);
    QPointer<QWidget> areas = screen();
    EXPECT_TRUE(projects.isNull());
    EXPECT_EQ(qobject_cast<ScreenPlace *>(areas.data())->title(), model->title());

    model->setRoute(Route::noteWith(str("Inbox/Book idea.md")));
    QPointer<QWidget> a = screen();
    model->setRoute(Route::noteWith(str("Inbox/Call the plumber.md")));
    QPointer<QWidget> b = screen();
    EXPECT_TRUE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // The same note again keeps its editor.
    model->setRoute(Route::noteWith(str("Inbox/Call the plumber.md")));
    EXPECT_EQ(screen(), b.data());

    // A search in between replaces it; clearing builds it anew.
    model->setSearchText(str("x"));
    settle();
    model->setSearchText(QString());
    QPointer<QWidget> again = screen();
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(again.isNull());
}

// Going from one folder to another keeps the widget and changes only what it shows, so the title
// has to follow the model.
TEST_F(ShellIdentity, TwoCollectionsShareTheScreenAndRegisteredScreensAreUsed)
{
    open(str("para"));
    model->setRoute(Route::folder(str("Projects/Website launch")));
    QPointer<QWidget> first = screen();
    model->setRoute(Route::folder(str("Areas/Health")));
    EXPECT_EQ(screen(), first.data());
    EXPECT_EQ(qobject_cast<ScreenPlace *>(first.data())->title(), model->title());

    int made = 0;
    // The registry is shared by the whole process and this factory writes to a local counter, so
    // the entry must not outlive the test.
    DetailRegistry::shared().add(Route::map, {[&made](AppModel *, const Route &) {
                                                  ++made;
                                                  return new QWidget;
                                              },
                                              {}, {}});
    model->setRoute(Route::map);
    EXPECT_EQ(qobject_cast<ScreenPlace *>(screen()), nullptr);
    EXPECT_EQ(made, 1);
    // Puts an empty registry in place, which drops whatever was registered and not just the map.
    // Only expectations come between adding and this line, so a failure among them does not skip
    // it.
    DetailRegistry::shared() = DetailRegistry();
}

class ShellNotices : public ShellTest
{
};

// On the manual clock the first notice starts at 0 and goes at 6000, not at 5999.
TEST_F(ShellNotices, ANoticeGoesAfterSixSecondsAndANewOneGetsItsOwn)
{
    open(str("para"));
    model->setToast(Toast(str("Review done")));
    settle();
    ToastView *toast = root->mainView()->toast();
    EXPECT_EQ(toast->message(), str("Review done"));
    EXPECT_EQ(toast->size(), QSize(400, 44));
    EXPECT_FALSE(toast->undoButton()->isVisible());
    const QWidget *area = root->mainView()->detailArea();
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the added 1. The card ends 28 above the lower edge of the detail area.
    EXPECT_EQ(toast->geometry().bottom() + 1, area->height() - 28);
    advance(*clock, 5999);
    EXPECT_TRUE(model->toast().has_value());
    advance(*clock, 1);
    EXPECT_FALSE(model->toast().has_value());
    EXPECT_FALSE(toast->isVisible());

    model->setToast(Toast(str("First")));
    // The clock stands at 6000, so First would go at 12000. Second replaces it at 10000 and is due
    // at 16000: it is still there at 14000 and 15999 and gone at 16000.
    advance(*clock, 4000);
    model->setToast(Toast(str("Second, with a message long enough to need more than the card's four hundred points")));
    EXPECT_EQ(toast->size(), QSize(400, 44));
    advance(*clock, 4000);
    ASSERT_TRUE(model->toast().has_value());
    advance(*clock, 1999);
    EXPECT_TRUE(model->toast().has_value());
    advance(*clock, 1);
    EXPECT_FALSE(model->toast().has_value());
}

TEST_F(ShellNotices, UndoMovesTheFileBack)
{
    open(str("para"));
    const std::optional<Note> note = model->note(str("Inbox/Book idea.md"));
    ASSERT_TRUE(note);
    model->file(*note, str("Resources/Recipes"));
    // The move and its notice may arrive at different moments, so the test waits until both are
    // there before it looks for the undo button.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(folder.file(str("Resources/Recipes/Book idea.md"))) && model->toast(); }));
    settle();
    ToastView *toast = root->mainView()->toast();
    ASSERT_TRUE(toast->undoButton()->isVisible());
    click(toast->undoButton());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(folder.file(str("Inbox/Book idea.md"))); }));
    EXPECT_FALSE(QFile::exists(folder.file(str("Resources/Recipes/Book idea.md"))));
    EXPECT_FALSE(model->toast().has_value());
}

class ShellRoot : public ShellTest
{
};

TEST_F(ShellRoot, ThemeAndAppearanceRebuildTheContent)
{
    int started = 0;
    int ended = 0;
    // The callback runs for each main view built, and its owner's destruction marks the end.
    // Comparing the two counts shows that a rebuild ends the old loop as well as starting a new
    // one.
    const int loop = MainView::addLoop([&](AppModel *, QObject *owner) {
        ++started;
        QObject::connect(owner, &QObject::destroyed, [&] { ++ended; });
    });
    // Takes the callback off the shared list however the test is left, because it refers to the
    // local counters.
    const auto removed = qScopeGuard([loop] { MainView::removeLoop(loop); });
    open(str("para"));
    ASSERT_EQ(started, 1);
    root->mainView()->sidebar()->setShowsMore(true);
    QPointer<MainView> before = root->mainView();

    model->setThemeID(str("theme.sepia"));
    settle();
    EXPECT_TRUE(before.isNull());
    EXPECT_FALSE(root->mainView()->sidebar()->showsMore());
    EXPECT_EQ(started, 2);
    EXPECT_EQ(ended, 1);

    // The setting is stored first and then refreshed, as the shared appearance has to read the new
    // value before it can announce a change.
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(str("appearance"), str("dark"));
    Appearance::shared().refresh();
    settle();
    EXPECT_EQ(started, 3);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), QColor(0x25252A));
    // Taken down here and not in TearDown, so that the third loop's end is counted while the
    // counter still exists.
    root.reset();
    settle();
    EXPECT_EQ(ended, 3);
    QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")).setValue(str("appearance"), str("light"));
    Appearance::shared().refresh();
}

TEST_F(ShellRoot, NoClicksReachTheWindowThroughAQuestion)
{
    open(str("para"));
    model->setModal(ModalRequest::notice(str("Something went wrong"), str("Disk full"), Mascot::Pose::think));
    settle();
    QTest::mouseClick(rowTitled(root->mainView()->sidebar()->rows(), str("Notes")), Qt::LeftButton);
    settle();
    EXPECT_EQ(model->route(), Route(Route::today));
    // Disabling the frame disables the widgets inside it, and disabled widgets take no mouse
    // input.
    EXPECT_FALSE(root->frame()->isEnabled());
    root->modalHost()->dismiss();
    settle();
    click(rowTitled(root->mainView()->sidebar()->rows(), str("Notes")));
    EXPECT_EQ(model->route(), Route(Route::allNotes));
}

// Both sides are asked for below the limit, 800 under 1000 and 500 under 640, so each has to be
// held on its own.
TEST_F(ShellRoot, KeepsItsMinimumSize)
{
    open(str("para"));
    root->resize(800, 500);
    EXPECT_EQ(root->size(), QSize(1000, 640));
}

TEST_F(ShellRoot, RescansOncePerReturnToTheApplication)
{
    open(str("para"));
    int scans = 0;
    // Set after the vault was opened, so the first scan is not counted; it still passes back a
    // real scan.
    model->scanner = [&scans](const Vault &vault) {
        ++scans;
        return vault.scan();
    };
    // The first activation is the window coming up, no return.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    settle();
    EXPECT_EQ(scans, 0);
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(scans, 1);
    // Active again with no inactive state in between is no return, so the count stays at one.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    settle();
    EXPECT_EQ(scans, 1);
}

TEST_F(ShellRoot, WithoutAVaultTheOnboardingAndThenTheMainView)
{
    // Made without a vault and shown through showRoot(), because openFolder() would set one and
    // skip the onboarding.
    model = std::make_unique<AppModel>();
    showRoot();
    EXPECT_NE(qobject_cast<OnboardingView *>(root->content()), nullptr);
    copyFolder(fixturePath(str("para")), folder.path());
    model->open(folder.path());
    settle();
    ASSERT_NE(root->mainView(), nullptr);
}

// The onboarding was left from the keyboard (Tab to a button, Return): the main window that
// follows rings no button the user never went to, and lights no sidebar row but Today.
TEST_F(ShellRoot, AfterTheOnboardingNothingIsRingedOrLitButToday)
{
    model = std::make_unique<AppModel>();
    showRoot();
    root->activateWindow();
    QApplication::setActiveWindow(root.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    auto *onboarding = qobject_cast<OnboardingView *>(root->content());
    ASSERT_NE(onboarding, nullptr);
    // The pointer rests over where the sidebar's rows will be.
    QTest::mouseMove(root.get(), QPoint(120, 300));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : root.get(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Qt sets this attribute on the window when focus moves by key, and styles draw focus rings by
    // it. It has to be set here, or finding it cleared later would say nothing.
    ASSERT_TRUE(root->testAttribute(Qt::WA_KeyboardFocusChange));
    copyFolder(fixturePath(str("para")), folder.path());
    model->open(folder.path());
    settle();
    ASSERT_NE(root->mainView(), nullptr);
    EXPECT_FALSE(root->testAttribute(Qt::WA_KeyboardFocusChange));
    QStringList lit;
    for (const SidebarRow *row : root->mainView()->sidebar()->rows())
        if (row->targetFillOpacity() > 0)
            lit.append(row->facts().text);
    EXPECT_EQ(lit, QStringList{str("Today")});
}

TEST_F(ShellRoot, TheIconPickerStoresThePickAndCloses)
{
    open(str("para"));
    // Copies the top-level folder out of the snapshot. If there is none, the empty node fails the
    // assertion below.
    const FolderNode node = [&] {
        for (const FolderNode &child : model->snapshot().root.folders)
            if (child.id == str("Projects"))
                return child;
        return FolderNode{};
    }();
    ASSERT_EQ(node.id, str("Projects"));
    model->setIconFolder(node);
    settle();
    ASSERT_NE(root->iconPicker(), nullptr);
    click(root->iconPicker()->cells().at(3));
    // The pick has to reach the model's snapshot, which may take a few turns of the event loop, so
    // it is waited for before the picker is checked.
    ASSERT_TRUE(waitFor([&] { return model->snapshot().appearance.folderIcons.contains(str("Projects")); }));
    EXPECT_EQ(model->iconFolder(), std::nullopt);
    EXPECT_EQ(root->iconPicker(), nullptr);
}

TEST(ShellProgram, TheServerLiesBesideTheApplication)
{
    const QFileInfo app(str(ZELK_BINARY_DIR "/app/zelk"));
    const QFileInfo server(str(ZELK_BINARY_DIR "/app/zelk-mcp"));
    ASSERT_TRUE(app.isExecutable());
    EXPECT_TRUE(server.isExecutable());
    // Compares sizes with the server in its own build folder, so a stale or partial copy beside
    // the application is likely to show up.
    EXPECT_EQ(server.size(), QFileInfo(str(ZELK_BINARY_DIR "/mcp/zelk-mcp")).size());
}

TEST(ShellProgram, RefusesWhatIsNoFolder)
{
    TempFolder folder;
    QProcess zelk;
    // Runs the real program in its own process with a file where a folder belongs. It must end by
    // itself within 30 seconds, with exit code 2 and a message on standard error.
    zelk.start(str(ZELK_BINARY_DIR "/app/zelk"), {folder.writeText(str("note.md"), str("# A file\n"))});
    ASSERT_TRUE(zelk.waitForFinished(30000));
    EXPECT_EQ(zelk.exitCode(), 2);
    EXPECT_THAT(zelk.readAllStandardError().toStdString(), ::testing::HasSubstr("is not a folder"));
}

} // namespace
} // namespace zelk::test
