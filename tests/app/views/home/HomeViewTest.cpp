// The overview over real vaults: the greeting by the hour and the account's name, the sentence
// and the Inbox card of an empty vault, stalled projects and quiet areas, the review card on a
// Sunday and a Monday, recent notes without the application's pages, and where rows lead.
#include "shell/ScenesSupport.h"

#include "model/Greeting.h"
#include "views/home/HomeView.h"

#include <QFile>
#include <QScopeGuard>
#include <QUuid>
#include <pwd.h>
#include <unistd.h>

namespace zelk::test {
namespace {

// Checks the functions behind the home screen on values passed in, the account's name against
// getent, and the whole HomeView over folders that a test fills. HomeScreen puts its own time and
// name into the static hooks HomeView::now and Greeting::accountName and restores them afterwards.
// A screen test writes notes with ages counted back from `at`, calls openFolder to load them, and
// then home() to show the screen. The last test writes a note after that and rescans, to see the
// open screen follow.
struct GreetingCase
{
    const char *name;
    QTime time;
    const char *fullName;
    const char *expected;
};

// Googletest calls this to show the case's name in its messages instead of the struct's bytes.
void PrintTo(const GreetingCase &row, std::ostream *out) { *out << row.name; }

class HomeGreeting : public ::testing::TestWithParam<GreetingCase> {};

TEST_P(HomeGreeting, FollowsTheHourAndTheFirstName)
{
    EXPECT_EQ(Greeting::text(GetParam().time, str(GetParam().fullName)), str(GetParam().expected));
}

// 11:59 against 12:00 and 17:59 against 18:00 pin two of the borders to the minute, and 0:30
// already counts as morning. A name that is empty or all spaces drops the comma along with the
// name, and leading spaces are skipped before the first word is taken.
INSTANTIATE_TEST_SUITE_P(
    Home, HomeGreeting,
    ::testing::Values(GreetingCase{"lastMorningMinute", QTime(11, 59), "Ada", "Good morning, Ada"},
                      GreetingCase{"noon", QTime(12, 0), "Ada", "Good afternoon, Ada"},
                      GreetingCase{"lastAfternoonMinute", QTime(17, 59), "Ada", "Good afternoon, Ada"},
                      GreetingCase{"six", QTime(18, 0), "Ada", "Good evening, Ada"},
                      GreetingCase{"afterMidnight", QTime(0, 30), "", "Good morning"},
                      GreetingCase{"threeWords", QTime(9, 0), "Ada Lovelace King", "Good morning, Ada"},
                      GreetingCase{"onlySpaces", QTime(20, 0), "   ", "Good evening"},
                      GreetingCase{"leadingSpaces", QTime(20, 0), "  Grace Hopper", "Good evening, Grace"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HomeAccount, TheFullNameEndsAtTheFirstComma)
{
    EXPECT_EQ(Greeting::text(QTime(8, 0), Greeting::fullName("Ada Lovelace King,,,")), str("Good morning, Ada"));
    // Nothing stands before the first comma, so the name is empty and the room isn't taken for it.
    EXPECT_EQ(Greeting::fullName(",Room 4,,"), QString());
    // A record without a comma is taken whole, letters outside ASCII included.
    EXPECT_EQ(Greeting::fullName("Zoë Ünal"), str("Zoë Ünal"));
}

TEST(HomeAccount, TheNameIsTheAccountRecordsAsGetentReadsIt)
{
    const QString line = run(str("getent"), {str("passwd"), QString::number(::getuid())}).trimmed();
    const QStringList fields = line.split(QLatin1Char(':'));
    // Stops here when getent printed no full record, because fields[4] would then be out of range.
    ASSERT_GE(fields.size(), 5) << line.toStdString();
    // Counted from 0, field 4 of a passwd record is the comment field, and its part before the
    // first comma is the full name.
    EXPECT_EQ(Greeting::userFullName(), fields[4].section(QLatin1Char(','), 0, 0));
}

TEST(HomeSummary, CountsTheWaitingNotesAndTheQuietProjects)
{
    // Zero takes the plural, and each of the two counts picks its own form of noun and verb.
    EXPECT_EQ(HomeView::summary(0, 0), str("0 notes are waiting, and 0 projects have gone quiet."));
    EXPECT_EQ(HomeView::summary(1, 1), str("1 note is waiting, and 1 project has gone quiet."));
    EXPECT_EQ(HomeView::summary(3, 8), str("3 notes are waiting, and 8 projects have gone quiet."));
}

TEST(HomeRecent, NewestFirstWithoutOwnPagesAndTiesInScanOrder)
{
    const QDateTime day(QDate(2026, 3, 1), QTime(9, 0));
    QList<Note> notes;
    // The numbers are minutes after nine. "own" is the newest at 60 but is an application page; b,
    // c and e tie at 10 and keep the order of this list, then come a at 5 and g at 2. With five
    // places, d at 1 and f at 0 fall off the end.
    for (const auto &[id, minutes, own] : {std::tuple{"a", 5, false}, std::tuple{"own", 60, true}, std::tuple{"b", 10, false},
                                            std::tuple{"c", 10, false}, std::tuple{"d", 1, false}, std::tuple{"e", 10, false},
                                            std::tuple{"f", 0, false}, std::tuple{"g", 2, false}}) {
        Note note;
        note.id = str(id);
        note.modified = day.addSecs(60 * minutes);
        note.isZelkPage = own;
        notes.append(note);
    }
    VaultSnapshot snapshot;
    snapshot.notes = notes;
    EXPECT_EQ(pluck(HomeView::recentNotes(snapshot), &Note::id),
              (QStringList{str("b"), str("c"), str("e"), str("a"), str("g")}));
    // A limit of 100 leaves room for all eight notes, yet seven come back: the application's page
    // is left out whatever the limit.
    EXPECT_EQ(pluck(HomeView::recentNotes(snapshot, 100), &Note::id).size(), 7);
}

class HomeScreen : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        Greeting::accountName = [] { return str("Ada Lovelace King"); };
        // Reads `at` at each call, so a test can move the screen's time by assigning to it, even
        // while the view is open.
        HomeView::now = [this] { return at; };
    }
    void TearDown() override
    {
        // The base goes first, while the hooks still give the test's values. They must be reset
        // after that, since the lambda in HomeView::now holds this fixture's pointer and would
        // outlive it.
        SceneTest::TearDown();
        Greeting::accountName = &Greeting::userFullName;
        HomeView::now = [] { return QDateTime::currentDateTime(); };
    }
    // Sets the route at each call, so a test whose click led to another screen comes back by
    // calling it again.
    HomeView *home()
    {
        model->setRoute(Route::home);
        settle();
        return screen<HomeView>();
    }
    // A note whose last change lies `days` before the screen's time.
    void note(const QString &path, const QString &text, int days)
    {
        QFile file(folder.writeText(path, text));
        // The time can only be set on an open file, and ReadWrite opens it without cutting off the
        // text just written.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(at.addDays(-days), QFileDevice::FileModificationTime));
    }
    // Returns the empty-state texts of the list with this title, followed by the IDs of its rows.
    // A missing list gives a "no list" entry instead of an empty result, so a comparison fails
    // with the reason in its message.
    QStringList rowsOf(HomeView *view, const QString &title) const
    {
        for (QWidget *list : view->findChildren<QWidget *>(str("list")))
            if (list->property("title").toString() == title) {
                QStringList texts = labelTexts(list, str("empty"));
                // A property that isn't set reads as an empty string, so joining the two gives
                // whichever ID the row carries.
                for (Button *row : list->findChildren<Button *>())
                    texts.append(row->property("folderID").toString() + row->property("noteID").toString());
                return texts;
            }
        return {str("no list ") + title};
    }

    QDateTime at = QDateTime(QDate(2026, 12, 21), QTime(10, 15)); // a Monday
};

TEST_F(HomeScreen, AnEmptyVaultWaitsForNothing)
{
    openFolder();
    HomeView *view = home();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(labelText(view, str("greeting")), str("Good morning, Ada"));
    EXPECT_EQ(labelText(view, str("summary")), str("0 notes are waiting, and 0 projects have gone quiet."));
    EXPECT_EQ(labelText(view, str("toSort")), str("0 to sort"));
    EXPECT_EQ(view->findChild<DotMeter *>(str("inboxMeter"))->filled(), 0);
    EXPECT_EQ(rowsOf(view, str("Stalled projects")), QStringList{str("Nothing has gone quiet.")});
    EXPECT_EQ(rowsOf(view, str("Areas you haven't touched in 30 days")), QStringList{str("All areas are recent.")});
    EXPECT_EQ(rowsOf(view, str("Recent notes")), QStringList{str("No notes yet.")});
}

TEST_F(HomeScreen, ListsStalledProjectsQuietAreasAndTheNotesChangedLast)
{
    for (int i = 0; i < 45; ++i)
        note(str("Inbox/Thought %1.md").arg(i), str("# Thought\n"), 1);
    // Shed at 20 days and Taxes, which has no note at all, make the two quiet projects of the
    // summary. Podcast changed 2 days ago and stays out.
    note(str("Projects/Shed/Plan.md"), str("# Plan\n\n- [ ] Order timber\n"), 20);
    note(str("Projects/Podcast/Episode.md"), str("# Episode\n\n- [ ] Record\n"), 2);
    folder.mkdir(str("Projects/Taxes"));
    // 31 days is just past the 30 in the list's title; Home, at 3 days, isn't listed.
    note(str("Areas/Health/Log.md"), str("# Log\n"), 31);
    note(str("Areas/Home/Rent.md"), str("# Rent\n"), 3);
    note(str("Resources/Newest.md"), str("---\nzelk: true\n---\n# Newest\n"), 0);
    note(str("Resources/Bread.md"), str("# Bread\n"), 0);
    openFolder();
    HomeView *view = home();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(labelText(view, str("summary")), str("45 notes are waiting, and 2 projects have gone quiet."));
    EXPECT_EQ(labelText(view, str("toSort")), str("45 to sort"));
    // The meter stops at 30, while the label beside it gives the full 45.
    EXPECT_EQ(view->findChild<DotMeter *>(str("inboxMeter"))->filled(), 30);
    EXPECT_EQ(rowsOf(view, str("Stalled projects")), (QStringList{str("Projects/Shed"), str("Projects/Taxes")}));
    EXPECT_EQ(rowsOf(view, str("Areas you haven't touched in 30 days")), QStringList{str("Areas/Health")});
    // Rows of the project and the area list share one object name, so the details come as two
    // projects and then the area.
    QStringList details;
    for (Button *row : view->findChildren<Button *>(str("collectionRow")))
        details.append(labelText(row, str("detail")));
    EXPECT_EQ(details, (QStringList{str("Quiet for 20 days"), str("No notes yet"), str("Quiet for 31 days")}));
    // The application's own page is left out although it changed last.
    const QStringList recent = rowsOf(view, str("Recent notes"));
    ASSERT_EQ(recent.size(), 5);
    EXPECT_EQ(recent.first(), str("Resources/Bread.md"));
    EXPECT_FALSE(recent.contains(str("Resources/Newest.md")));
}

TEST_F(HomeScreen, EightStalledProjectsShowTheFirstFive)
{
    // Ages run from 15 days for P1 to 22 for P8, so all eight count as quiet; the summary gives
    // the full number while the list stops at five.
    for (int i = 1; i <= 8; ++i)
        note(str("Projects/P%1/Note.md").arg(i), str("# Note\n"), 14 + i);
    openFolder();
    HomeView *view = home();
    EXPECT_EQ(labelText(view, str("summary")), str("0 notes are waiting, and 8 projects have gone quiet."));
    EXPECT_EQ(rowsOf(view, str("Stalled projects")),
              (QStringList{str("Projects/P1"), str("Projects/P2"), str("Projects/P3"), str("Projects/P4"), str("Projects/P5")}));
}

TEST_F(HomeScreen, TheReviewIsOnSunday)
{
    openFolder();
    // At 16:00 on a Sunday the review is still that same day, Dec 20. The Monday set further down
    // moves it on to Dec 27.
    at = QDateTime(QDate(2026, 12, 20), QTime(16, 0)); // a Sunday
    HomeView *view = home();
    EXPECT_EQ(labelText(view, str("reviewDay")), str("Sunday"));
    EXPECT_EQ(labelText(view, str("reviewDate")), str("Dec 20, about 20 minutes"));
    at = QDateTime(QDate(2026, 12, 21), QTime(8, 0));
    // Assigning to `at` tells the view nothing, so it is asked to draw again.
    view->redraw();
    settle();
    EXPECT_EQ(labelText(view, str("reviewDay")), str("Sunday"));
    EXPECT_EQ(labelText(view, str("reviewDate")), str("Dec 27, about 20 minutes"));
}

TEST_F(HomeScreen, RowsLeadToTheirScreensAndBackHere)
{
    note(str("Projects/Shed/Plan.md"), str("# Plan\n"), 20);
    note(str("Inbox/Idea.md"), str("# Idea\n"), 1);
    openFolder();
    click(home()->findChild<Button *>(str("collectionRow")));
    EXPECT_EQ(model->route(), Route::folder(str("Projects/Shed")));
    // The screen just left is last in the history, which is what makes a way back here possible.
    EXPECT_EQ(model->history().last(), Route(Route::home));

    click(home()->findChild<Button *>(str("noteRow")));
    EXPECT_EQ(model->route(), Route::noteWith(str("Inbox/Idea.md")));

    click(home()->findChild<Button *>(str("startTriage")));
    EXPECT_EQ(model->route(), Route(Route::inbox));
    EXPECT_EQ(model->history().last(), Route(Route::home));
}

TEST_F(HomeScreen, ANewScanDrawsTheScreenAgain)
{
    openFolder();
    HomeView *view = home();
    EXPECT_EQ(labelText(view, str("toSort")), str("0 to sort"));
    note(str("Inbox/Late.md"), str("# Late\n"), 0);
    model->rescan();
    settle();
    // Reads through the pointer taken before the scan: the route isn't set again, so the open view
    // itself has to show the new count.
    EXPECT_EQ(labelText(view, str("toSort")), str("1 to sort"));
}

} // namespace
} // namespace zelk::test
