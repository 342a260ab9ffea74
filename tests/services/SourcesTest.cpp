/*
 * Checks which notes Sources reports as still waiting, and which date it takes as the last review.
 * The tests write a small vault, scan it and compare ids as ordered lists, so sorting is checked
 * along with membership. Waiting sources are ordered by modification date, which the fixture pins
 * on disk. Conversations and reviews go by creation date, which withCreated has to put into the
 * snapshot after the scan.
 */
#include "ServicesFixture.h"
#include "services/Sources.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// A fixed moment instead of the clock, so the order of notes is the same in each run.
const QDateTime now(QDate(2024, 6, 15), QTime(12, 0), QTimeZone::utc());
constexpr qint64 day = 86400;

QStringList ids(const QList<Note> &notes) { return test::pluck(notes, &Note::id); }

// A vault whose Sources place is a folder named "Sources".
void organise(FixtureVault &vault)
{
    // Inbox, Projects and Archive are places as well, so a test can put a conversation or a
    // linking note outside Sources.
    vault.note(QStringLiteral(".zelk/organization.json"),
               QStringLiteral(R"({"method":"custom","places":[{"role":"Inbox","folder":"Inbox"},)"
                              R"({"role":"Projects","folder":"Projects"},{"role":"Sources","folder":"Sources"},)"
                              R"({"role":"Archive","folder":"Archive"}]})"),
               now);
}

// The tags go between the brackets as they are, so "ai-conversation, nothing-to-keep" makes two
// tags.
QString tagged(const char *tags, const char *body = "Text\n")
{
    return QStringLiteral("---\ntags: [%1]\n---\n%2").arg(QLatin1String(tags), QString::fromUtf8(body));
}

} // namespace

// Notes carry these words as plain text, so a changed constant would no longer match notes tagged
// earlier.
TEST(Sources, SpecialTags)
{
    EXPECT_EQ(Sources::conversationTag, QStringLiteral("ai-conversation"));
    EXPECT_EQ(Sources::reviewTag, QStringLiteral("weekly-review"));
    EXPECT_EQ(Sources::nothingToKeepTag, QStringLiteral("nothing-to-keep"));
}

TEST(Sources, SourceWaitsUntilSomethingLinksToIt)
{
    FixtureVault vault;
    organise(vault);
    vault.note(QStringLiteral("Sources/Article.md"), QStringLiteral("# Deep work article\n"), now.addSecs(-3 * day));
    vault.note(QStringLiteral("Sources/Paper.md"), QStringLiteral("A paper\n"), now.addSecs(-1 * day));
    vault.note(QStringLiteral("Sources/Same time b.md"), QStringLiteral("b\n"), now.addSecs(-2 * day));
    vault.note(QStringLiteral("Sources/Same time a.md"), QStringLiteral("a\n"), now.addSecs(-2 * day));
    // This tag settles conversations only; a plain source that carries it still waits.
    vault.note(QStringLiteral("Sources/Keep nothing.md"), tagged("nothing-to-keep"), now.addSecs(-5 * day));
    vault.note(QStringLiteral("Sources/Chat.md"), tagged("ai-conversation"), now.addSecs(-4 * day));
    // Tags compare by exact case: "AI-Conversation" is not the conversation tag, so this note
    // counts as a plain source while Chat.md does not.
    vault.note(QStringLiteral("Sources/Cased.md"), tagged("AI-Conversation"), now.addSecs(-6 * day));
    vault.note(QStringLiteral("Inbox/Elsewhere.md"), QStringLiteral("Not a source\n"), now);
    // Linking to itself does not process a source.
    vault.note(QStringLiteral("Sources/Self.md"), QStringLiteral("See [[Self]]\n"), now.addSecs(-7 * day));
    // The link names the heading of Article.md, not its file name, and in another case; it still
    // counts as a link to it.
    vault.note(QStringLiteral("Projects/Focus.md"), QStringLiteral("Drawn from [[deep work ARTICLE]]\n"), now);

    // Newest change first; equal dates keep scan order ("Same time a" before "b").
    EXPECT_EQ(ids(Sources::unprocessedSources(vault.scan())),
              (QStringList{QStringLiteral("Sources/Paper.md"), QStringLiteral("Sources/Same time a.md"),
                           QStringLiteral("Sources/Same time b.md"), QStringLiteral("Sources/Keep nothing.md"),
                           QStringLiteral("Sources/Cased.md"), QStringLiteral("Sources/Self.md")}));

    // Removing the link makes the article wait again.
    vault.note(QStringLiteral("Projects/Focus.md"), QStringLiteral("Drawn from nothing\n"), now);
    EXPECT_TRUE(ids(Sources::unprocessedSources(vault.scan())).contains(QStringLiteral("Sources/Article.md")));
}

TEST(Sources, ConversationsWaitUntilLinkedOrMarked)
{
    FixtureVault vault;
    organise(vault);
    vault.note(QStringLiteral("Sources/2024-06-01 Plan.md"), tagged("ai-conversation"), now);
    vault.note(QStringLiteral("Archive/2024-05-01 Old.md"), tagged("ai-conversation"), now);
    vault.note(QStringLiteral("Inbox/2024-04-01 Moved.md"), tagged("ai-conversation"), now);
    vault.note(QStringLiteral("Sources/2024-03-01 Nothing.md"), tagged("ai-conversation, nothing-to-keep"), now);
    vault.note(QStringLiteral("Sources/2024-02-01 Used.md"), tagged("ai-conversation"), now);
    vault.note(QStringLiteral("Sources/2024-01-01 Cased.md"), tagged("AI-Conversation"), now);
    // All notes share one modification date, so the order expected below can come only from the
    // creation dates.
    vault.note(QStringLiteral("Projects/Notes.md"), QStringLiteral("From [[2024-02-01 Used]]\n"), now);

    // Creation dates cannot be pinned on disk: give them from the file names.
    const VaultSnapshot snapshot = withCreated(vault.scan(), [](const Note &note) {
        // "2024-06-01 Plan.md" gives 2024-06-01; "Notes.md" gives no valid date and falls back to
        // now.
        const QDate date = QDate::fromString(note.fileName().left(10), Qt::ISODate);
        return date.isValid() ? date.startOfDay(QTimeZone::utc()) : now;
    });
    // Conversations wait in any folder, Archive and Inbox included. The marked, the linked and the
    // differently cased one are left out.
    EXPECT_EQ(ids(Sources::unprocessedConversations(snapshot)),
              (QStringList{QStringLiteral("Sources/2024-06-01 Plan.md"), QStringLiteral("Archive/2024-05-01 Old.md"),
                           QStringLiteral("Inbox/2024-04-01 Moved.md")}));
    // A conversation in the Sources place never counts among the waiting sources.
    EXPECT_EQ(ids(Sources::unprocessedSources(snapshot)), (QStringList{QStringLiteral("Sources/2024-01-01 Cased.md")}));
}

TEST(Sources, LastReviewIsTheLatestCreation)
{
    FixtureVault vault;
    // No review at all gives an empty optional, not some default date.
    EXPECT_FALSE(Sources::lastReview(vault.scan()).has_value());

    vault.note(QStringLiteral("Areas/Review one.md"), tagged("weekly-review"), now);
    vault.note(QStringLiteral("Inbox/Review two.md"), tagged("weekly-review"), now.addSecs(-10 * day));
    // Created latest of all, but the capital W makes it another tag; if it counted, the result
    // would be now.
    vault.note(QStringLiteral("Inbox/Not a review.md"), tagged("Weekly-review"), now);
    const QDateTime first = now.addSecs(-14 * day), second = now.addSecs(-7 * day);
    const VaultSnapshot snapshot = withCreated(vault.scan(), [&](const Note &note) {
        // Matches anywhere in the path, so a further note with "one" in its name would get this
        // date too.
        if (note.id.contains(QStringLiteral("one")))
            return first; // the older review, edited later
        if (note.id.contains(QStringLiteral("two")))
            return second;
        return now;
    });
    EXPECT_EQ(Sources::lastReview(snapshot), std::optional<QDateTime>(second));
}
