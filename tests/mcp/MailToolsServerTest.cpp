// The mail tools' changes reach the mail server: update_email queues them in zelk-mcp, the sync
// engine's flush replays them on a real Dovecot, and undoing the logged action queues their
// reverses, which the next flush replays too.
#include "ProgramSession.h"
#include "ai/AIAccess.h"
#include "ai/AIActionLog.h"
#include "mailsync/MailSyncSupport.h"
#include "support/Json.h"
#include "vault/Vault.h"

#include <QDir>
#include <QJsonArray>

using namespace zelk;
using namespace zelk::test;

namespace {

// The engine and the tool program meet only in the support folder: the program queues changes in
// the mail store there, and the engine's `flush` takes them from it to the server.
class MailToolsServerTest : public EngineTest
{
protected:
    // A support folder whose permissions let the mail tools read and change mail at once.
    QString support()
    {
        const QString folder = temp.file(QStringLiteral("support"));
        EXPECT_TRUE(QDir().mkpath(vault()));
        AIAccess access;
        access.vaultPath = vault();
        access.canReadEmail = true;
        access.canManageEmail = true;
        // With any approval step a changing call would leave a proposal and queue no mail change,
        // and the flushes below would have nothing to replay.
        access.approval = ApprovalLevel::trusted;
        access.save(folder);
        return folder;
    }
    QString vault() const { return temp.file(QStringLiteral("vault")); }
    // The emails list_emails shows of a folder role.
    static QJsonArray listed(ProgramSession &session, const QString &role)
    {
        // Starts as true, so a call that never sets it counts as failed.
        bool isError = true;
        const QString text = session.call(QStringLiteral("list_emails"), {{QStringLiteral("folder"), role}}, &isError);
        EXPECT_FALSE(isError) << text.toStdString();
        // A reply that isn't a JSON object ends up as an empty array, which the callers' size
        // checks then report.
        return Json::parseObject(text.toUtf8()).value_or(QJsonObject()).value(QStringLiteral("emails")).toArray();
    }

    // The subjects of a mailbox with their flags, less Dovecot's session flag \Recent.
    QMap<QString, QString> subjectsAndFlags(const QString &mailbox = QStringLiteral("INBOX")) const
    {
        // The server sets \Recent by session, so leaving it in would make the comparisons depend
        // on who looked first. "\Recent \Seen" becomes " \Seen" and then, simplified, "\Seen".
        QMap<QString, QString> out = serverSubjects(mailbox);
        for (QString &flags : out)
            flags = flags.remove(QStringLiteral("\\Recent")).simplified();
        return out;
    }
};

} // namespace

TEST_F(MailToolsServerTest, UpdateEmailAndItsUndoReachTheServer)
{
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Quarterly budget"))}));
    engine->sync(account);
    ASSERT_EQ(subjectsAndFlags().value(QStringLiteral("Quarterly budget")), QString());

    // The local variable hides the method of the same name from its own initializer on, so
    // `this->` is needed to reach the method.
    const QString support = this->support();
    const QString vault = this->vault();

    {
        // The session ends with this block, before the engine flushes, so the engine works from
        // what the program left in the store.
        ProgramSession session(support);
        bool isError = true;
        const std::optional<QJsonObject> listed =
            Json::parseObject(session.call(QStringLiteral("list_emails"), {}, &isError).toUtf8());
        ASSERT_FALSE(isError);
        ASSERT_TRUE(listed);
        const QJsonArray emails = listed->value(QStringLiteral("emails")).toArray();
        ASSERT_EQ(emails.size(), 1);
        const QString id = emails.first().toObject().value(QStringLiteral("id")).toString();
        // One call asks for two changes, reading and moving. Both have to reach the server, and
        // one undo has to take back both.
        const QString updated = session.call(QStringLiteral("update_email"),
                                             {{QStringLiteral("id"), id},
                                              {QStringLiteral("read"), true},
                                              {QStringLiteral("move_to"), QStringLiteral("trash")}},
                                             &isError);
        ASSERT_FALSE(isError) << updated.toStdString();
    }

    // Until here the server knows nothing of the update. The flag has to arrive on the same
    // message that moves: the inbox ends up empty and the copy in Trash is \Seen.
    engine->flush(account);
    EXPECT_TRUE(subjectsAndFlags().isEmpty());
    EXPECT_EQ(subjectsAndFlags(QStringLiteral("Trash")).value(QStringLiteral("Quarterly budget")), QStringLiteral("\\Seen"));

    const AIActionLog log(support);
    const auto newest = log.recent(1);
    ASSERT_EQ(newest.size(), 1u);
    // The undo only queues the reverse changes. The server is as before until the next `flush`, so
    // the mailboxes are looked at after that.
    log.undo(newest.front(), Vault(vault));
    engine->flush(account);
    EXPECT_TRUE(subjectsAndFlags(QStringLiteral("Trash")).isEmpty());
    const QMap<QString, QString> inbox = subjectsAndFlags();
    // Comparing the whole key list also shows that the way back left no second copy or other
    // message in the inbox.
    ASSERT_EQ(inbox.keys(), QStringList({QStringLiteral("Quarterly budget")}));
    // A null `QString` equals an empty one, so this asks for no flags at all.
    EXPECT_EQ(inbox.value(QStringLiteral("Quarterly budget")), QString()) << "back unseen";
}

TEST_F(MailToolsServerTest, MovingAnEmailToTheFolderItIsInKeepsIt)
{
    ASSERT_TRUE(dovecot->deliverFiles({message(QStringLiteral("Signed lease"))}, QStringLiteral("Archive")));
    engine->sync(account, QStringLiteral("Archive"));
    // Kept for the check at the end. A message moved or copied on an IMAP server gets a new UID,
    // so finding the old one in Archive shows that the message never left.
    const quint32 uid = summary(QStringLiteral("Signed lease")).uid;
    const QString folder = support();
    {
        ProgramSession session(folder);
        const QJsonArray archived = listed(session, QStringLiteral("archive"));
        ASSERT_EQ(archived.size(), 1);
        const QString id = archived.first().toObject().value(QStringLiteral("id")).toString();
        // First the move alone, then the move along with a flag. The second call uses the ID from
        // before the first, so it only works if the first left the email where it was.
        for (const QJsonObject &arguments :
             {QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("move_to"), QStringLiteral("archive")}},
              QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("move_to"), QStringLiteral("archive")},
                          {QStringLiteral("flagged"), true}}}) {
            bool isError = true;
            const QString updated = session.call(QStringLiteral("update_email"), arguments, &isError);
            ASSERT_FALSE(isError) << updated.toStdString();
            EXPECT_EQ(Json::parseObject(updated.toUtf8()).value_or(QJsonObject()).value(QStringLiteral("updated")), id);
            // Still listed where it is, under the same id.
            const QJsonArray after = listed(session, QStringLiteral("archive"));
            ASSERT_EQ(after.size(), 1);
            EXPECT_EQ(after.first().toObject().value(QStringLiteral("id")).toString(), id);
        }
    }
    // Only the flag waits for the server, and undoing the move would queue nothing.
    const auto queued = store->pendingChanges(account.id);
    // Two calls, yet a single change: a move to the same folder queues nothing, while the flag
    // asked for beside it still counts.
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued.front().second.kind, MailChange::Kind::flagged);
    const AIActionLog log(folder);
    // Both calls are looked up in the log, the one that changed nothing on the server included.
    const auto entries = log.recent(2);
    ASSERT_EQ(entries.size(), 2u);
    // The reverses are worked out from each entry's `before`. A move among them would send the
    // email somewhere on undo although it was never moved.
    for (const AIAction &entry : entries)
        for (const MailChange &reverse : mailReverses(entry.before))
            EXPECT_NE(reverse.kind, MailChange::Kind::move);

    engine->flush(account);
    EXPECT_EQ(serverFlags(QStringLiteral("Archive")).keys(), QList<quint32>({uid}));
    EXPECT_TRUE(serverFlags(QStringLiteral("Archive")).value(uid).contains(QStringLiteral("\\Flagged")));
}
