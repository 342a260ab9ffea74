// Routes: the table of start-route names, the prefix forms, equality and hashing; the routes and
// titles of places under the three kinds of organisation; the sidebar's highlighted row.
#include "TestSupport.h"
#include "model/AppModel.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace zelk;
using zelk::test::str;

namespace {

// One start name and the route it must give; the same name also labels the test.
struct NamedCase
{
    const char *name;
    // GoogleTest finds this by argument lookup and prints the name in failures, where it would
    // otherwise dump the bytes of the struct.
    friend void PrintTo(const NamedCase &c, std::ostream *os) { *os << c.name; }
    Route expected;
};

class RouteNamed : public ::testing::TestWithParam<NamedCase> {};

// Checks a name twice, in the table itself and through `fromStartText`, so the two cannot drift
// apart.
TEST_P(RouteNamed, NamesItsRoute)
{
    const auto found = Route::named().constFind(str(GetParam().name));
    // Must stop the test on a missing name, since the next line dereferences the iterator.
    ASSERT_NE(found, Route::named().cend());
    EXPECT_EQ(*found, GetParam().expected);
    EXPECT_EQ(Route::fromStartText(str(GetParam().name)), GetParam().expected);
}

// The names double as test names, which GoogleTest limits to letters, digits and underscores and
// wants unique. "note" and "project" carry no path of their own and open one fixed note and one
// fixed folder.
INSTANTIATE_TEST_SUITE_P(Table, RouteNamed, ::testing::Values(
    NamedCase{"today", Route::today}, NamedCase{"home", Route::home}, NamedCase{"inbox", Route::inbox},
    NamedCase{"projects", Route::projects}, NamedCase{"areas", Route::areas},
    NamedCase{"resources", Route::resources}, NamedCase{"allNotes", Route::allNotes},
    NamedCase{"archive", Route::archive}, NamedCase{"review", Route::review}, NamedCase{"guides", Route::guides},
    NamedCase{"map", Route::map}, NamedCase{"tags", Route::tags}, NamedCase{"settings", Route::settings},
    NamedCase{"newNote", Route::newNote}, NamedCase{"chat", Route::chat}, NamedCase{"ai", Route::ai},
    NamedCase{"sync", Route::sync}, NamedCase{"tasks", Route::tasks}, NamedCase{"meetings", Route::meetings},
    NamedCase{"mail", Route::mail}, NamedCase{"diagrams", Route::diagrams},
    NamedCase{"proposals", Route::proposals}, NamedCase{"organization", Route::organization},
    NamedCase{"health", Route::health}, NamedCase{"sources", Route::sources},
    NamedCase{"marketplace", Route::marketplace},
    NamedCase{"note", Route::noteWith(QStringLiteral("Projects/Website redesign/Homepage hero.md"))},
    NamedCase{"project", Route::folder(QStringLiteral("Projects/Website redesign"))}),
    [](const auto &info) { return std::string(info.param.name); });

// The table above finds 28 different names, so a size of 28 means there are no others. A new route
// name needs a row there and a new count here.
TEST(RouteNamed, HasExactlyTheTwentyEightNames)
{
    EXPECT_EQ(Route::named().size(), 28);
}

// A saved start text and the route read from it; no value means the text is not understood.
struct StartCase
{
    const char *name;
    friend void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }
    const char *text;
    std::optional<Route> expected;
};

class RouteStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(RouteStart, ReadsTheSavedText)
{
    EXPECT_EQ(Route::fromStartText(str(GetParam().text)), GetParam().expected);
}

// Text after the prefix is the payload, and "note:" with nothing after it is still a note route,
// with an empty path. Names and prefixes are matched by exact case, so "Settings" and "Note:" give
// no route, as do an unknown word and an empty text.
INSTANTIATE_TEST_SUITE_P(Cases, RouteStart, ::testing::Values(
    StartCase{"emptyNote", "note:", Route::noteWith(QString())},
    StartCase{"note", "note:Inbox/Idea.md", Route::noteWith(QStringLiteral("Inbox/Idea.md"))},
    StartCase{"diagram", "diagram:Boards/Plan.canvas", Route::diagramAt(QStringLiteral("Boards/Plan.canvas"))},
    StartCase{"guide", "guide:para", Route::guideWith(QStringLiteral("para"))},
    StartCase{"keyInOtherCase", "Settings", std::nullopt},
    StartCase{"prefixInOtherCase", "Note:Inbox/Idea.md", std::nullopt},
    StartCase{"unknown", "calendar", std::nullopt},
    StartCase{"empty", "", std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// Five entries make four routes: the two "a.md" notes collapse into one, while "A.md" differs by
// case and the folder "a.md" by kind. The set merges the pair only if equal routes also hash
// equally.
TEST(RouteValue, EqualityAndHashFollowCaseAndPayload)
{
    QSet<Route> routes{Route::noteWith(QStringLiteral("a.md")), Route::noteWith(QStringLiteral("a.md")),
                       Route::noteWith(QStringLiteral("A.md")), Route::folder(QStringLiteral("a.md")), Route::inbox};
    EXPECT_EQ(routes.size(), 4);
    EXPECT_NE(Route::noteWith(QStringLiteral("a.md")), Route::diagramAt(QStringLiteral("a.md")));
    EXPECT_EQ(Route(Route::inbox), Route(Route::inbox));
}

// Builds an organisation from role and folder pairs, keeping their order, without a vault on disk.
Organization organizationOf(Organization::Method method, std::initializer_list<std::pair<Bucket, const char *>> places)
{
    Organization organization;
    organization.method = method;
    for (const auto &[role, folder] : places)
        organization.places << Organization::Place{role, str(folder)};
    return organization;
}

// The three kinds of organisation the routes tell apart.
const Organization zelkMethod = organizationOf(Organization::Method::zelk,
    {{Bucket::inbox, "Inbox"}, {Bucket::projects, "Work"}, {Bucket::areas, "Life"}, {Bucket::sources, "Sources"},
     {Bucket::archive, "Archive"}});
// The projects folder has a name of its own, "1 Work", so tests can tell the folder's name from
// the role's title, and a path under "Projects" matches no place.
const Organization paraMethod = organizationOf(Organization::Method::para,
    {{Bucket::inbox, "Inbox"}, {Bucket::projects, "1 Work"}, {Bucket::areas, "Areas"},
     {Bucket::resources, "Resources"}, {Bucket::archive, "Archive"}});
// The inbox is called "Capture" and there is no place for areas, resources or archive.
const Organization customMethod = organizationOf(Organization::Method::custom,
    {{Bucket::inbox, "Capture"}, {Bucket::projects, "Clients"}, {Bucket::other, "Misc"}});

struct PlaceCase
{
    const char *name;
    friend void PrintTo(const PlaceCase &c, std::ostream *os) { *os << c.name; }
    // Points at one of the constants above, which live as long as the program, so the copied
    // parameters stay valid.
    const Organization *organization;
    Organization::Place place;
    Route route;
    const char *title;
};

class RoutePlace : public ::testing::TestWithParam<PlaceCase> {};

// The snapshot carries only the organisation, which is enough for `route` and `title`; no folder
// is read.
TEST_P(RoutePlace, GivesItsRowAndTitle)
{
    AppModel model;
    VaultSnapshot snapshot;
    snapshot.organization = *GetParam().organization;
    model.setSnapshot(snapshot);
    EXPECT_EQ(model.route(GetParam().place), GetParam().route);
    EXPECT_EQ(model.title(GetParam().place), str(GetParam().title));
}

// With the zelk method a place has its role's route and its folder's name as title. PARA keeps the
// route but titles by role, so "1 Work" shows as "Projects" and "Stuff" as "Other". A custom place
// is its own folder route, apart from the inbox, which keeps the inbox route. A place with the
// role `other` leads to all notes under the first two.
INSTANTIATE_TEST_SUITE_P(Cases, RoutePlace, ::testing::Values(
    PlaceCase{"zelkProjects", &zelkMethod, {Bucket::projects, QStringLiteral("Work")}, Route::projects, "Work"},
    PlaceCase{"zelkSources", &zelkMethod, {Bucket::sources, QStringLiteral("Sources")}, Route::sources, "Sources"},
    PlaceCase{"zelkOther", &zelkMethod, {Bucket::other, QStringLiteral("Misc")}, Route::allNotes, "Misc"},
    PlaceCase{"paraOwnProjectsName", &paraMethod, {Bucket::projects, QStringLiteral("1 Work")}, Route::projects, "Projects"},
    PlaceCase{"paraArchive", &paraMethod, {Bucket::archive, QStringLiteral("Archive")}, Route::archive, "Archive"},
    PlaceCase{"paraOther", &paraMethod, {Bucket::other, QStringLiteral("Stuff")}, Route::allNotes, "Other"},
    PlaceCase{"customInboxStaysInbox", &customMethod, {Bucket::inbox, QStringLiteral("Capture")}, Route::inbox, "Capture"},
    PlaceCase{"customPlaceIsItsFolder", &customMethod, {Bucket::projects, QStringLiteral("Clients")},
              Route::folder(QStringLiteral("Clients")), "Clients"},
    PlaceCase{"customOtherIsItsFolder", &customMethod, {Bucket::other, QStringLiteral("Misc")},
              Route::folder(QStringLiteral("Misc")), "Misc"}),
    [](const auto &info) { return std::string(info.param.name); });

// An open route and the sidebar row that must be highlighted for it.
struct SidebarCase
{
    const char *name;
    friend void PrintTo(const SidebarCase &c, std::ostream *os) { *os << c.name; }
    const Organization *organization;
    Route route;
    Route expected;
};

class RouteSidebar : public ::testing::TestWithParam<SidebarCase> {};

// The snapshot is set before the route, and the row is worked out from both.
TEST_P(RouteSidebar, HighlightsTheRow)
{
    AppModel model;
    VaultSnapshot snapshot;
    snapshot.organization = *GetParam().organization;
    model.setSnapshot(snapshot);
    model.setRoute(GetParam().route);
    EXPECT_EQ(model.sidebarRoute(), GetParam().expected);
}

// Screens without a row light up a related one, such as settings for organization. Notes and
// folders go by their first path part, in any case: "life/Health" falls in the place "Life", so
// areas. A note in the root, or a path of just "/", has no such part and falls back to all notes.
// The same "Projects/a.md" gives projects under PARA but all notes under the custom method, where
// usual names do not count.
INSTANTIATE_TEST_SUITE_P(Cases, RouteSidebar, ::testing::Values(
    SidebarCase{"tags", &zelkMethod, Route::tags, Route::allNotes},
    SidebarCase{"organization", &zelkMethod, Route::organization, Route::settings},
    SidebarCase{"newNote", &zelkMethod, Route::newNote, Route::inbox},
    SidebarCase{"diagram", &zelkMethod, Route::diagramAt(QStringLiteral("x/y.canvas")), Route::diagrams},
    SidebarCase{"guide", &zelkMethod, Route::guideWith(QStringLiteral("para")), Route::guides},
    SidebarCase{"ownScreen", &zelkMethod, Route::review, Route::review},
    SidebarCase{"noteInPlace", &zelkMethod, Route::noteWith(QStringLiteral("Work/Site/Plan.md")), Route::projects},
    SidebarCase{"folderAnyCase", &zelkMethod, Route::folder(QStringLiteral("life/Health")), Route::areas},
    SidebarCase{"rootNote", &zelkMethod, Route::noteWith(QStringLiteral("Loose.md")), Route::allNotes},
    SidebarCase{"emptyFolderPath", &zelkMethod, Route::folder(QStringLiteral("/")), Route::allNotes},
    // Under PARA a folder no place names is recognised by its usual name, then its place.
    SidebarCase{"paraUsualName", &paraMethod, Route::noteWith(QStringLiteral("Projects/a.md")), Route::projects},
    SidebarCase{"customFolder", &customMethod, Route::noteWith(QStringLiteral("Clients/Acme/a.md")),
                Route::folder(QStringLiteral("Clients"))},
    SidebarCase{"customInbox", &customMethod, Route::folder(QStringLiteral("Capture")), Route::inbox},
    SidebarCase{"customUnplaced", &customMethod, Route::noteWith(QStringLiteral("Projects/a.md")), Route::allNotes}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
