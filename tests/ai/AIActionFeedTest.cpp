// The incremental read of the action log gives, after every kind of change to the file, what a
// full AIActionLog::recent read of it gives, and reads only what it must.
#include "ai/AIActionFeed.h"
#include "ai/AIActionLog.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zelk;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray entry(int id, const char *date, const char *title, bool undone = false)
{
    return QStringLiteral(R"({"id":"00000000-0000-4000-8000-%1","date":"%2","kind":"createNote","title":"%3",)"
                          R"("noteID":"Inbox/%3.md","vaultPath":"/v","isUndone":%4})")
        .arg(id, 12, 10, QLatin1Char('0'))
        .arg(QLatin1StringView(date), QLatin1StringView(title), undone ? u"true"_s : u"false"_s)
        .toUtf8();
}

class AIActionFeedTest : public ::testing::Test
{
protected:
    void append(const QByteArray &bytes)
    {
        QFile file(log.path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }
    void replace(const QByteArray &bytes)
    {
        // A new file moved over the old one: another inode.
        const QString next = log.path + u".new"_s;
        QFile file(next);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ASSERT_EQ(::rename(QFile::encodeName(next).constData(), QFile::encodeName(log.path).constData()), 0);
    }
    // The feed's answer equals the full read's, for a short and a long limit.
    void expectSame(AIActionFeed::Read read, qsizetype limit = 30)
    {
        const std::vector<AIAction> expected = log.recent(limit);
        EXPECT_EQ(feed.recent(limit), expected);
        EXPECT_EQ(feed.lastRead(), read);
        EXPECT_EQ(feed.recent(limit), expected);
        EXPECT_EQ(feed.lastRead(), AIActionFeed::Read::unchanged);
    }

    test::TempFolder folder;
    AIActionLog log{folder.path()};
    AIActionFeed feed{log.path};
};

TEST_F(AIActionFeedTest, FollowsAppendsCopiesTornLinesReplacementsAndShrinking)
{
    expectSame(AIActionFeed::Read::whole);
    append(entry(1, "2026-03-01T10:00:00Z", "One") + '\n' + entry(2, "2026-03-01T11:00:00Z", "Two") + "\n\nnot json\n");
    expectSame(AIActionFeed::Read::whole);
    // An undone copy replaces the content at the first line's place; an older date sorts below.
    append(entry(1, "2026-03-01T10:00:00Z", "One", true) + '\n' + entry(3, "2026-02-01T09:00:00Z", "Three") + '\n');
    expectSame(AIActionFeed::Read::appended);
    expectSame(AIActionFeed::Read::unchanged, 2);
    // Equal dates: the later first line first.
    append(entry(4, "2026-03-01T11:00:00Z", "Four") + '\n');
    expectSame(AIActionFeed::Read::appended);
    // A line still being written does not decode, and is read again once whole.
    const QByteArray five = entry(5, "2026-03-02T08:00:00Z", "Five");
    append(five.left(40));
    expectSame(AIActionFeed::Read::unchanged);
    append(five.mid(40) + '\n');
    expectSame(AIActionFeed::Read::appended);
    // A whole entry without its line feed counts as it stands, also as a later copy of one seen.
    append(entry(2, "2026-03-03T08:00:00Z", "Two", true));
    expectSame(AIActionFeed::Read::unchanged);
    expectSame(AIActionFeed::Read::unchanged, 3);
    append("\n" + entry(6, "2026-03-04T08:00:00Z", "Six"));
    expectSame(AIActionFeed::Read::appended);
    append("\n");
    expectSame(AIActionFeed::Read::appended);
    // Replaced by a file of another inode, then shrunk in place.
    replace(entry(7, "2026-03-05T08:00:00Z", "Seven") + '\n' + entry(8, "2026-03-05T09:00:00Z", "Eight") + '\n');
    expectSame(AIActionFeed::Read::whole);
    {
        QFile file(log.path);
        ASSERT_TRUE(file.resize(entry(7, "2026-03-05T08:00:00Z", "Seven").size() + 1));
    }
    expectSame(AIActionFeed::Read::whole);
    // Gone, then back.
    ASSERT_TRUE(QFile::remove(log.path));
    expectSame(AIActionFeed::Read::whole);
    append(entry(9, "2026-03-06T08:00:00Z", "Nine") + '\n');
    expectSame(AIActionFeed::Read::whole);
}

TEST_F(AIActionFeedTest, EntriesWrittenThroughTheLogKeepTheirVaultAndOldOnesReadWithout)
{
    log.forVault(u"/home/me/Notes"_s).append(AIAction(AIAction::Kind::search, u"plans"_s, 3));
    append(R"({"id":"00000000-0000-4000-8000-000000000001","date":"2020-01-01T00:00:00Z","kind":"read","title":"Old","isUndone":false})"
           "\n");
    const std::vector<AIAction> read = feed.recent(5);
    ASSERT_EQ(read.size(), std::size_t(2));
    EXPECT_EQ(read[0].vaultRoot, u"/home/me/Notes"_s);
    EXPECT_TRUE(read[0].belongsTo(u"/home/me/Notes/"_s));
    EXPECT_FALSE(read[0].belongsTo(u"/home/me/Other"_s));
    EXPECT_EQ(read[1].title, u"Old"_s);
    EXPECT_EQ(read[1].vaultRoot, std::nullopt);
    EXPECT_FALSE(read[1].belongsTo(u"/home/me/Notes"_s));
    EXPECT_EQ(read, log.recent(5));
}

} // namespace
