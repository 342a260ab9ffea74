// The model's search: blanks find nothing; a newer keystroke ends an older call's wait and that
// call still searches its own text, while the newest waits the full time; a rescan during the
// wait is searched; only the current text's result is kept.
#include "ActionsSupport.h"
#include "model/SearchCall.h"


using namespace zelk;
using zelk::test::str;
using zelk::test::TempFolder;
using zelk::test::openVault;
using zelk::test::waitFor;

namespace {

// Each query has a known answer: "alpha" is in one note's name and another's text, "first" in the
// text of Alpha.md alone, and "gamma" in Gamma.md alone.
void writeVault(const TempFolder &vault)
{
    vault.writeText(QStringLiteral("Alpha.md"), QStringLiteral("first\n"));
    vault.writeText(QStringLiteral("Inbox/Beta.md"), QStringLiteral("mentions alpha\n"));
    vault.writeText(QStringLiteral("Gamma.md"), QStringLiteral("#gamma\n"));
}

QStringList ids(const QList<Note> &notes) { return zelk::test::pluck(notes, &Note::id); }

class SearchBlanks : public ::testing::TestWithParam<const char *> {};

TEST_P(SearchBlanks, FindNothing)
{
    TempFolder vault;
    writeVault(vault);
    AppModel model;
    openVault(model, vault.path());
    model.searchWait = std::chrono::milliseconds(0);
    // Empty until the callback runs, which tells "answered with no notes" from "not answered": a
    // blank search must still call back.
    std::optional<QList<Note>> found;
    model.search(str(GetParam()), [&](const QList<Note> &notes) { found = notes; });
    ASSERT_TRUE(waitFor([&] { return found.has_value(); }));
    EXPECT_TRUE(found->isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchBlanks, ::testing::Values("", "   ", "\t "));

TEST(Search, EarlierCallsSearchTheirOwnTextAtOnceTheLastAfterTheFullWait)
{
    TempFolder vault;
    writeVault(vault);
    AppModel model;
    openVault(model, vault.path());
    // Pins the default wait, which this test leaves as it is so that the last call has time to
    // outlive the others.
    EXPECT_EQ(model.searchWait, std::chrono::milliseconds(200));
    QHash<QString, QStringList> found;
    QStringList order;
    SearchCall *last = nullptr;
    // Goes false for good if an earlier call ends when the last one is not waiting. It also goes
    // false if `cancel()` runs the callback before returning, because `last` is still null then.
    bool lastWaitingWhenEarlierEnded = true;
    const auto record = [&](const QString &query) {
        // The query is copied because the parameter is gone once `record` returns; the rest lives
        // until the test ends.
        return [&, query](const QList<Note> &notes) {
            found.insert(query, ids(notes));
            order << query;
            if (query != QLatin1String("gamma"))
                lastWaitingWhenEarlierEnded = lastWaitingWhenEarlierEnded && last && last->isWaiting();
        };
    };
    SearchCall *first = model.search(QStringLiteral("alpha"), record(QStringLiteral("alpha")));
    EXPECT_TRUE(first->isWaiting());
    // Cancelling ends the wait, not the search: the callback still comes, with the notes for this
    // call's own text.
    first->cancel();
    SearchCall *second = model.search(QStringLiteral("first"), record(QStringLiteral("first")));
    second->cancel();
    last = model.search(QStringLiteral("gamma"), record(QStringLiteral("gamma")));

    ASSERT_TRUE(waitFor([&] { return found.size() == 3; }));
    EXPECT_EQ(found.value(QStringLiteral("alpha")), QStringList({QStringLiteral("Alpha.md"), QStringLiteral("Inbox/Beta.md")}));
    EXPECT_EQ(found.value(QStringLiteral("first")), QStringList({QStringLiteral("Alpha.md")}));
    EXPECT_EQ(found.value(QStringLiteral("gamma")), QStringList({QStringLiteral("Gamma.md")}));
    // The superseded calls ended while the newest one still waited.
    EXPECT_TRUE(lastWaitingWhenEarlierEnded);
    EXPECT_EQ(order.last(), QStringLiteral("gamma"));
}

TEST(Search, ARescanDuringTheWaitIsSearched)
{
    TempFolder vault;
    writeVault(vault);
    AppModel model;
    openVault(model, vault.path());
    // An hour cannot run out during the test, so only `cancel()` can end the wait.
    model.searchWait = std::chrono::hours(1);
    std::optional<QStringList> found;
    SearchCall *call = model.search(QStringLiteral("fresh"), [&](const QList<Note> &notes) { found = ids(notes); });

    vault.writeText(QStringLiteral("Fresh.md"), QStringLiteral("new\n"));
    // The spy is attached before the reload, so the signal cannot be missed.
    QSignalSpy snapshots(&model, &AppModel::snapshotChanged);
    model.reload(true);
    ASSERT_TRUE(waitFor([&] { return !snapshots.isEmpty(); }));
    // The new snapshot must not end the wait. The search then starts after it and finds a note
    // that did not exist when the call was made.
    EXPECT_TRUE(call->isWaiting());
    call->cancel();
    ASSERT_TRUE(waitFor([&] { return found.has_value(); }));
    EXPECT_EQ(*found, QStringList{QStringLiteral("Fresh.md")});
}

TEST(Search, OnlyTheCurrentTextsResultIsKept)
{
    TempFolder vault;
    writeVault(vault);
    AppModel model;
    openVault(model, vault.path());
    QSignalSpy results(&model, &AppModel::searchResultsChanged);
    // Three texts in a row, as if typed; each one replaces the search before it.
    model.setSearchText(QStringLiteral("a"));
    model.setSearchText(QStringLiteral("al"));
    model.setSearchText(QStringLiteral("alpha"));
    ASSERT_TRUE(waitFor([&] { return !results.isEmpty(); }));
    EXPECT_EQ(ids(model.searchResults()), QStringList({QStringLiteral("Alpha.md"), QStringLiteral("Inbox/Beta.md")}));
    // The two older calls ended first and were dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(results.size(), 1);

    // Clearing the text empties the results at once, with no wait and no turn of the event loop.
    model.setSearchText(QString());
    EXPECT_TRUE(model.searchResults().isEmpty());
}

} // namespace
