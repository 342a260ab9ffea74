// Changes to stored mail: applied and queued in one transaction, the queue read in order, and
// the changes that undo an update.
#include "MailStoreSupport.h"

#include "mailstore/MailChange.h"
#include "support/Json.h"

using namespace zelk;
using namespace zelk::test;

namespace {

// The raw SQL further down spells this account out as 'A', so both must change together.
const QString A = QStringLiteral("A");
const QString inbox = QStringLiteral("INBOX");

// SetUp leaves an account with an inbox and an archive, one read mail (uid 1), one unread mail
// (uid 2) and nothing queued. The tests that change stored mail take a summary first, build a
// change from it, hand both to the store, and then look at the rows, the search table or the
// queue.
class ChangeTest : public StoreTest
{
protected:
    void SetUp() override
    {
        store.emplace(supportDirectory());
        store->saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Archive", "Archive", MailFolderRole::archive)}, A);
        store->insert({record(1, QStringLiteral("Read one"), QStringLiteral("a@x.com"), QStringLiteral("alpha"), true),
                       record(2, QStringLiteral("Unread one"), QStringLiteral("b@x.com"), QStringLiteral("beta"))},
                      A, inbox);
    }
    // A subject that is not listed gives a default MailSummary, not a failure, so a test that
    // moves a mail away has to take its summary beforehand.
    MailSummary summary(const QString &subject) const
    {
        for (const MailSummary &s : store->messages({}))
            if (s.subject == subject)
                return s;
        return {};
    }
    int unread() const { return store->folder(A, MailFolderRole::inbox)->unread; }
    QList<MailChange> queued() const
    {
        QList<MailChange> out;
        for (const auto &[id, c] : store->pendingChanges(A))
            out << c;
        return out;
    }

    std::optional<MailStore> store;
};

} // namespace

TEST_F(ChangeTest, AReadChangeShowsAtOnceAndIsQueued)
{
    const MailSummary read = summary(QStringLiteral("Read one"));
    EXPECT_EQ(unread(), 1);
    const MailChange unmark = change(MailChange::Kind::read, false, read);
    store->apply(unmark, read);
    EXPECT_EQ(unread(), 2);
    EXPECT_FALSE(summary(QStringLiteral("Read one")).isRead);
    const MailChange flag = change(MailChange::Kind::flagged, true, read);
    store->apply(flag, read);
    EXPECT_TRUE(summary(QStringLiteral("Read one")).isFlagged);
    EXPECT_EQ(queued(), (QList<MailChange>{unmark, flag}));
    EXPECT_TRUE(store->pendingChanges(QStringLiteral("OTHER")).isEmpty());
}

TEST_F(ChangeTest, AMoveLeavesListsAndSearchAtOnce)
{
    const MailSummary gone = summary(QStringLiteral("Unread one"));
    MailChange move = change(MailChange::Kind::move, false, gone);
    move.target = MailFolderRole::archive;
    store->apply(move, gone);
    EXPECT_EQ(pluck(store->messages({}), &MailSummary::subject), strings({"Read one"}));
    MailQuery search;
    search.words = QStringLiteral("beta");
    EXPECT_TRUE(store->messages(search).isEmpty());
    // SetUp indexed two mails; the moved one must lose its search row too, or the search table
    // would keep an entry for a mail no longer listed.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM message_search")), QStringLiteral("1"));
    EXPECT_EQ(unread(), 0);
    // A later change to the mail that left still queues.
    const MailChange read = change(MailChange::Kind::read, true, gone);
    store->apply(read, gone);
    EXPECT_EQ(queued(), (QList<MailChange>{move, read}));
}

// A sync lists the server, then stores what it found; a change made here in between, not sent
// yet, is newer than the list and stays.
TEST_F(ChangeTest, WhatASyncListedBeforeAQueuedChangeDoesNotUndoIt)
{
    const MailRecord readOne = record(1, QStringLiteral("Read one"), QStringLiteral("a@x.com"), QStringLiteral("alpha"), true);
    const MailRecord unreadOne = record(2, QStringLiteral("Unread one"), QStringLiteral("b@x.com"), QStringLiteral("beta"));
    const MailSummary moved = summary(QStringLiteral("Unread one"));
    MailChange move = change(MailChange::Kind::move, false, moved);
    move.target = MailFolderRole::archive;
    store->apply(move, moved);
    const MailSummary flagged = summary(QStringLiteral("Read one"));
    store->apply(change(MailChange::Kind::flagged, true, flagged), flagged);
    store->apply(change(MailChange::Kind::read, false, flagged), flagged);

    // Uid 2 has left the inbox through the queued move, so inserting it must not bring it back,
    // and uid 1 is already stored.
    store->insert({readOne, unreadOne}, A, inbox);
    // The server still lists uid 1 as seen and not flagged. Both disagree with the queued changes,
    // so neither may be written: the mail stays flagged and unread.
    store->updateFlags({IMAPMessage{1, {QStringLiteral("\\Seen")}, std::nullopt}}, A, inbox);
    EXPECT_EQ(pluck(store->messages({}), &MailSummary::subject), strings({"Read one"}));
    EXPECT_TRUE(summary(QStringLiteral("Read one")).isFlagged);
    EXPECT_FALSE(summary(QStringLiteral("Read one")).isRead);
    // The same mail in another folder is another message.
    store->insert({unreadOne}, A, QStringLiteral("Archive"));
    EXPECT_EQ(store->messages({}).size(), 2);

    // Once the server has them, what it lists counts again.
    for (const auto &[id, queuedChange] : store->pendingChanges(A))
        store->finishChange(id);
    // The same two calls as above now take effect: uid 2 returns to the inbox, making three mails,
    // and uid 1 goes back to seen and unflagged.
    store->insert({unreadOne}, A, inbox);
    store->updateFlags({IMAPMessage{1, {QStringLiteral("\\Seen")}, std::nullopt}}, A, inbox);
    EXPECT_EQ(store->messages({}).size(), 3);
    EXPECT_FALSE(summary(QStringLiteral("Read one")).isFlagged);
    EXPECT_TRUE(summary(QStringLiteral("Read one")).isRead);
}

TEST_F(ChangeTest, AQueueEntryThatFailsTakesTheRowChangeBackWithIt)
{
    const MailSummary unreadOne = summary(QStringLiteral("Unread one"));
    // The trigger makes any insert into the queue fail, and the row change made by the same apply
    // has to be rolled back with it. SQLite passes the RAISE text on as its error message, which
    // error.reply() returns.
    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON changes BEGIN SELECT RAISE(ABORT, 'queue refused'); END;"));
    try {
        store->apply(change(MailChange::Kind::read, true, unreadOne), unreadOne);
        ADD_FAILURE() << "applied";
    } catch (const MailError &error) {
        EXPECT_EQ(error.reply(), QStringLiteral("queue refused"));
    }
    EXPECT_FALSE(summary(QStringLiteral("Unread one")).isRead);
    MailChange move = change(MailChange::Kind::move, false, unreadOne);
    move.targetPath = QStringLiteral("Archive");
    EXPECT_THROW(store->apply(move, unreadOne), MailError);
    EXPECT_EQ(store->messages({}).size(), 2);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM message_search")), QStringLiteral("2"));
    EXPECT_THROW(store->queue(move), MailError);
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM changes")), QStringLiteral("0"));
}

TEST_F(ChangeTest, TheQueueKeepsItsOrderAndSkipsWhatItCannotRead)
{
    const MailSummary read = summary(QStringLiteral("Read one"));
    const MailChange first = change(MailChange::Kind::flagged, true, read);
    MailChange second = change(MailChange::Kind::move, false, read);
    second.uid.reset();
    second.target = MailFolderRole::trash;
    second.targetPath = QStringLiteral("Trash");
    store->queue(first);
    // This row has no kind, which fromJson requires, so pendingChanges skips it. It sits between
    // the two good changes to show that reading goes on past it.
    sql(QStringLiteral("INSERT INTO changes (account, json) VALUES ('A', '{\"accountID\":\"A\",\"folder\":\"INBOX\",\"messageID\":\"x\",\"isOn\":true}')"));
    store->queue(second);
    const auto pending = store->pendingChanges(A);
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].second, first);
    EXPECT_EQ(pending[1].second, second);
    EXPECT_LT(pending[0].first, pending[1].first);
    EXPECT_EQ(sql(QStringLiteral("SELECT json FROM changes ORDER BY id LIMIT 1")).toUtf8(), Json::write(first.toJson(), Json::compact));

    store->finishChange(pending[0].first);
    store->finishChange(123456);
    EXPECT_EQ(queued(), QList<MailChange>{second});
    // What is left is the second change and the unreadable row: skipping a row does not delete it.
    EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM changes")), QStringLiteral("2"));
    // With the table gone the query itself cannot run, and pendingChanges answers with an empty
    // list instead of throwing.
    sql(QStringLiteral("DROP TABLE changes"));
    EXPECT_TRUE(store->pendingChanges(A).isEmpty());
}

// Refusals are counted per queued change from the first one on, and go with the change, or with
// its account: a later change given the same queue id starts from nothing.
TEST_F(ChangeTest, RefusalsAreCountedPerChangeAndGoWithIt)
{
    const MailChange flag = change(MailChange::Kind::flagged, true, summary(QStringLiteral("Read one")));
    const QDateTime first(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    // The first round ends the change with finishChange, the second by removing its account; both
    // must clear the count.
    for (const bool byAccount : {false, true}) {
        store->queue(flag);
        const qint64 id = store->pendingChanges(A).front().first;
        const MailRefusals once = store->countRefusal(id, first);
        EXPECT_EQ(once.passes, 1);
        EXPECT_EQ(once.first, first);
        // An hour later the count rises to 2, but the time kept is still that of the first
        // refusal.
        const MailRefusals twice = store->countRefusal(id, first.addSecs(3600));
        EXPECT_EQ(twice.passes, 2);
        EXPECT_EQ(twice.first, first);
        if (byAccount)
            store->remove(A);
        else
            store->finishChange(id);
        EXPECT_EQ(sql(QStringLiteral("SELECT count(*) FROM change_refusals")), QStringLiteral("0"));
        store->queue(flag);
        const qint64 again = store->pendingChanges(A).front().first;
        // The emptied queue gives the new entry the old id. That is why a leftover count would
        // matter: the next refusal would then be number 3 instead of 1.
        EXPECT_EQ(again, id);
        EXPECT_EQ(store->countRefusal(again, first.addSecs(7200)).passes, 1);
        store->finishChange(again);
    }
}

TEST(MailChange, JsonLeavesOutWhatIsAbsentAndRequiresTheRest)
{
    MailChange c;
    c.accountID = QStringLiteral("A");
    c.folder = QStringLiteral("INBOX");
    c.messageID = QStringLiteral("m@x");
    c.kind = MailChange::Kind::flagged;
    // Keys come out in alphabetical order because QJsonObject sorts them. uid, target and
    // targetPath are absent and so left out, while isOn is written even when false.
    EXPECT_EQ(Json::write(c.toJson(), Json::compact),
              QByteArray(R"({"accountID":"A","folder":"INBOX","isOn":false,"kind":"flagged","messageID":"m@x"})"));
    // This is 2^32 - 1, the highest uid. It does not fit a signed 32-bit integer but must come
    // back whole from the JSON number.
    c.uid = 4294967295u;
    c.target = MailFolderRole::archive;
    c.targetPath = QStringLiteral("Archive");
    EXPECT_EQ(MailChange::fromJson(c.toJson()), c);
    for (const char *key : {"accountID", "folder", "messageID", "kind", "isOn"}) {
        QJsonObject without = c.toJson();
        without.remove(QString::fromLatin1(key));
        EXPECT_FALSE(MailChange::fromJson(without)) << key;
    }
    QJsonObject badKind = c.toJson();
    // Kinds are matched by case, and a uid must be a whole number; either fault makes the whole
    // change unreadable.
    badKind.insert(QStringLiteral("kind"), QStringLiteral("Move"));
    EXPECT_FALSE(MailChange::fromJson(badKind));
    QJsonObject badUID = c.toJson();
    badUID.insert(QStringLiteral("uid"), 1.5);
    EXPECT_FALSE(MailChange::fromJson(badUID));
}

TEST_F(ChangeTest, ReversesMoveBackFirstThenRestoreTheFlags)
{
    // Marked read and archived: undo moves it back from the archive by Message-ID, then makes
    // it unread in the folder it came from.
    const MailSummary before = summary(QStringLiteral("Unread one"));
    MailChange read = change(MailChange::Kind::read, true, before);
    MailChange move = change(MailChange::Kind::move, false, before);
    move.target = MailFolderRole::archive;
    const QList<MailChange> undo = MailChange::reverses({read, move}, before, QStringLiteral("Archive"));
    ASSERT_EQ(undo.size(), 2);
    EXPECT_EQ(undo[0].kind, MailChange::Kind::move);
    EXPECT_EQ(undo[0].folder, QStringLiteral("Archive"));
    EXPECT_EQ(undo[0].targetPath, QStringLiteral("INBOX"));
    EXPECT_FALSE(undo[0].target);
    // The inbox uid means nothing in the archive, as IMAP gives a moved mail a uid of its new
    // folder. The uid is therefore left empty and the Message-ID names the mail.
    EXPECT_FALSE(undo[0].uid);
    EXPECT_EQ(undo[0].messageID, before.messageID);
    EXPECT_EQ(undo[1].kind, MailChange::Kind::read);
    EXPECT_EQ(undo[1].folder, QStringLiteral("INBOX"));
    // The change had marked an unread mail as read, so undo turns that off. Its uid is absent too,
    // since moving back gives the mail another one.
    EXPECT_FALSE(undo[1].isOn);
    EXPECT_FALSE(undo[1].uid);

    // Queued as logged, without touching stored rows.
    for (const MailChange &c : undo)
        store->queue(c);
    EXPECT_EQ(queued(), undo);
    EXPECT_FALSE(summary(QStringLiteral("Unread one")).isRead);
}
