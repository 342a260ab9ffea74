// Waiting for new mail with IDLE, downloading an attachment whole (and never from a mailbox made
// again since the message was stored), and sending through a real SMTP server (npm
// smtp-server) with one read copy appended to Dovecot's Sent folder.
#include "MailSyncSupport.h"
#include "mail/SMTPServer.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <thread>

using namespace zelk;
using namespace zelk::test;

namespace {

// Pauses nothing; remembers what it was asked.
class RecordingPauses final : public ContinuousClock
{
public:
    double now() const override { return 0; }
    bool pause(double seconds, std::stop_token) const override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_pauses.append(seconds);
        return true;
    }
    QList<double> pauses() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_pauses;
    }

private:
    mutable std::mutex m_lock;
    mutable QList<double> m_pauses;
};

// Every message of a mailbox, read over a connection of the test's own.
QList<IMAPMessage> mailbox(const DovecotServer &dovecot, const QString &path)
{
    IMAPClient client(MailStream::open(dovecot.server(MailSecurity::tls), dovecot.authority()));
    client.start(dovecot.user(), dovecot.password(), MailSecurity::tls);
    const IMAPSelection selection = client.select(path, true);
    QList<IMAPMessage> messages;
    if (selection.exists > 0)
        messages = client.bodies(client.uids(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)), std::nullopt);
    client.close();
    return messages;
}

OutgoingMail outgoing(const MailAccount &from, const QList<OutgoingAttachment> &attachments = {})
{
    return OutgoingMail(from.sender(), {MailAddress{QStringLiteral("Bea"), QStringLiteral("bea@example.org")}}, {}, {},
                        QStringLiteral("Notes for Monday"), QStringLiteral("The agenda is below."), QString(), QString(),
                        attachments);
}

} // namespace

TEST_F(EngineTest, WaitingForMailReturnsWhenAMessageIsDelivered)
{
    engine->sync(account);
    std::optional<bool> answer;
    std::thread waiter([&] { answer = engine->waitForMail(account, 120); });
    // Delivered once the engine is idling, so the wait itself must see it.
    const bool idling = sent->waitFor(" IDLE\r\n");
    ASSERT_TRUE(dovecot->save(message(QStringLiteral("Just arrived"))));
    waiter.join();
    ASSERT_TRUE(idling);
    EXPECT_EQ(answer, true);

    // A quiet folder: the time runs out.
    engine->sync(account);
    EXPECT_FALSE(engine->waitForMail(account, 1));
}

TEST_F(EngineTest, MailDeliveredBeforeTheWaitStartsEndsItAtOnce)
{
    engine->sync(account);
    ASSERT_TRUE(dovecot->save(message(QStringLiteral("Between sync and wait"))));
    // IDLE alone would not tell of it and the wait would run out quietly.
    EXPECT_TRUE(engine->waitForMail(account, 30));
    EXPECT_EQ(sent->count(" IDLE\r\n"), 0);

    // Once taken in, the wait idles again.
    engine->sync(account);
    EXPECT_FALSE(engine->waitForMail(account, 1));
}

TEST_F(EngineTest, WaitingWithoutAStoredInboxPausesAMinuteWithoutConnecting)
{
    RecordingPauses pauses;
    MailEngine::Options options;
    options.connector = recording(MailStream::connector(dovecot->authority()), sent);
    options.password = [&](const QString &) { return std::optional<QString>(dovecot->password()); };
    options.continuous = &pauses;
    MailEngine paused(*store, options);

    EXPECT_TRUE(paused.waitForMail(account, 1500));
    EXPECT_EQ(pauses.pauses(), QList<double>({60}));
    EXPECT_EQ(sent->connectionCount(), 0);
}

TEST_F(EngineTest, AnAttachmentLargerThanTheSyncLimitDownloadsWhole)
{
    QByteArray data(6 << 20, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    const OutgoingMail mail = outgoing(account, {OutgoingAttachment{QStringLiteral("scan.bin"),
                                                                    QStringLiteral("application/octet-stream"), data}});
    ASSERT_TRUE(dovecot->save(mail.rfc822()));
    engine->sync(account);
    const MailSummary stored = summary(QStringLiteral("Notes for Monday"));

    EXPECT_EQ(engine->attachment(0, stored, account), std::optional<QByteArray>(data));
    EXPECT_EQ(engine->attachment(1, stored, account), std::nullopt);
    // Downloading reads, never marks.
    for (const QString &flags : serverFlags())
        EXPECT_FALSE(flags.contains(QStringLiteral("\\Seen")));
}

namespace {

// A mail of one text attachment.
QByteArray withAttachment(const MailAccount &from, const QString &subject, const QString &name, const QByteArray &data)
{
    return OutgoingMail(from.sender(), {MailAddress{QStringLiteral("Bea"), QStringLiteral("bea@example.org")}}, {}, {},
                        subject, QStringLiteral("Attached."), QString(), QString(),
                        {OutgoingAttachment{name, QStringLiteral("text/plain"), data}})
        .rfc822();
}

} // namespace

// After a mailbox is made again its UIDs name other messages: the attachment asked for is
// never taken from whichever message has the stored one's UID now.
TEST_F(EngineTest, AnAttachmentIsRefusedOnceItsMailboxWasMadeAgain)
{
    ASSERT_TRUE(dovecot->save(withAttachment(account, QStringLiteral("Contract"), QStringLiteral("contract.txt"), "signed"),
                              QStringLiteral("Archive")));
    engine->sync(account, QStringLiteral("Archive"));
    const MailSummary contract = summary(QStringLiteral("Contract"));
    ASSERT_EQ(engine->attachment(0, contract, account), std::optional<QByteArray>("signed"));

    int code = -1;
    dovecot->doveadm(QStringLiteral("mailbox delete"), {QStringLiteral("Archive")}, &code);
    ASSERT_EQ(code, 0);
    dovecot->doveadm(QStringLiteral("mailbox create"), {QStringLiteral("Archive")}, &code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(dovecot->save(withAttachment(account, QStringLiteral("Payslip"), QStringLiteral("payslip.txt"), "private"),
                              QStringLiteral("Archive")));
    // The server gave the other message the stored one's UID.
    ASSERT_EQ(serverFields(QStringLiteral("uid"), QStringLiteral("Archive")).keys(),
              QStringList({QString::number(contract.uid)}));

    try {
        const std::optional<QByteArray> bytes = engine->attachment(0, contract, account);
        ADD_FAILURE() << "an attachment came: " << bytes.value_or("none").constData();
    } catch (const MailError &error) {
        EXPECT_EQ(error.kind(), MailError::Kind::folderChanged);
    }
    // The folder's stored mail is the server's again.
    EXPECT_EQ(subjects(QStringLiteral("Archive")), QStringList({QStringLiteral("Payslip")}));
}

struct SendCase
{
    const char *name;
    bool savesSent;
    const char *sentPath; // the stored Sent folder's path; "" for none
    int copies;
};

class SendTest : public EngineTest, public testing::WithParamInterface<SendCase>
{
};

TEST_P(SendTest, SendingLeavesOneReadCopyInSentUnlessTheServerFilesIt)
{
    const SendCase &row = GetParam();
    SMTPServer smtp(QStringLiteral("PLAIN,LOGIN"), false, dovecot->user(), dovecot->password());
    ASSERT_TRUE(smtp.isRunning()) << smtp.startError().toStdString();
    account.smtp = smtp.server(MailSecurity::startTLS);
    account.savesSent = row.savesSent;
    engine = makeEngine(smtp.authority());
    QList<IMAPFolder> folders{IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("Inbox"), MailFolderRole::inbox}};
    if (*row.sentPath)
        folders.append(IMAPFolder{QString::fromUtf8(row.sentPath), QStringLiteral("Sent"), MailFolderRole::sent});
    store->saveFolders(folders, account.id);

    const OutgoingMail mail = outgoing(account);
    engine->send(mail, account);

    const std::optional<QJsonObject> received = smtp.received();
    ASSERT_TRUE(received);
    EXPECT_EQ(received->value(QStringLiteral("to")).toArray().first().toString(), QStringLiteral("bea@example.org"));
    const QList<IMAPMessage> copies = mailbox(*dovecot, QStringLiteral("Sent"));
    ASSERT_EQ(copies.size(), row.copies);
    if (row.copies == 1) {
        EXPECT_EQ(copies[0].body, std::optional<QByteArray>(mail.rfc822()));
        EXPECT_TRUE(copies[0].isRead());
    }
    // SMTP, and IMAP only for a copy to append.
    EXPECT_EQ(sent->connectionCount(), row.savesSent || !*row.sentPath ? 1 : 2);
    // The store learns of the copy at the next sync of Sent.
    EXPECT_TRUE(subjects(QStringLiteral("Sent")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Accounts, SendTest,
                         testing::Values(SendCase{"CopyToSent", false, "Sent", 1},
                                         SendCase{"ServerFilesSentMail", true, "Sent", 0},
                                         SendCase{"NoStoredSentFolder", false, "", 0},
                                         SendCase{"AppendRefusedStillSent", false, "Nowhere", 0}),
                         [](const testing::TestParamInfo<SendCase> &info) { return std::string(info.param.name); });

TEST_F(EngineTest, ASendTheServerRefusesFails)
{
    SMTPServer smtp(QStringLiteral("PLAIN,LOGIN"), false, dovecot->user(), QStringLiteral("another password"));
    ASSERT_TRUE(smtp.isRunning()) << smtp.startError().toStdString();
    account.smtp = smtp.server(MailSecurity::startTLS);
    engine = makeEngine(smtp.authority());
    store->saveFolders({IMAPFolder{QStringLiteral("Sent"), QStringLiteral("Sent"), MailFolderRole::sent}}, account.id);
    EXPECT_THROW(engine->send(outgoing(account), account), MailError);
    EXPECT_TRUE(mailbox(*dovecot, QStringLiteral("Sent")).isEmpty());
}

TEST_F(EngineTest, TestingAnAccountListsItsFoldersAndStoresNothing)
{
    const QList<IMAPFolder> folders =
        MailEngine::test(account, dovecot->password(), MailStream::connector(dovecot->authority()));
    QStringList paths;
    for (const IMAPFolder &folder : folders)
        paths.append(folder.path);
    EXPECT_TRUE(paths.contains(QStringLiteral("INBOX")));
    EXPECT_TRUE(paths.contains(QStringLiteral("Sent")));
    EXPECT_TRUE(store->folders().isEmpty());
    try {
        MailEngine::test(account, QStringLiteral("wrong"), MailStream::connector(dovecot->authority()));
        FAIL() << "a wrong password passed";
    } catch (const MailError &error) {
        EXPECT_EQ(error.kind(), MailError::Kind::wrongPassword);
    }
}
