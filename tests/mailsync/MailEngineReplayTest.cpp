// Replaying queued changes against a real Dovecot, with MOVE and on a server without MOVE and
// UIDPLUS (copy, mark deleted, expunge); changes the server will never take are dropped,
// changes that failed because the server could not be reached stay queued.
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
    refused.folder = QStringLiteral("Nowhere"); // SELECT answers NO
    store->queue(refused);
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
