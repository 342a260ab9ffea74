// Syncing against a real Dovecot: the window of recent mail stored without touching the
// server's flags, new mail in batches of 25 and at most 2,000 per sync, a recreated mailbox
// resetting the local copy, flags and removals made by another client picked up, stored mail
// the window has left behind kept while the server holds it.
#include "MailSyncSupport.h"

using namespace zelk;
using namespace zelk::test;

namespace {

// numbered("Bulk ", 3) gives Bulk 1, Bulk 2 and Bulk 3. message() gives each a Message-ID of its
// own, so none is a copy of another.
QList<QByteArray> numbered(const QString &prefix, int count)
{
    QList<QByteArray> messages;
    for (int i = 1; i <= count; ++i)
        messages.append(message(prefix + QString::number(i)));
    return messages;
}

} // namespace

TEST_F(EngineTest, FirstSyncStoresTheWindowAndLeavesMailUnseenOnTheServer)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Today")), message(QStringLiteral("Last month"))}));
    // message() writes the same Date header into every mail, so the age that puts this one outside
    // the window comes only from the time handed to deliverFiles.
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Too old"))}, QStringLiteral("INBOX"), now.addDays(-100)));
    // A Sent folder looks back two years.
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Sent last year"))}, QStringLiteral("Sent"), now.addDays(-400)));
    // 800 days is past two years (730 days) and 400 days is inside them, while 100 days is already
    // too old for the Inbox.
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Sent long ago"))}, QStringLiteral("Sent"), now.addDays(-800)));

    engine->sync(account);

    EXPECT_EQ(subjects(), QStringList({QStringLiteral("Last month"), QStringLiteral("Today")}));
    EXPECT_EQ(subjects(QStringLiteral("Sent")), QStringList({QStringLiteral("Sent last year")}));
    ASSERT_TRUE(store->folder(account.id, MailFolderRole::archive));
    EXPECT_EQ(store->folder(account.id, MailFolderRole::inbox)->unread, 2);
    const QMap<quint32, QString> flags = serverFlags();
    // Three, since the message outside the window still lies on the server; it is neither stored
    // nor part of the unread 2 above.
    ASSERT_EQ(flags.size(), 3);
    for (const QString &f : flags)
        EXPECT_FALSE(f.contains(QStringLiteral("\\Seen"))) << f.toStdString();
    // Read only: the folders were examined, never selected for writing.
    EXPECT_EQ(sent->count(" SELECT "), 0);
    // One each for INBOX and Sent, both over a single connection; Archive is known to the store
    // but was not opened.
    EXPECT_EQ(sent->count(" EXAMINE "), 2);
    EXPECT_EQ(sent->connectionCount(), 1);

    // Nothing is fetched twice.
    engine->sync(account);
    // One body fetch per folder with new mail, both made by the first sync.
    EXPECT_EQ(sent->count("BODY.PEEK[]"), 2);
}

TEST_F(EngineTest, NewMailArrivesInBatchesOfTwentyFiveAndAtMostTwoThousandPerSync)
{
    ASSERT_TRUE(dovecot->deliverFiles(numbered(QStringLiteral("Bulk "), 2030)));

    engine->sync(account);
    QSet<quint32> stored = store->storedUIDs(account.id, QStringLiteral("INBOX"));
    EXPECT_EQ(stored.size(), 2000);
    // The newest 2,000 (the highest UIDs), from the lowest of them upward, 25 at a time.
    EXPECT_EQ(*std::min_element(stored.begin(), stored.end()), 31u);
    // 2,000 messages in groups of 25 make 80 commands. PEEK leaves \Seen unset, and <0.5242880>
    // asks for at most the first 5,242,880 bytes of each body.
    EXPECT_EQ(sent->count("BODY.PEEK[]<0.5242880>"), 80);
    // UIDs 31 to 55 are 25 messages. The space after the range keeps a longer number such as
    // 31:550 from matching.
    EXPECT_EQ(sent->count("UID FETCH 31:55 "), 1);

    engine->sync(account);
    stored = store->storedUIDs(account.id, QStringLiteral("INBOX"));
    EXPECT_EQ(stored.size(), 2030);
    // The 30 left over make two more commands, 80 + 2 = 82: a full batch of 25 (1:25) and a short
    // one of 5 (26:30).
    EXPECT_EQ(sent->count("BODY.PEEK[]<0.5242880>"), 82);
    EXPECT_EQ(sent->count("UID FETCH 1:25 "), 1);
    EXPECT_EQ(sent->count("UID FETCH 26:30 "), 1);
    // The flags of the 2,000 already stored were refreshed in groups of 500.
    EXPECT_EQ(sent->count(" (UID FLAGS)"), 4);
}

TEST_F(EngineTest, ARecreatedMailboxResetsItsLocalCopy)
{
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Before one")), message(QStringLiteral("Before two"))},
                                      QStringLiteral("Archive")));
    engine->sync(account, QStringLiteral("Archive"));
    ASSERT_EQ(subjects(QStringLiteral("Archive")).size(), 2);

    // Starts at -1 so that a code doveadm() never set fails the check rather than passing as 0.
    int code = -1;
    dovecot->doveadm(QStringLiteral("mailbox delete"), {QStringLiteral("Archive")}, &code);
    ASSERT_EQ(code, 0);
    dovecot->doveadm(QStringLiteral("mailbox create"), {QStringLiteral("Archive")}, &code);
    ASSERT_EQ(code, 0);
    // UID 1 again, but another message under a new UIDVALIDITY.
    ASSERT_TRUE(dovecot->save(message(QStringLiteral("After")), QStringLiteral("Archive")));

    // Judged by UID alone, the new message 1 would pass for the stored one and never be fetched.
    // Both old subjects have to go and the new one has to come in within this one sync.
    engine->sync(account, QStringLiteral("Archive"));
    EXPECT_EQ(subjects(QStringLiteral("Archive")), QStringList({QStringLiteral("After")}));
}

TEST_F(EngineTest, FlagsAndRemovalsOfAnotherClientArePickedUp)
{
    ASSERT_TRUE(dovecot->deliverFiles(
        {message(QStringLiteral("To read")), message(QStringLiteral("To flag")), message(QStringLiteral("To remove"))}));
    engine->sync(account);
    ASSERT_EQ(subjects().size(), 3);
    // The UIDs are taken while all three messages are stored: doveadm picks its targets by UID
    // below, and summary() can't find the third one after the next sync.
    const quint32 read = summary(QStringLiteral("To read")).uid;
    const quint32 flag = summary(QStringLiteral("To flag")).uid;
    const quint32 gone = summary(QStringLiteral("To remove")).uid;

    int code = -1;
    dovecot->doveadm(QStringLiteral("flags add"), {QStringLiteral("\\Seen"), QStringLiteral("mailbox"),
                                               QStringLiteral("INBOX"), QStringLiteral("uid"), QString::number(read)}, &code);
    ASSERT_EQ(code, 0);
    dovecot->doveadm(QStringLiteral("flags add"), {QStringLiteral("\\Flagged"), QStringLiteral("mailbox"),
                                               QStringLiteral("INBOX"), QStringLiteral("uid"), QString::number(flag)}, &code);
    ASSERT_EQ(code, 0);
    dovecot->doveadm(QStringLiteral("expunge"), {QStringLiteral("mailbox"), QStringLiteral("INBOX"), QStringLiteral("uid"),
                                                 QString::number(gone)}, &code);
    ASSERT_EQ(code, 0);

    engine->sync(account);
    EXPECT_EQ(subjects(), QStringList({QStringLiteral("To flag"), QStringLiteral("To read")}));
    EXPECT_TRUE(summary(QStringLiteral("To read")).isRead);
    EXPECT_FALSE(summary(QStringLiteral("To read")).isFlagged);
    EXPECT_TRUE(summary(QStringLiteral("To flag")).isFlagged);
    EXPECT_FALSE(summary(QStringLiteral("To flag")).isRead);
    // Only To flag counts: \Flagged doesn't make a message read, To read now has \Seen, and To
    // remove is gone.
    EXPECT_EQ(store->folder(account.id, MailFolderRole::inbox)->unread, 1);
}

TEST_F(EngineTest, AWindowWithoutMailEmptiesTheStoredFolder)
{
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Only"))}));
    engine->sync(account);
    ASSERT_EQ(subjects().size(), 1);
    int code = -1;
    dovecot->doveadm(QStringLiteral("expunge"), {QStringLiteral("mailbox"), QStringLiteral("INBOX"), QStringLiteral("all")}, &code);
    ASSERT_EQ(code, 0);
    // The window is empty now, and that must still clear the stored message because the server no
    // longer holds it. The next test has the opposite case, an empty window with mail still on the
    // server.
    engine->sync(account);
    EXPECT_TRUE(subjects().isEmpty());
}

TEST_F(EngineTest, StoredMailStaysWhenTheWindowHasMovedPastAllOfIt)
{
    ManualClock later(QDateTime::currentDateTimeUtc());
    clock = &later;
    // SetUp() already built an engine without this clock. makeEngine() copies the pointer into the
    // options, so the clock has to be set first and the engine built anew.
    engine = makeEngine();
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Kept")), message(QStringLiteral("Also kept")),
                                       message(QStringLiteral("Removed meanwhile"))},
                                      QStringLiteral("Archive")));
    engine->sync(account, QStringLiteral("Archive"));
    ASSERT_EQ(subjects(QStringLiteral("Archive")).size(), 3);
    const quint32 removed = summary(QStringLiteral("Removed meanwhile")).uid;

    // A hundred days on the folder's window holds no mail, and one message left the server.
    later.advance(qint64(100) * 24 * 3600 * 1000);
    int code = -1;
    dovecot->doveadm(QStringLiteral("expunge"), {QStringLiteral("mailbox"), QStringLiteral("Archive"), QStringLiteral("uid"),
                                                 QString::number(removed)}, &code);
    ASSERT_EQ(code, 0);

    // The window is empty for all three messages alike, so it can't tell the two kept ones from
    // the expunged one; the result has to follow what the server still holds.
    engine->sync(account, QStringLiteral("Archive"));
    EXPECT_EQ(subjects(QStringLiteral("Archive")), QStringList({QStringLiteral("Also kept"), QStringLiteral("Kept")}));
}

TEST_F(EngineTest, AnExtraFolderTheServerRefusesEndsTheSyncAfterInboxAndSent)
{
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Inbox mail"))}));
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Sent mail"))}, QStringLiteral("Sent")));
    try {
        engine->sync(account, QStringLiteral("Nowhere"));
        FAIL() << "the sync passed";
    } catch (const MailError &error) {
        EXPECT_EQ(error.kind(), MailError::Kind::refused);
    }
    EXPECT_EQ(subjects(), QStringList({QStringLiteral("Inbox mail")}));
    EXPECT_EQ(subjects(QStringLiteral("Sent")), QStringList({QStringLiteral("Sent mail")}));
    // The Inbox named as the extra folder is synced once.
    engine->sync(account, QStringLiteral("INBOX"));
    // One EXAMINE from the refused sync and one from this one. Syncing the Inbox again as the
    // extra folder would make it 3.
    EXPECT_EQ(sent->count(" EXAMINE \"INBOX\""), 2);
}

TEST(MailEngineChunks, SplitsIntoConsecutiveGroupsTheLastShorter)
{
    EXPECT_TRUE(MailEngine::chunked({}, 25).isEmpty());
    EXPECT_EQ(MailEngine::chunked({1, 2, 3, 4, 5}, 2), (QList<QList<quint32>>{{1, 2}, {3, 4}, {5}}));
    // An exact multiple ends with its last full group, with no empty one after it.
    EXPECT_EQ(MailEngine::chunked({1, 2}, 2), (QList<QList<quint32>>{{1, 2}}));
}
