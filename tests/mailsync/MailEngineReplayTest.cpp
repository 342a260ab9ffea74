// Replaying queued changes against a real Dovecot, with MOVE and on a server without MOVE and
// UIDPLUS (copy, mark deleted, expunge); changes the server will never take are dropped,
// changes that failed because the server could not be reached, or that it refused only for
// now (answers scripted into a real Dovecot), stay queued.
#include "MailSyncSupport.h"
#include "mailstore/MailStoreSupport.h"

using namespace zelk;
using namespace zelk::test;

namespace {

class ReplayTest : public EngineTest, public testing::WithParamInterface<DovecotServer::Extensions>
{
protected:
    ReplayTest() : EngineTest(GetParam()) {}

    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Read me")), message(QStringLiteral("Flag me")),
                                           message(QStringLiteral("Archive me")), message(QStringLiteral("Found by id"))}));
        engine->sync(account);
        ASSERT_EQ(subjects().size(), 4);
    }

    qsizetype queued() const { return store->pendingChanges(account.id).size(); }
};

} // namespace

TEST_P(ReplayTest, QueuedChangesReachTheServerAndLeaveTheQueue)
{
    store->apply(change(MailChange::Kind::read, true, summary(QStringLiteral("Read me"))), summary(QStringLiteral("Read me")));
    store->apply(change(MailChange::Kind::flagged, true, summary(QStringLiteral("Flag me"))), summary(QStringLiteral("Flag me")));
    MailChange archive = change(MailChange::Kind::move, false, summary(QStringLiteral("Archive me")));
    archive.target = MailFolderRole::archive;
    store->apply(archive, summary(QStringLiteral("Archive me")));
    // Found in the folder by its Message-ID, as the changes that undo a move are.
    MailChange byID = change(MailChange::Kind::read, true, summary(QStringLiteral("Found by id")));
    byID.uid.reset();
    store->queue(byID);
    ASSERT_EQ(queued(), 4);

    engine->flush(account);

    EXPECT_EQ(queued(), 0);
    const QMap<QString, QString> inbox = serverSubjects();
    EXPECT_EQ(inbox.keys(), QStringList({QStringLiteral("Flag me"), QStringLiteral("Found by id"), QStringLiteral("Read me")}));
    EXPECT_EQ(inbox.value(QStringLiteral("Read me")), QStringLiteral("\\Seen"));
    EXPECT_EQ(inbox.value(QStringLiteral("Flag me")), QStringLiteral("\\Flagged"));
    EXPECT_EQ(inbox.value(QStringLiteral("Found by id")), QStringLiteral("\\Seen"));
    EXPECT_EQ(serverSubjects(QStringLiteral("Archive")).keys(), QStringList({QStringLiteral("Archive me")}));
    const bool hasMove = GetParam() == DovecotServer::Extensions::all;
    EXPECT_EQ(sent->count(" UID MOVE "), hasMove ? 1 : 0);
    EXPECT_EQ(sent->count(" UID COPY "), hasMove ? 0 : 1);

    // The next sync agrees with the server and fetches nothing again.
    engine->sync(account);
    EXPECT_EQ(subjects(), QStringList({QStringLiteral("Flag me"), QStringLiteral("Found by id"), QStringLiteral("Read me")}));
    EXPECT_TRUE(summary(QStringLiteral("Found by id")).isRead);
    EXPECT_EQ(sent->count("BODY.PEEK[]"), 1);
}

TEST_P(ReplayTest, ChangesTheServerWillNeverTakeAreDropped)
{
    MailChange refused = change(MailChange::Kind::read, true, summary(QStringLiteral("Read me")));
    refused.folder = QStringLiteral("Nowhere"); // SELECT answers NO, and the server lists no such folder
    store->queue(refused);
    MailChange noSuchDestination = change(MailChange::Kind::move, false, summary(QStringLiteral("Archive me")));
    noSuchDestination.targetPath = QStringLiteral("Nowhere"); // the move or copy answers NO [TRYCREATE]
    store->queue(noSuchDestination);
    MailChange noDestination = change(MailChange::Kind::move, false, summary(QStringLiteral("Archive me")));
    noDestination.target = MailFolderRole::spam;
    // The store knows no Junk folder (yet): the move has no destination.
    store->saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("Inbox"), MailFolderRole::inbox}}, account.id);
    store->queue(noDestination);
    MailChange vanished = change(MailChange::Kind::flagged, true, summary(QStringLiteral("Flag me")));
    vanished.uid.reset();
    vanished.messageID = QStringLiteral("gone@example.org"); // found nowhere: nothing to change
    store->queue(vanished);
    const MailChange kept = change(MailChange::Kind::flagged, true, summary(QStringLiteral("Flag me")));
    store->queue(kept);

    engine->flush(account);

    EXPECT_EQ(queued(), 0);
    const QMap<QString, QString> inbox = serverSubjects();
    EXPECT_EQ(inbox.value(QStringLiteral("Read me")), QString());
    EXPECT_EQ(inbox.value(QStringLiteral("Flag me")), QStringLiteral("\\Flagged"));
    EXPECT_TRUE(inbox.contains(QStringLiteral("Archive me")));
}

TEST_P(ReplayTest, AStoppedServerKeepsTheQueue)
{
    store->apply(change(MailChange::Kind::read, true, summary(QStringLiteral("Read me"))), summary(QStringLiteral("Read me")));
    store->apply(change(MailChange::Kind::flagged, true, summary(QStringLiteral("Flag me"))), summary(QStringLiteral("Flag me")));
    const auto before = store->pendingChanges(account.id);
    dovecot.reset();

    try {
        engine->flush(account);
        FAIL() << "the flush passed";
    } catch (const MailError &error) {
        EXPECT_NE(error.kind(), MailError::Kind::refused);
        EXPECT_NE(error.kind(), MailError::Kind::noFolder);
    }
    EXPECT_EQ(store->pendingChanges(account.id), before);
    EXPECT_THROW(engine->sync(account), MailError);
    EXPECT_EQ(store->pendingChanges(account.id), before);
}

INSTANTIATE_TEST_SUITE_P(Servers, ReplayTest,
                         testing::Values(DovecotServer::Extensions::all, DovecotServer::Extensions::withoutMoveAndUIDPLUS),
                         [](const testing::TestParamInfo<DovecotServer::Extensions> &info) {
                             return info.param == DovecotServer::Extensions::all ? "WithMove" : "WithoutMoveAndUIDPLUS";
                         });

TEST_F(EngineTest, WithoutAPasswordNothingConnects)
{
    hasPassword = false;
    for (const auto &operation : std::initializer_list<std::function<void()>>{
             [&] { engine->sync(account); },
             [&] { engine->refreshFolders(account); },
             [&] { engine->waitForMail(account, 1); },
             [&] { engine->attachment(0, MailSummary{}, account); },
             [&] {
                 engine->send(OutgoingMail(account.sender(), {MailAddress{QString(), QStringLiteral("b@example.org")}}, {}, {},
                                           QStringLiteral("Hi"), QStringLiteral("Text")),
                              account);
             }}) {
        try {
            if (store->folders(account.id).isEmpty())
                store->saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("Inbox"), MailFolderRole::inbox}}, account.id);
            operation();
            ADD_FAILURE() << "passed without a password";
        } catch (const MailError &error) {
            EXPECT_EQ(error.kind(), MailError::Kind::noPassword);
        }
    }
    // An empty queue needs no connection, so no password either.
    engine->flush(account);
    EXPECT_EQ(sent->connectionCount(), 0);
}

namespace {

struct RefusalCase
{
    const char *name;
    const char *reply; // the server's answer to the move, after the tag
    bool ends; // the server will never take the move, so it leaves the queue
};

// A queued move and a flag queued after it, on a server whose answers a test may script.
class QueuedMoveTest : public EngineTest
{
protected:
    QueuedMoveTest() : EngineTest(DovecotServer::Extensions::all, DovecotServer::Replies::scripted) {}

    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Archive me")), message(QStringLiteral("Flag me"))}));
        engine->sync(account);
        ASSERT_EQ(subjects().size(), 2);
        MailChange archive = change(MailChange::Kind::move, false, summary(QStringLiteral("Archive me")));
        archive.target = MailFolderRole::archive;
        store->apply(archive, summary(QStringLiteral("Archive me")));
        // Queued after the move, so it waits for it.
        store->apply(change(MailChange::Kind::flagged, true, summary(QStringLiteral("Flag me"))),
                     summary(QStringLiteral("Flag me")));
    }
};

class RefusalTest : public QueuedMoveTest, public testing::WithParamInterface<RefusalCase>
{
};

} // namespace

TEST_P(RefusalTest, OnlyARefusalThatCanNeverPassEndsAQueuedChange)
{
    const RefusalCase &row = GetParam();
    const auto before = store->pendingChanges(account.id);
    ASSERT_EQ(before.size(), 2);
    ASSERT_TRUE(dovecot->script(QStringLiteral("UID MOVE"), QString::fromUtf8(row.reply)));

    if (row.ends) {
        engine->flush(account);
        EXPECT_TRUE(store->pendingChanges(account.id).isEmpty());
        const QMap<QString, QString> inbox = serverSubjects();
        EXPECT_TRUE(inbox.contains(QStringLiteral("Archive me")));
        EXPECT_EQ(inbox.value(QStringLiteral("Flag me")), QStringLiteral("\\Flagged"));
        return;
    }

    // The user's move and everything after it wait, in order, for the next flush.
    EXPECT_THROW(engine->flush(account), MailError);
    EXPECT_EQ(store->pendingChanges(account.id), before);
    const QMap<QString, QString> waiting = serverSubjects();
    EXPECT_TRUE(waiting.contains(QStringLiteral("Archive me")));
    EXPECT_EQ(waiting.value(QStringLiteral("Flag me")), QString());

    ASSERT_TRUE(dovecot->script(QStringLiteral("UID MOVE"), QString()));
    engine->flush(account);
    EXPECT_TRUE(store->pendingChanges(account.id).isEmpty());
    EXPECT_EQ(serverSubjects().keys(), QStringList({QStringLiteral("Flag me")}));
    EXPECT_EQ(serverSubjects().value(QStringLiteral("Flag me")), QStringLiteral("\\Flagged"));
    EXPECT_EQ(serverSubjects(QStringLiteral("Archive")).keys(), QStringList({QStringLiteral("Archive me")}));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RefusalTest,
    testing::Values(RefusalCase{"InUse", "NO [INUSE] Mailbox is locked by another session", false},
                    RefusalCase{"Limit", "NO [LIMIT] Too many commands at once", false},
                    RefusalCase{"ServerBug", "NO [SERVERBUG] Internal error, try again", false},
                    RefusalCase{"Unavailable", "NO [UNAVAILABLE] Backend down", false},
                    RefusalCase{"OverQuota", "NO [OVERQUOTA] Quota exceeded", false},
                    RefusalCase{"UnknownCode", "NO [XBUSY] Later, please", false},
                    RefusalCase{"NoCode", "NO Temporary system error", false},
                    RefusalCase{"Nonexistent", "NO [NONEXISTENT] No such message", true},
                    RefusalCase{"TryCreate", "NO [TRYCREATE] Mailbox doesn't exist: Archive", true},
                    RefusalCase{"Cannot", "NO [CANNOT] Can't move into that mailbox", true},
                    RefusalCase{"CannotLowerCase", "NO [cannot] Can't move into that mailbox", true},
                    RefusalCase{"NoPermission", "NO [NOPERM] Access denied", true},
                    RefusalCase{"ReadOnly", "NO [READ-ONLY] Mailbox is read-only", true},
                    RefusalCase{"ClientBug", "NO [CLIENTBUG] Bad command", true},
                    RefusalCase{"AlreadyExists", "NO [ALREADYEXISTS] Already there", true}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

namespace {

// The queued move refused with no response code, replayed under a clock of the test's own.
class RepeatedRefusalTest : public QueuedMoveTest
{
protected:
    void SetUp() override
    {
        QueuedMoveTest::SetUp();
        clock = &now;
        engine = makeEngine();
        before = store->pendingChanges(account.id);
        ASSERT_EQ(before.size(), 2);
        ASSERT_TRUE(dovecot->script(QStringLiteral("UID MOVE"), QStringLiteral("NO Temporary system error")));
    }

    // One replay the server refuses, the queue as it was.
    void heldOnce()
    {
        EXPECT_THROW(engine->flush(account), MailError);
        EXPECT_EQ(store->pendingChanges(account.id), before);
        EXPECT_TRUE(notices.isEmpty());
    }

    // The move given up with a notice, the flag behind it gone out, the mail where the server keeps it.
    void ended()
    {
        engine->flush(account);
        EXPECT_TRUE(store->pendingChanges(account.id).isEmpty());
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices.front().first, account.id);
        // Dovecot adds the command's timings to its answer.
        EXPECT_TRUE(notices.front().second.startsWith(
            QStringLiteral("The mail server kept refusing to move \"Archive me\", so Zelk stopped asking. On the "
                           "server it stays where it was. The server said: Temporary system error")))
            << notices.front().second.toStdString();
        const QMap<QString, QString> inbox = serverSubjects();
        EXPECT_TRUE(inbox.contains(QStringLiteral("Archive me")));
        EXPECT_EQ(inbox.value(QStringLiteral("Flag me")), QStringLiteral("\\Flagged"));
        engine->sync(account);
        EXPECT_EQ(subjects(), QStringList({QStringLiteral("Archive me"), QStringLiteral("Flag me")}));
    }

    ManualClock now{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
    QList<std::pair<qint64, MailChange>> before;
};

} // namespace

// Replays in quick succession, however many, hold the change until it has been refused for long enough.
TEST_F(RepeatedRefusalTest, ManyReplaysInAMomentHoldTheQueue)
{
    for (int pass = 0; pass < 2 * MailEngine::refusalPasses; ++pass)
        heldOnce();
    now.advance((MailEngine::refusalSpan - 1) * 1000);
    heldOnce();
    now.advance(1000);
    ended();
}

// A long time with few replays holds it too, until it has been refused often enough.
TEST_F(RepeatedRefusalTest, ALongTimeWithFewReplaysHoldsTheQueue)
{
    heldOnce();
    now.advance(2 * MailEngine::refusalSpan * 1000);
    for (int pass = 2; pass < MailEngine::refusalPasses; ++pass)
        heldOnce();
    ended();
}

// A change that goes through forgets its refusals: the next one refused starts counting afresh.
TEST_F(RepeatedRefusalTest, ARefusalOnceItPassedIsForgotten)
{
    for (int pass = 1; pass < MailEngine::refusalPasses; ++pass)
        heldOnce();
    now.advance(2 * MailEngine::refusalSpan * 1000);
    ASSERT_TRUE(dovecot->script(QStringLiteral("UID MOVE"), QString()));
    engine->flush(account);
    EXPECT_TRUE(store->pendingChanges(account.id).isEmpty());
    // The same mail moved back and refused: a single refusal only holds it.
    ASSERT_TRUE(dovecot->script(QStringLiteral("UID MOVE"), QStringLiteral("NO Temporary system error")));
    engine->sync(account, QStringLiteral("Archive"));
    const MailSummary archived = summary(QStringLiteral("Archive me"));
    MailChange back = change(MailChange::Kind::move, false, archived);
    back.target = MailFolderRole::inbox;
    store->apply(back, archived);
    EXPECT_THROW(engine->flush(account), MailError);
    EXPECT_EQ(store->pendingChanges(account.id).size(), 1);
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(QueuedMoveTest, ARefusalForNowHoldsTheQueueButNotTheSync)
{
    const auto before = store->pendingChanges(account.id);
    ASSERT_TRUE(dovecot->script(QStringLiteral("UID MOVE"), QStringLiteral("NO [INUSE] Mailbox is locked")));
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Arrived meanwhile"))}));

    // The folders are synced all the same, and the refusal is what the sync reports.
    try {
        engine->sync(account);
        ADD_FAILURE() << "the sync passed";
    } catch (const MailError &error) {
        EXPECT_EQ(error.kind(), MailError::Kind::refused);
        // Dovecot adds the command's timings.
        EXPECT_TRUE(error.reply().startsWith(QStringLiteral("[INUSE] Mailbox is locked"))) << error.reply().toStdString();
    }
    EXPECT_EQ(store->pendingChanges(account.id), before);
    // The stored mail shows the user's changes, not the server's state.
    EXPECT_EQ(subjects(), QStringList({QStringLiteral("Arrived meanwhile"), QStringLiteral("Flag me")}));
    EXPECT_TRUE(summary(QStringLiteral("Flag me")).isFlagged);
}
