// The IMAP client against a real Dovecot on loopback: implicit TLS, STARTTLS and plain (local
// only), login, folders and roles, select, search, fetch, store, move (also without MOVE and
// UIDPLUS), append and IDLE woken by a delivery.
#include "DovecotServer.h"
#include "MailFailure.h"
#include "TestSupport.h"

#include "mail/IMAPClient.h"
#include "mail/MailError.h"
#include "mail/MailStream.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace zelk;
using namespace zelk::test;

namespace {

// Builds a small plain message with CRLF line ends throughout, the blank line after Date closing
// the headers. The arguments are pasted in unescaped, so subject and ID must already be fit for a
// header. The ID comes without angle brackets, which are added here; a search by Message-ID has to
// write them out.
QByteArray message(const QByteArray &subject, const QByteArray &messageID, const QByteArray &body = "Hello.\r\n")
{
    return "From: Ana <ana@example.com>\r\nTo: test@example.com\r\nSubject: " + subject
        + "\r\nMessage-ID: <" + messageID + ">\r\nDate: Fri, 26 Dec 2025 10:00:00 +0000\r\n\r\n" + body;
}

// GoogleTest builds a new fixture for each test, so each test starts a server of its own. The
// tests count on that: they expect an empty INBOX and UIDs that start at 1 in order of delivery.
class Dovecot : public ::testing::Test
{
protected:
    explicit Dovecot(DovecotServer::Extensions extensions = DovecotServer::Extensions::all) : dovecot(extensions) {}

    // The start is checked here because ASSERT needs a void function and cannot stand in a
    // constructor. A fatal failure in SetUp also skips the test body, so no test tries to connect
    // to a server that is not running.
    void SetUp() override { ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString(); }

    // Gives a client that is logged in but has no folder selected; a test must call select before
    // searching, fetching or storing. The same security value picks the server endpoint and tells
    // start how to proceed, so the two must not differ. A failed login leaves as an exception, and
    // the unique_ptr frees the client.
    std::unique_ptr<IMAPClient> connect(MailSecurity security = MailSecurity::tls)
    {
        auto client = std::make_unique<IMAPClient>(MailStream::open(dovecot.server(security), dovecot.authority()));
        client->start(dovecot.user(), dovecot.password(), security);
        return client;
    }

    // Lists the selected folder by searching from a day long before any test delivery. Messages
    // marked \Deleted but not yet expunged are still in the list, which
    // KeepsMessagesOthersMarkedDeleted depends on.
    QList<quint32> all(IMAPClient &client) { return client.uids(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)); }

    // Belongs to the fixture, so it outlives the clients, which are locals of the test bodies.
    DovecotServer dovecot;
};

class DovecotWithoutMove : public Dovecot
{
protected:
    // GoogleTest creates fixtures without arguments, so the choice of extensions is fixed here and
    // handed to the base before its server is built.
    DovecotWithoutMove() : Dovecot(DovecotServer::Extensions::withoutMoveAndUIDPLUS) {}
};

} // namespace

class DovecotSecurity : public Dovecot, public ::testing::WithParamInterface<MailSecurity::Value> {};

TEST_P(DovecotSecurity, LogsInAndLearnsTheCapabilities)
{
    auto client = connect(GetParam());
    EXPECT_TRUE(client->isLoggedIn());
    EXPECT_TRUE(client->capabilities().contains(QStringLiteral("IMAP4REV1")));
    EXPECT_TRUE(client->capabilities().contains(QStringLiteral("IDLE")));
    // The second argument of select asks for read-only access: false opens the folder for changes,
    // true only examines it.
    EXPECT_EQ(client->select(QStringLiteral("INBOX"), false).exists, 0);
    client->close();
}

// The last argument names each case after the raw value of its security. GoogleTest needs these
// names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Connections, DovecotSecurity,
                         ::testing::Values(MailSecurity::tls, MailSecurity::startTLS, MailSecurity::none),
                         [](const auto &info) { return MailSecurity(info.param).rawValue().toStdString(); });

TEST_F(Dovecot, AWrongPasswordIsReportedAsSuch)
{
    // Built by hand and not through connect(), because start is expected to throw and the client
    // must still exist afterwards to be asked whether it is logged in.
    IMAPClient client(MailStream::open(dovecot.server(MailSecurity::tls), dovecot.authority()));
    EXPECT_EQ(errorOf([&] { client.start(dovecot.user(), dovecot.password() + QStringLiteral("x"), MailSecurity::tls); }),
              MailError::wrongPassword());
    EXPECT_FALSE(client.isLoggedIn());
}

TEST_F(Dovecot, ListsFoldersWithRolesAndReadableNames)
{
    auto client = connect();
    const QList<IMAPFolder> folders = client->folders();
    QMap<QString, QString> roles;
    for (const IMAPFolder &folder : folders)
        roles[folder.name] = folder.role.rawValue();
    // Comparing whole maps makes a missing or an additional folder name fail as well as a wrong
    // role, while the order in which the server lists them does not matter.
    EXPECT_EQ(roles, (QMap<QString, QString>{{QStringLiteral("INBOX"), QStringLiteral("inbox")},
                                             {QStringLiteral("Sent"), QStringLiteral("sent")},
                                             {QStringLiteral("Drafts"), QStringLiteral("drafts")},
                                             {QStringLiteral("Trash"), QStringLiteral("trash")},
                                             {QStringLiteral("Archive"), QStringLiteral("archive")},
                                             {QStringLiteral("Junk"), QStringLiteral("spam")},
                                             {str("Reuniões"), QStringLiteral("other")}}));
    // The server's own name is kept for commands: it selects.
    for (const IMAPFolder &folder : folders) {
        if (folder.name == str("Reuniões")) {
            // IMAP's modified UTF-7: õ is U+00F5, the bytes 00 F5, which in base64 without padding
            // are "APU", set between "&" and "-".
            EXPECT_EQ(folder.path, QStringLiteral("Reuni&APU-es"));
        }
    }
    ASSERT_TRUE(dovecot.save(message("Pauta", "m1@example.com"), str("Reuniões")));
    EXPECT_EQ(client->select(QStringLiteral("Reuni&APU-es"), true).exists, 1);
}

TEST_F(Dovecot, SelectAndExamineReportTheMailbox)
{
    ASSERT_TRUE(dovecot.save(message("One", "m1@example.com")));
    ASSERT_TRUE(dovecot.save(message("Two", "m2@example.com")));
    auto client = connect();
    const IMAPSelection examined = client->select(QStringLiteral("INBOX"), true);
    EXPECT_EQ(examined.exists, 2);
    EXPECT_NE(examined.uidValidity, 0u);
    // The two deliveries took UIDs 1 and 2, so the next one is 3.
    EXPECT_EQ(examined.uidNext, 3u);
    EXPECT_EQ(client->select(QStringLiteral("INBOX"), false), examined);
    // A refused SELECT must come out as the server's refusal with its reply kept. Only a part of
    // the reply is compared, since the wording is the server's own.
    const MailError missing = errorOf([&] { client->select(QStringLiteral("Nowhere"), false); });
    EXPECT_EQ(missing.kind(), MailError::Kind::refused);
    EXPECT_TRUE(missing.reply().contains(QStringLiteral("Nowhere"))) << missing.reply().toStdString();
}

TEST_F(Dovecot, SearchesByDayAndByMessageID)
{
    ASSERT_TRUE(dovecot.save(message("One", "m1@example.com")));
    ASSERT_TRUE(dovecot.save(message("Two", "m2@example.com")));
    auto client = connect();
    client->select(QStringLiteral("INBOX"), true);
    // The server dates a delivered message by its arrival: today.
    EXPECT_EQ(client->uids(QDateTime::currentDateTimeUtc()), (QList<quint32>{1, 2}));
    // Two days ahead lies past today in every time zone; tomorrow in UTC may already have begun
    // where the server's clock is set.
    EXPECT_EQ(client->uids(QDateTime::currentDateTimeUtc().addDays(2)), QList<quint32>{});
    EXPECT_EQ(client->uids(QStringLiteral("<m2@example.com>")), QList<quint32>{2});
    // A quote and a backslash would end or distort a quoted IMAP string if sent as they are. The
    // search must run and find nothing instead of failing.
    EXPECT_EQ(client->uids(QStringLiteral("\"quoted\\")), QList<quint32>{});
}

TEST_F(Dovecot, FetchesFlagsHeadersAndWholeBodies)
{
    // A body with every byte value but NUL and the line ends: only a literal carries it unchanged.
    QByteArray body = "Line one\r\n";
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            body.append(char(b));
    body.append("\r\n");
    const QByteArray first = message("Bytes", "m1@example.com", body);
    ASSERT_TRUE(dovecot.save(first));
    ASSERT_TRUE(dovecot.save(message("Two", "m2@example.com", QByteArray(300000, 'z') + "\r\n")));
    auto client = connect();
    // Opened for changes on purpose: in a read-only folder the server would not set \Seen, and the
    // unread check below would prove nothing about PEEK.
    client->select(QStringLiteral("INBOX"), false);

    const QList<IMAPMessage> whole = client->bodies({1, 2}, std::nullopt);
    ASSERT_EQ(whole.size(), 2);
    EXPECT_EQ(whole[0].uid, 1u);
    EXPECT_EQ(whole[0].body, first);
    EXPECT_EQ(whole[1].body->size(), message("Two", "m2@example.com", QByteArray(300000, 'z') + "\r\n").size());

    // The first bytes only: the headers, and PEEK leaves the messages unread.
    const qsizetype headerEnd = first.indexOf("\r\n\r\n") + 4;
    // headerEnd counts the four bytes of the blank line too, so the limit ends exactly where the
    // body starts.
    const QList<IMAPMessage> headers = client->bodies({1}, headerEnd);
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].body, first.left(headerEnd));
    const QList<IMAPMessage> flags = client->flags({1, 2});
    ASSERT_EQ(flags.size(), 2);
    EXPECT_FALSE(flags[0].isRead());
    // A message whose body was not asked for has no body at all, which is different from an empty
    // one.
    EXPECT_FALSE(flags[0].body);
}

TEST_F(Dovecot, StoresAndClearsFlags)
{
    ASSERT_TRUE(dovecot.save(message("One", "m1@example.com")));
    ASSERT_TRUE(dovecot.save(message("Two", "m2@example.com")));
    auto client = connect();
    client->select(QStringLiteral("INBOX"), false);
    // Each call touches one flag and leaves the others: message 1 gains and loses \Seen and ends
    // with neither flag, message 2 keeps \Seen when \Flagged is added.
    client->setFlag(QStringLiteral("\\Seen"), true, {1, 2});
    client->setFlag(QStringLiteral("\\Flagged"), true, {2});
    client->setFlag(QStringLiteral("\\Seen"), false, {1});
    const QList<IMAPMessage> messages = client->flags({1, 2});
    ASSERT_EQ(messages.size(), 2);
    EXPECT_FALSE(messages[0].isRead());
    EXPECT_FALSE(messages[0].isFlagged());
    EXPECT_TRUE(messages[1].isRead());
    EXPECT_TRUE(messages[1].isFlagged());
}

// Groups are fetched one command ahead: every group's messages come in turn, and when handling a
// group fails, the command sent ahead is answered before the error leaves, so that the next
// command reads only its own replies.
TEST_F(Dovecot, FetchesGroupsOneCommandAheadAndStaysInStepWhenHandlingFails)
{
    // Delivered one after the other, message i gets UID i, so the handler below can match each
    // subject to its UID.
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(dovecot.save(message("M" + QByteArray::number(i), "g" + QByteArray::number(i) + "@example.com")));
    auto client = connect();
    client->select(QStringLiteral("INBOX"), true);
    int calls = 0;
    QList<quint32> fetched;
    client->bodies({{1, 2}, {3}, {4, 5}}, std::nullopt, [&](QList<IMAPMessage> &&messages) {
        ++calls;
        for (const IMAPMessage &m : messages) {
            fetched.append(m.uid);
            EXPECT_TRUE(m.body && m.body->contains("Subject: M" + QByteArray::number(m.uid)));
        }
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(fetched, (QList<quint32>{1, 2, 3, 4, 5}));

    // The handler throws on the first group, when the command for {2, 3} is already on its way.
    // The handler's own exception must come out, not a MailError.
    EXPECT_THROW(client->flags({{1}, {2, 3}}, [](QList<IMAPMessage> &&) { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    // UID 4 was in neither group, so a reply left over from {2, 3} would show up here as a wrong
    // count or UID.
    const QList<IMAPMessage> after = client->flags({4});
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].uid, 4u);
}

TEST_F(Dovecot, MovesWithMove)
{
    ASSERT_TRUE(dovecot.save(message("One", "m1@example.com")));
    ASSERT_TRUE(dovecot.save(message("Two", "m2@example.com")));
    auto client = connect();
    // Makes sure the MOVE command is really available, or the test would pass by way of the
    // copying path.
    ASSERT_TRUE(client->capabilities().contains(QStringLiteral("MOVE")));
    client->select(QStringLiteral("INBOX"), false);
    client->move({1}, QStringLiteral("Archive"));
    EXPECT_EQ(all(*client), QList<quint32>{2});
    client->select(QStringLiteral("Archive"), true);
    // Looked up by Message-ID because the message gets a new UID in the target folder.
    EXPECT_EQ(client->uids(QStringLiteral("<m1@example.com>")).size(), 1);
}

TEST_F(DovecotWithoutMove, MovesByCopyAndExpunge)
{
    ASSERT_TRUE(dovecot.save(message("One", "m1@example.com")));
    ASSERT_TRUE(dovecot.save(message("Two", "m2@example.com")));
    auto client = connect();
    ASSERT_FALSE(client->capabilities().contains(QStringLiteral("MOVE")));
    ASSERT_FALSE(client->capabilities().contains(QStringLiteral("UIDPLUS")));
    client->select(QStringLiteral("INBOX"), false);
    // Without UIDPLUS there is no UID EXPUNGE, only EXPUNGE for the whole folder. Message 1 is the
    // only one marked deleted here, so that removes just the right one.
    client->move({1}, QStringLiteral("Archive"));
    EXPECT_EQ(all(*client), QList<quint32>{2});
    client->select(QStringLiteral("Archive"), true);
    EXPECT_EQ(client->uids(QStringLiteral("<m1@example.com>")).size(), 1);
}

TEST_F(DovecotWithoutMove, KeepsMessagesOthersMarkedDeleted)
{
    ASSERT_TRUE(dovecot.save(message("One", "m1@example.com")));
    ASSERT_TRUE(dovecot.save(message("Kept", "m2@example.com")));
    auto client = connect();
    client->select(QStringLiteral("INBOX"), false);
    // Another client marked the second message deleted and has not expunged it.
    client->setFlag(QStringLiteral("\\Deleted"), true, {2});
    // A plain EXPUNGE would now take message 2 along. The move therefore stops after copying and
    // marking: message 1 reaches Archive but also stays in INBOX with \Deleted set.
    client->move({1}, QStringLiteral("Archive"));
    EXPECT_EQ(all(*client), (QList<quint32>{1, 2}));
    const QList<IMAPMessage> marked = client->flags({1, 2});
    ASSERT_EQ(marked.size(), 2);
    EXPECT_TRUE(marked[0].flags.contains(QStringLiteral("\\Deleted")));
    client->select(QStringLiteral("Archive"), true);
    EXPECT_EQ(client->uids(QStringLiteral("<m1@example.com>")).size(), 1);
}

TEST_F(Dovecot, AppendsToAFolder)
{
    const QByteArray sent = message("Sent copy", "s1@example.com", "Bye.\r\n");
    auto client = connect();
    // Appending names its folder itself, so nothing has to be selected first.
    client->append(sent, QStringLiteral("Sent"), QStringLiteral("\\Seen"));
    client->select(QStringLiteral("Sent"), true);
    const QList<IMAPMessage> messages = client->bodies(all(*client), std::nullopt);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].body, sent);
    EXPECT_TRUE(messages[0].isRead());
    EXPECT_EQ(errorOf([&] { client->append(sent, QStringLiteral("Nowhere"), QString()); }),
              MailError::refused(QStringLiteral("APPEND")));
}

TEST_F(Dovecot, IdleWakesWhenMailIsDelivered)
{
    auto client = connect();
    client->select(QStringLiteral("INBOX"), true);
    // The delivery runs by itself while the client waits (no event loop feeds its input).
    TempFolder folder;
    QProcess save;
    save.setStandardInputFile(folder.write(QStringLiteral("new.eml"), message("New", "n1@example.com")));
    dovecot.startSave(save);
    // Delivered before IDLE began or during it: either way the server tells within the wait.
    EXPECT_TRUE(client->idle(30));
    // Destroying a QProcess that still runs kills it, so the delivery is allowed to finish before
    // the test ends.
    save.waitForFinished(30000);
    EXPECT_EQ(client->select(QStringLiteral("INBOX"), true).exists, 1);
}

TEST_F(Dovecot, IdleOnAQuietMailboxEndsAtTheDeadline)
{
    auto client = connect();
    client->select(QStringLiteral("INBOX"), true);
    EXPECT_FALSE(client->idle(0.3));
    // A wait of zero must come back at once with no news, not be taken as a wait without limit.
    EXPECT_FALSE(client->idle(0));
    // The conversation goes on after DONE.
    EXPECT_EQ(client->select(QStringLiteral("INBOX"), true).exists, 0);
}
