// The application model: notifications only on change (the vault, the snapshot and error
// notices on every assignment), the lists derived from a snapshot, navigation and going back
// over a real vault, and the title of every screen.
#include "design/MarkdownStyler.h"
#include "design/TagColors.h"
#include "TestSupport.h"
#include "model/AppModel.h"
#include "model/AppUpdater.h"

#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::str;

namespace {

// The title comes from the ID: the part after the last slash, less three characters, so
// "Projects/Site/Plan.md" gives "Plan" and "a.md" gives "a". The cut is blind, so the IDs passed
// here must end in ".md".
Note noteAt(const QString &id, const QDateTime &modified, bool isPage = false)
{
    Note note;
    note.id = id;
    note.title = id.section(QLatin1Char('/'), -1).chopped(3);
    note.modified = modified;
    note.isZelkPage = isPage;
    return note;
}

// Fills in nothing but the notes. The organisation and appearance keep their defaults, so a test
// that needs them sets them on the returned copy before applying it.
VaultSnapshot snapshotOf(const QList<Note> &notes)
{
    VaultSnapshot snapshot;
    snapshot.notes = notes;
    return snapshot;
}

// A fixed instant in UTC keeps the order of notes made with addDays() independent of the clock and
// time zone of the machine.
const QDateTime base(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

TEST(AppModelInitial, StartsAtTodayWithNothingOpen)
{
    AppModel model;
    EXPECT_EQ(model.route(), Route(Route::today));
    EXPECT_FALSE(model.vault());
    EXPECT_TRUE(model.history().isEmpty());
    EXPECT_EQ(model.newNoteFolder(), QStringLiteral("Inbox"));
    // The comparison covers the length too: three slots that start empty, not an empty list.
    EXPECT_EQ(model.reviewFocus(), QStringList({QString(), QString(), QString()}));
    EXPECT_EQ(model.plannerDay(), QDate::currentDate());
    // This build names no update feed.
    EXPECT_EQ(model.updater()->controller(), nullptr);
}

// The spies are attached after construction, so they count what the two assignments send. The
// second one must not push a history entry either, or going back would lead from the inbox to the
// inbox.
TEST(AppModelNotify, AnEqualRouteNotifiesNothing)
{
    AppModel model;
    QSignalSpy routes(&model, &AppModel::routeChanged);
    QSignalSpy history(&model, &AppModel::historyChanged);
    model.setRoute(Route::inbox);
    model.setRoute(Route::inbox);
    EXPECT_EQ(routes.size(), 1);
    EXPECT_EQ(history.size(), 1);
    // History holds the routes that were left, not the one shown: after moving from today to the
    // inbox it is {today}.
    EXPECT_EQ(model.history(), QList<Route>({Route::today}));
}

TEST(AppModelNotify, AnEqualToastNotifiesNothingButANewOneDoes)
{
    AppModel model;
    QSignalSpy toasts(&model, &AppModel::toastChanged);
    // One object is assigned twice, so both assignments carry an equal toast. A second Toast built
    // from the same text compares unequal, which means equality rests on more than the words.
    const Toast saved(QStringLiteral("Saved"));
    model.setToast(saved);
    model.setToast(saved);
    EXPECT_EQ(toasts.size(), 1);
    // Same words, another notice.
    model.setToast(Toast(QStringLiteral("Saved")));
    EXPECT_EQ(toasts.size(), 2);
}

TEST(AppModelNotify, VaultAndSnapshotNotifyOnEveryAssignment)
{
    test::TempFolder folder;
    AppModel model;
    QSignalSpy vaults(&model, &AppModel::vaultChanged);
    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);
    // This spy also covers the two setVault() calls below. Its single signal is the list going
    // from empty to "a.md", so neither a vault assignment nor the repeated snapshot may add
    // another.
    QSignalSpy recent(&model, &AppModel::recentNotesChanged);
    model.setVault(Vault(folder.path()));
    model.setVault(Vault(folder.path()));
    const VaultSnapshot snapshot = snapshotOf({noteAt(QStringLiteral("a.md"), base)});
    model.setSnapshot(snapshot);
    model.setSnapshot(snapshot);
    EXPECT_EQ(vaults.size(), 2);
    EXPECT_EQ(snapshots.size(), 2);
    // A rescan that found nothing new leaves the derived lists quiet.
    EXPECT_EQ(recent.size(), 1);
}

TEST(AppModelNotify, EachErrorTextPostsTheErrorNotice)
{
    AppModel model;
    QSignalSpy modals(&model, &AppModel::modalChanged);
    QSignalSpy errors(&model, &AppModel::errorMessageChanged);
    model.setErrorMessage(QStringLiteral("The disk is full."));
    ASSERT_TRUE(model.modal());
    // The ID is copied out because the next error replaces the request. With the same text twice,
    // errorMessageChanged fires once while modalChanged fires twice; the new ID is what tells the
    // second notice from the first.
    const QUuid first = model.modal()->id;
    model.setErrorMessage(QStringLiteral("The disk is full."));
    EXPECT_EQ(modals.size(), 2);
    EXPECT_EQ(errors.size(), 1);
    ASSERT_TRUE(model.modal());
    EXPECT_NE(model.modal()->id, first);
    EXPECT_EQ(model.modal()->title, QStringLiteral("Something went wrong"));
    EXPECT_EQ(model.modal()->message, QStringLiteral("The disk is full."));
    EXPECT_EQ(model.modal()->pose, Mascot::Pose::think);
    EXPECT_TRUE(std::holds_alternative<ModalRequest::Notice>(model.modal()->kind));
    // Clearing the text posts nothing.
    model.setErrorMessage(std::nullopt);
    // Still two: the count was reached by the two error texts above.
    EXPECT_EQ(modals.size(), 2);
}

TEST(AppModelModal, ALaterRequestReplacesTheFirstAndOnlyItsActionRuns)
{
    AppModel model;
    QStringList answers;
    ModalRequest first;
    first.title = QStringLiteral("Rename");
    first.kind = ModalRequest::Prompt{QStringLiteral("Name"), QStringLiteral("Rename"), QString(),
                                      [&](const QString &text) { answers << QStringLiteral("first:") + text; }};
    ModalRequest second = first;
    // Copying `first` copies its ID as well, so the second request needs a fresh one to count as
    // another request; the comparison of IDs below depends on it.
    second.id = QUuid::createUuid();
    second.kind = ModalRequest::Prompt{QStringLiteral("Name"), QStringLiteral("Rename"), QString(),
                                       [&](const QString &text) { answers << QStringLiteral("second:") + text; }};
    model.setModal(first);
    model.setModal(second);
    ASSERT_TRUE(model.modal());
    EXPECT_NE(model.modal()->id, first.id);
    // The prompt is taken out by value before the modal is cleared, so its action can still be run
    // when the model no longer holds the request.
    const auto prompt = std::get<ModalRequest::Prompt>(model.modal()->kind);
    model.setModal(std::nullopt);
    // An answer of nothing but white space is refused: answer() returns false and the action does
    // not run. Other text is trimmed first, so "  Plan \n" reaches the action as "Plan".
    EXPECT_FALSE(ModalRequest::answer(prompt, QStringLiteral(" \n\t")));
    EXPECT_TRUE(ModalRequest::answer(prompt, QStringLiteral("  Plan \n")));
    // One entry shows three things at once: the blank answer ran nothing, the text arrived
    // trimmed, and the action of the replaced request stayed silent.
    EXPECT_EQ(answers, QStringList({QStringLiteral("second:Plan")}));
}

TEST(AppModelRoutes, AFolderPathLeadsToItsPlaceOrItsOwnPage)
{
    AppModel model;
    VaultSnapshot snapshot;
    snapshot.organization = Organization::para();
    model.setSnapshot(snapshot);
    // A folder that holds a place leads to that place's screen, and the match ignores letter case,
    // so "projects" works as well. A folder below it, such as "Projects/Website", is not the place
    // itself and gets a folder page.
    EXPECT_EQ(model.folderRoute(QStringLiteral("Projects")), Route(Route::projects));
    EXPECT_EQ(model.folderRoute(QStringLiteral("projects")), Route(Route::projects));
    EXPECT_EQ(model.folderRoute(QStringLiteral("Projects/Website")), Route::folder(QStringLiteral("Projects/Website")));

    // Without a place for the folder, its own page.
    Organization own;
    own.method = Organization::Method::zelk;
    // With the inbox as the single place, "Projects" has lost its role although its name is
    // unchanged. The route follows the organisation in the applied snapshot, not a fixed list of
    // folder names.
    own.places = {{Bucket::inbox, QStringLiteral("Inbox")}};
    snapshot.organization = own;
    model.setSnapshot(snapshot);
    EXPECT_EQ(model.folderRoute(QStringLiteral("Projects")), Route::folder(QStringLiteral("Projects")));
    EXPECT_EQ(model.folderRoute(QStringLiteral("Inbox")), Route(Route::inbox));
}

// Ten notes, n0 to n9, one day apart. The pages n9 and n7 drop out before the list is cut to four,
// so it reads n8, n6, n5, n4; cutting first would leave n8 and n6 alone.
TEST(AppModelSnapshot, RecentNotesLeaveOutApplicationPages)
{
    QList<Note> notes;
    for (int i = 0; i < 10; ++i)
        notes << noteAt(QStringLiteral("n%1.md").arg(i), base.addDays(i), i == 9 || i == 7);
    AppModel model;
    QSignalSpy recent(&model, &AppModel::recentNotesChanged);
    model.setSnapshot(snapshotOf(notes));
    EXPECT_EQ(test::pluck(model.recentNotes(), &Note::id),
              QStringList({QStringLiteral("n8.md"), QStringLiteral("n6.md"), QStringLiteral("n5.md"), QStringLiteral("n4.md")}));
    EXPECT_EQ(recent.size(), 1);

    // Fewer notes than the list can hold are all shown. The newer b comes first, then a and c,
    // which share a date.
    model.setSnapshot(snapshotOf({noteAt(QStringLiteral("a.md"), base), noteAt(QStringLiteral("b.md"), base.addDays(1)),
                                  noteAt(QStringLiteral("c.md"), base)}));
    // Equal dates keep scan order.
    EXPECT_EQ(test::pluck(model.recentNotes(), &Note::id),
              QStringList({QStringLiteral("b.md"), QStringLiteral("a.md"), QStringLiteral("c.md")}));
}

// The second note is newer and comes later in the scan, yet looking up the shared ID returns the
// first, whose title is "a". Neither date nor position lets a duplicate replace an indexed note.
TEST(AppModelSnapshot, TheIndexKeepsTheFirstOfTwoNotesWithOneID)
{
    Note first = noteAt(QStringLiteral("a.md"), base);
    Note second = noteAt(QStringLiteral("a.md"), base.addDays(1));
    second.title = QStringLiteral("Second");
    AppModel model;
    model.setSnapshot(snapshotOf({first, second}));
    ASSERT_TRUE(model.note(QStringLiteral("a.md")));
    EXPECT_EQ(model.note(QStringLiteral("a.md"))->title, QStringLiteral("a"));
    // The lookup distinguishes letter case, unlike the one for a folder's place.
    EXPECT_FALSE(model.note(QStringLiteral("A.md")));
}

TEST(AppModelSnapshot, NotesAreFoundByTheirExactID)
{
    // Two files whose names are canonically equivalent spellings are two notes.
    const QString composed = QString::fromUtf16(u"Caf\u00E9.md");
    // An "e" followed by the combining acute accent U+0301, against the single character U+00E9
    // above. Both look the same on screen but differ as strings, so the index must not normalise
    // its keys.
    const QString decomposed = QString::fromUtf16(u"Cafe\u0301.md");
    Note first = noteAt(composed, base);
    first.title = QStringLiteral("Composed");
    Note second = noteAt(decomposed, base);
    second.title = QStringLiteral("Decomposed");
    // Both orders are tried because the index keeps the first of equal IDs. If the spellings were
    // merged, one of the two notes would be missing its own title whichever came first.
    for (const QList<Note> &notes : {QList<Note>{first, second}, QList<Note>{second, first}}) {
        AppModel model;
        model.setSnapshot(snapshotOf(notes));
        ASSERT_TRUE(model.note(composed) && model.note(decomposed));
        EXPECT_EQ(model.note(composed)->title, QStringLiteral("Composed"));
        EXPECT_EQ(model.note(decomposed)->title, QStringLiteral("Decomposed"));
        // The accent counts as well: the plain spelling finds neither note.
        EXPECT_FALSE(model.note(QString::fromUtf16(u"Cafe.md")));
    }
}

// MarkdownStyler::snapshot and TagColors::custom() are reached without the model, as state shared
// by the whole process. Applying a snapshot must refresh both, otherwise text would be styled from
// an earlier vault.
TEST(AppModelSnapshot, TheStylerHoldsEveryAppliedSnapshot)
{
    VaultSnapshot snapshot = snapshotOf({noteAt(QStringLiteral("a.md"), base)});
    snapshot.appearance.tagColors.insert(QStringLiteral("garden"), QStringLiteral("2F855A"));
    AppModel model;
    model.setSnapshot(snapshot);
    ASSERT_EQ(MarkdownStyler::snapshot.notes.size(), 1);
    EXPECT_EQ(MarkdownStyler::snapshot.notes.front().id, QStringLiteral("a.md"));
    EXPECT_EQ(TagColors::custom(QStringLiteral("garden")), QColor(0x2F855A));
    // Applying the empty snapshot checks that old notes and colours are dropped, not merged, and
    // it also leaves no "garden" colour behind for tests that run later in this process.
    model.setSnapshot(VaultSnapshot::empty());
    EXPECT_TRUE(MarkdownStyler::snapshot.notes.isEmpty());
    EXPECT_FALSE(TagColors::custom(QStringLiteral("garden")));
}

// A real vault on disk, scanned, so going back checks folders and notes as they are now.
class AppModelBack : public ::testing::Test
{
protected:
    // The files must be written before rescan(), because the scan takes in what is on disk at that
    // moment. "Gone.md" is there for tests to delete.
    void SetUp() override
    {
        folder.writeText(QStringLiteral("Projects/Site/Plan.md"), QStringLiteral("# Plan\n"));
        folder.writeText(QStringLiteral("Projects/Site/Gone.md"), QStringLiteral("# Gone\n"));
        folder.writeText(QStringLiteral("Inbox/Idea.md"), QStringLiteral("# Idea\n"));
        rescan();
    }
    // The vault is assigned first since the scan is made through model.vault(). Tests call this
    // again after changing files, so that the model's notes match the disk before they go back.
    void rescan()
    {
        model.setVault(Vault(folder.path()));
        model.setSnapshot(model.vault()->scan());
    }

    // Declared before the model and therefore destroyed after it, so the folder outlives the model
    // that reads it.
    test::TempFolder folder;
    AppModel model;
};

TEST_F(AppModelBack, ThereAndBackAgain)
{
    // The model starts at A.
    const Route a = Route::today;
    const Route b = Route::noteWith(QStringLiteral("Inbox/Idea.md"));
    // Leaving today makes the history {a}, and leaving the note makes it {a, b} with a shown
    // again. The same route may thus be both current and in the history.
    model.setRoute(b);
    model.setRoute(a);
    EXPECT_EQ(model.history(), QList<Route>({a, b}));
    model.setSearchText(QStringLiteral("plan"));
    // Going back takes b off the end and does not push the route it leaves. The history shrinks
    // from {a, b} to {a} and then to nothing, so repeated steps back cannot loop.
    model.goBack();
    EXPECT_EQ(model.route(), b);
    EXPECT_TRUE(model.searchText().isEmpty());
    EXPECT_EQ(model.history(), QList<Route>({a}));
    model.goBack();
    EXPECT_EQ(model.route(), a);
    EXPECT_TRUE(model.history().isEmpty());
}

// The counterpart of the next test: with the disk unchanged, the folder page is a valid target and
// must not be skipped.
TEST_F(AppModelBack, AFolderThatStillExistsIsShownAgain)
{
    const Route folderPage = Route::folder(QStringLiteral("Projects/Site"));
    model.setRoute(folderPage);
    model.setRoute(Route::settings);
    model.goBack();
    EXPECT_EQ(model.route(), folderPage);
}

TEST_F(AppModelBack, SkipsADeletedNoteAndARenamedFolder)
{
    model.setRoute(Route::inbox);
    model.setRoute(Route::folder(QStringLiteral("Projects/Site")));
    model.setRoute(Route::noteWith(QStringLiteral("Projects/Site/Gone.md")));
    // The history is now {today, inbox, Projects/Site, Gone.md} with the settings shown. One step
    // back drops the last two, lands on the inbox and leaves {today}.
    model.setRoute(Route::settings);
    // The note is deleted before the folder is renamed, since its path runs through
    // "Projects/Site".
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Projects/Site/Gone.md"))));
    ASSERT_TRUE(QDir().rename(folder.file(QStringLiteral("Projects/Site")), folder.file(QStringLiteral("Projects/Website"))));
    rescan();
    model.goBack();
    EXPECT_EQ(model.route(), Route(Route::inbox));
    EXPECT_EQ(model.history(), QList<Route>({Route::today}));
}

TEST_F(AppModelBack, PastOnlyVanishedEntriesTheHistoryEmptiesAndTheRouteStays)
{
    model.setRoute(Route::noteWith(QStringLiteral("Projects/Site/Gone.md")));
    // A folder path that climbs out of the vault. Going back must not land on it, just as it must
    // not land on the deleted note.
    model.setRoute(Route::folder(QStringLiteral("../outside")));
    model.setRoute(Route::inbox);
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("Projects/Site/Gone.md"))));
    rescan();
    // The history is walked from its end past both entries to today, the starting route, which
    // uses it up.
    model.goBack();
    EXPECT_EQ(model.route(), Route(Route::today));
    EXPECT_TRUE(model.history().isEmpty());

    // Attached after the first step back, so it counts the second one alone. With an empty history
    // that step clears the search text but sends no route change.
    QSignalSpy routes(&model, &AppModel::routeChanged);
    model.setSearchText(QStringLiteral("plan"));
    model.goBack();
    EXPECT_EQ(model.route(), Route(Route::today));
    EXPECT_TRUE(model.searchText().isEmpty());
    EXPECT_EQ(routes.size(), 0);
}

// The same rule for a model that never had a vault or a history: the search is cleared even though
// there is nowhere to go.
TEST(AppModelBackEmpty, KeepsTheRouteAndClearsTheSearch)
{
    AppModel model;
    model.setSearchText(QStringLiteral("x"));
    QSignalSpy routes(&model, &AppModel::routeChanged);
    model.goBack();
    EXPECT_EQ(model.route(), Route(Route::today));
    EXPECT_TRUE(model.searchText().isEmpty());
    EXPECT_EQ(routes.size(), 0);
}

// The name serves twice: PrintTo() shows it in failure messages, and it becomes the suffix of the
// test's name. GoogleTest therefore needs it to be unique and made of letters, digits or
// underscores.
struct TitleCase
{
    const char *name;
    friend void PrintTo(const TitleCase &c, std::ostream *os) { *os << c.name; }
    Route route;
    const char *title;
};

class AppModelTitle : public ::testing::TestWithParam<TitleCase> {};

// A zelk-method vault whose projects live in "Work"; there is no sources place.
TEST_P(AppModelTitle, NamesTheScreen)
{
    AppModel model;
    VaultSnapshot snapshot = snapshotOf({noteAt(QStringLiteral("Work/Site/Plan.md"), base)});
    // Differs from "Plan", which the file name would give, so the note's case proves that the
    // screen takes the title from the note.
    snapshot.notes.first().title = QStringLiteral("The plan");
    snapshot.organization.method = Organization::Method::zelk;
    // Resources, archive and sources have no place here, so their screens fall back to built-in
    // names, while projects and areas show their folders, "Work" and "Life".
    snapshot.organization.places = {{Bucket::inbox, QStringLiteral("Inbox")}, {Bucket::projects, QStringLiteral("Work")},
                                    {Bucket::areas, QStringLiteral("Life")}};
    model.setSnapshot(snapshot);
    model.setRoute(GetParam().route);
    EXPECT_EQ(model.title(), str(GetParam().title));
    // A search overrides the title of whatever route is set, including those whose own title is
    // empty. The route's title has to be checked before this line.
    model.setSearchText(QStringLiteral("plan"));
    EXPECT_EQ(model.title(), QStringLiteral("Search"));
}

// The least obvious cases: a note ID in the wrong letter case finds nothing and gives an empty
// title; a diagram loses its folder and last extension only, so "Q3 plan.v2.canvas" gives "Q3
// plan.v2"; an unknown guide falls back to the list's name; a folder ignores its trailing slash,
// which leaves nothing of "/".
INSTANTIATE_TEST_SUITE_P(EveryRoute, AppModelTitle, ::testing::Values(
    TitleCase{"today", Route::today, ""}, TitleCase{"home", Route::home, "Overview"},
    TitleCase{"inbox", Route::inbox, "Inbox"}, TitleCase{"projectsPlace", Route::projects, "Work"},
    TitleCase{"areasPlace", Route::areas, "Life"}, TitleCase{"resourcesNoPlace", Route::resources, "Resources"},
    TitleCase{"allNotes", Route::allNotes, "Notes"}, TitleCase{"archiveNoPlace", Route::archive, "Archive"},
    TitleCase{"review", Route::review, "Weekly Review"}, TitleCase{"tasks", Route::tasks, "Planner"},
    TitleCase{"meetings", Route::meetings, "Meetings"}, TitleCase{"mail", Route::mail, "Mail"},
    TitleCase{"diagrams", Route::diagrams, "Diagrams"}, TitleCase{"guides", Route::guides, "Guides"},
    TitleCase{"map", Route::map, "Map"}, TitleCase{"tags", Route::tags, "Tags"}, TitleCase{"chat", Route::chat, "Chat"},
    TitleCase{"ai", Route::ai, "AI & MCP"}, TitleCase{"sync", Route::sync, "Sync"},
    TitleCase{"settings", Route::settings, "Settings"}, TitleCase{"proposals", Route::proposals, "Proposals"},
    TitleCase{"organization", Route::organization, "Organization"},
    TitleCase{"health", Route::health, "Context health"}, TitleCase{"sourcesNoPlace", Route::sources, "Sources"},
    TitleCase{"marketplace", Route::marketplace, "Marketplace"}, TitleCase{"newNote", Route::newNote, "New note"},
    TitleCase{"note", Route::noteWith(QStringLiteral("Work/Site/Plan.md")), "The plan"},
    TitleCase{"missingNote", Route::noteWith(QStringLiteral("Work/Site/plan.md")), ""},
    TitleCase{"diagram", Route::diagramAt(QStringLiteral("Boards/Q3 plan.v2.canvas")), "Q3 plan.v2"},
    TitleCase{"guide", Route::guideWith(QStringLiteral("para")), "The PARA folders"},
    TitleCase{"unknownGuide", Route::guideWith(QStringLiteral("no-such-guide")), "Guides"},
    TitleCase{"folder", Route::folder(QStringLiteral("Work/Site/")), "Site"},
    TitleCase{"emptyFolder", Route::folder(QStringLiteral("/")), ""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
