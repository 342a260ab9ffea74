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

class MailToolsServerTest : public EngineTest
{
protected:
    // The subjects of a mailbox with their flags, less Dovecot's session flag \Recent.
    QMap<QString, QString> subjectsAndFlags(const QString &mailbox = QStringLiteral("INBOX")) const
    {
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

    const QString support = temp.file(QStringLiteral("support"));
    const QString vault = temp.file(QStringLiteral("vault"));
    ASSERT_TRUE(QDir().mkpath(vault));
    AIAccess access;
    access.vaultPath = vault;
    access.canReadEmail = true;
    access.canManageEmail = true;
    access.approval = ApprovalLevel::trusted;
    access.save(support);

    {
        ProgramSession session(support);
        bool isError = true;
        const std::optional<QJsonObject> listed =
            Json::parseObject(session.call(QStringLiteral("list_emails"), {}, &isError).toUtf8());
        ASSERT_FALSE(isError);
        ASSERT_TRUE(listed);
        const QJsonArray emails = listed->value(QStringLiteral("emails")).toArray();
        ASSERT_EQ(emails.size(), 1);
        const QString id = emails.first().toObject().value(QStringLiteral("id")).toString();
        const QString updated = session.call(QStringLiteral("update_email"),
                                             {{QStringLiteral("id"), id},
                                              {QStringLiteral("read"), true},
                                              {QStringLiteral("move_to"), QStringLiteral("trash")}},
                                             &isError);
        ASSERT_FALSE(isError) << updated.toStdString();
    }

    engine->flush(account);
    EXPECT_TRUE(subjectsAndFlags().isEmpty());
    EXPECT_EQ(subjectsAndFlags(QStringLiteral("Trash")).value(QStringLiteral("Quarterly budget")), QStringLiteral("\\Seen"));

    const AIActionLog log(support);
    const auto newest = log.recent(1);
    ASSERT_EQ(newest.size(), 1u);
    log.undo(newest.front(), Vault(vault));
    engine->flush(account);
    EXPECT_TRUE(subjectsAndFlags(QStringLiteral("Trash")).isEmpty());
    const QMap<QString, QString> inbox = subjectsAndFlags();
    ASSERT_EQ(inbox.keys(), QStringList({QStringLiteral("Quarterly budget")}));
    EXPECT_EQ(inbox.value(QStringLiteral("Quarterly budget")), QString()) << "back unseen";
}
