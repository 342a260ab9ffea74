// The SMTP client against a real submission server on loopback (STARTTLS required, AUTH PLAIN
// and LOGIN, implicit TLS), what it received compared byte for byte and read back by mailparser,
// the same bytes stored in Dovecot's Sent folder; and the conversation's edge cases on a
// scripted connection.
#include "DovecotServer.h"
#include "MailFailure.h"
#include "SMTPServer.h"
#include "ScriptedConnection.h"
#include "TestSupport.h"

#include "mail/IMAPClient.h"
#include "mail/MailStream.h"
#include "mail/SMTPClient.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Exercises SMTPClient along two paths. The live tests start a server process, open a MailStream
// to it with the server's own test authority, and compare the record it returns with the message's
// rfc822() bytes. The scripted tests hand the client a ScriptedConnection and keep the shared
// Script, whose sent bytes, TLS position and closed flag they inspect once send() has returned or
// thrown. A script must list its replies in the order the client asks for them, because running
// out of chunks acts as the server hanging up. A separate test stores the same kind of message
// over IMAP and fetches it back.
QByteArray pattern(int size)
{
    QByteArray out;
    for (int i = 0; i < size; ++i)
        out.append(char((i * 37 + 11) % 256));
    return out;
}

// A message with the awkward cases in one place: non-ASCII and quoted names, a recipient without a
// name, a Bcc, and lines made of dots. The first attachment runs through all 256 byte values,
// because the step of 37 in pattern() is odd. Text and attachments travel as base64, which has no
// dot, so the dotted lines check the content's round trip; the doubling of dots has its own test
// below.
OutgoingMail sample(const QString &sender)
{
    return OutgoingMail(
        MailAddress{str("Zoë Sender"), sender},
        {MailAddress{str("Ana Lima"), QStringLiteral("ana@example.com")}, MailAddress{QString(), QStringLiteral("bo@example.org")}},
        {MailAddress{str("Cé \"Quoted\""), QStringLiteral("ce@example.net")}},
        {MailAddress{QStringLiteral("Hidden"), QStringLiteral("hidden@example.com")}},
        str("Relatório de março — números ✓"), str("Olá,\nsegue o relatório.\n.\n..dots stay\n\nAté logo"), QString(),
        QString(),
        {OutgoingAttachment{str("résumé 1.pdf"), QStringLiteral("application/pdf"), pattern(70000)},
         OutgoingAttachment{str("日本語.txt"), QStringLiteral("text/plain"), QByteArray("plain\r\n.\r\nfile")}});
}

// Brings both sides of a comparison to one form: the message writes CRLF where the body has LF,
// and line ends at the close of the text do not count.
QString lines(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (out.endsWith(u'\n'))
        out.chop(1);
    return out;
}

struct Delivery
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    MailSecurity::Value security;
    // The logins the server offers, separated by commas, as SMTPServer takes them.
    const char *methods;
    const char *method; // the one the client should pick
};

class SMTPDelivery : public ::testing::TestWithParam<Delivery> {};

} // namespace

TEST_P(SMTPDelivery, EveryRecipientGetsTheExactBytes)
{
    const Delivery &row = GetParam();
    SMTPServer smtp(QString::fromLatin1(row.methods), row.security == MailSecurity::tls);
    // The server counts as running only once it has printed its port, so a failed start stops the
    // test here with the process's error output instead of a confusing connection error later.
    ASSERT_TRUE(smtp.isRunning()) << smtp.startError().toStdString();
    const OutgoingMail mail = sample(smtp.user());
    SMTPClient client(MailStream::open(smtp.server(row.security), smtp.authority()));
    client.send(mail, smtp.user(), smtp.password(), row.security);

    // Waits for the server's next JSON line, and is empty if the process ends or the wait runs
    // out. The assertion must come before the record is dereferenced below.
    const std::optional<QJsonObject> record = smtp.received();
    ASSERT_TRUE(record);
    // Holds for the STARTTLS rows too: the connection has been upgraded by the time the message
    // arrives.
    EXPECT_TRUE((*record)[u"secure"].toBool());
    EXPECT_EQ((*record)[u"user"].toString(), smtp.user());
    EXPECT_EQ((*record)[u"from"].toString(), smtp.user());
    QStringList to;
    for (const QJsonValue &address : (*record)[u"to"].toArray())
        to << address.toString();
    // The envelope lists To, then Cc, then Bcc. The hidden recipient has to appear here and, as
    // checked below, in no header.
    EXPECT_EQ(to, QStringList({QStringLiteral("ana@example.com"), QStringLiteral("bo@example.org"),
                               QStringLiteral("ce@example.net"), QStringLiteral("hidden@example.com")}));
    // What arrived after the dot-stuffing is undone: exactly the message written.
    const QByteArray raw = QByteArray::fromBase64((*record)[u"raw"].toString().toLatin1());
    // This is a second call to rfc822(), which works because a message keeps its identifier, date
    // and boundary.
    EXPECT_EQ(raw, mail.rfc822());

    const QJsonObject parsed = (*record)[u"parsed"].toObject();
    EXPECT_EQ(parsed[u"subject"].toString(), mail.subject);
    EXPECT_EQ(lines(parsed[u"text"].toString()), lines(mail.body));
    QStringList headers;
    for (const QJsonValue &name : parsed[u"headers"].toArray())
        headers << name.toString();
    EXPECT_FALSE(headers.contains(QStringLiteral("bcc")));
    EXPECT_TRUE(headers.contains(QStringLiteral("cc")));
    EXPECT_EQ(parsed[u"cc"].toArray().at(0).toObject()[u"name"].toString(), str("Cé \"Quoted\""));
    const QJsonArray attachments = parsed[u"attachments"].toArray();
    // Stops before the loop indexes both lists; the attachments are expected in the order they
    // were added.
    ASSERT_EQ(attachments.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject file = attachments[i].toObject();
        EXPECT_EQ(file[u"filename"].toString(), mail.attachments[i].name);
        EXPECT_EQ(file[u"contentType"].toString(), mail.attachments[i].type);
        EXPECT_EQ(QByteArray::fromBase64(file[u"content"].toString().toLatin1()), mail.attachments[i].data);
    }
}

// One row for each way in: an upgrade with both logins offered, an upgrade with LOGIN alone, and
// TLS from the first byte.
INSTANTIATE_TEST_SUITE_P(Logins, SMTPDelivery,
                         ::testing::Values(Delivery{"StartTLSPlain", MailSecurity::startTLS, "PLAIN,LOGIN", "PLAIN"},
                                           Delivery{"StartTLSLogin", MailSecurity::startTLS, "LOGIN", "LOGIN"},
                                           Delivery{"ImplicitTLS", MailSecurity::tls, "PLAIN,LOGIN", "PLAIN"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SMTPServerPeer, AWrongPasswordIsReportedAsSuch)
{
    SMTPServer smtp;
    ASSERT_TRUE(smtp.isRunning()) << smtp.startError().toStdString();
    SMTPClient client(MailStream::open(smtp.server(MailSecurity::startTLS), smtp.authority()));
    // errorOf hands back the error that send() throws, so the whole error is compared and not just
    // its kind.
    const MailError error = errorOf([&] {
        client.send(sample(smtp.user()), smtp.user(), smtp.password() + QStringLiteral("x"), MailSecurity::startTLS);
    });
    EXPECT_EQ(error, MailError::wrongPassword());
}

TEST(SMTPServerPeer, WithoutTLSTheServerTakesNoMail)
{
    SMTPServer smtp;
    ASSERT_TRUE(smtp.isRunning()) << smtp.startError().toStdString();
    SMTPClient client(MailStream::open(smtp.server(MailSecurity::none), smtp.authority()));
    // Compares the kind alone, so the wording of the server's reply does not matter.
    EXPECT_EQ(failureOf([&] { client.send(sample(smtp.user()), smtp.user(), smtp.password(), MailSecurity::none); }),
              MailError::Kind::refused);
}

// A server and a client set to opposite modes, with the kind of error the client should end with.
struct OtherMode
{
    const char *name;
    bool serverImplicitTLS;
    MailSecurity::Value client;
    MailError::Kind failure;
};

class SMTPOtherMode : public ::testing::TestWithParam<OtherMode> {};

// A server that speaks the other mode ends the delivery within the client's limit: TLS waited
// for on a plain connection never greets, a greeting in the clear is no TLS handshake.
TEST_P(SMTPOtherMode, EndsTheDeliveryWithinTheLimit)
{
    SMTPServer smtp(QStringLiteral("PLAIN,LOGIN"), GetParam().serverImplicitTLS);
    ASSERT_TRUE(smtp.isRunning()) << smtp.startError().toStdString();
    // A short limit replaces the default, since the row that waits for a greeting has nothing else
    // to end it.
    SMTPClient client(MailStream::open(smtp.server(GetParam().client), smtp.authority()), SMTPLimits{1});
    EXPECT_EQ(failureOf([&] { client.send(sample(smtp.user()), smtp.user(), smtp.password(), GetParam().client); }),
              GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(Modes, SMTPOtherMode,
                         ::testing::Values(OtherMode{"StartTLSOnImplicitTLS", true, MailSecurity::startTLS, MailError::Kind::timedOut},
                                           OtherMode{"ImplicitTLSOnStartTLS", false, MailSecurity::tls, MailError::Kind::cantConnect}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SMTPServerPeer, ARefusedRecipientEndsTheDeliveryBeforeAnyData)
{
    SMTPServer smtp;
    ASSERT_TRUE(smtp.isRunning()) << smtp.startError().toStdString();
    OutgoingMail mail = sample(smtp.user());
    // Replaces the Cc recipient, so the refused address comes third: two To recipients are
    // accepted before it and the Bcc one would follow. One refusal must end the whole delivery
    // even so.
    mail.cc = {MailAddress{QString(), QStringLiteral("refused@example.com")}};
    SMTPClient client(MailStream::open(smtp.server(MailSecurity::startTLS), smtp.authority()));
    const MailError error = errorOf([&] { client.send(mail, smtp.user(), smtp.password(), MailSecurity::startTLS); });
    EXPECT_EQ(error.kind(), MailError::Kind::refused);
    // The server's own words are kept in the error.
    EXPECT_TRUE(error.reply().contains(QStringLiteral("Mailbox unavailable"))) << error.reply().toStdString();
}

TEST(SentFolder, TheSentBytesComeBackUnchanged)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
    // Serialised once, so the bytes stored and the bytes compared are the same array.
    const QByteArray bytes = sample(QStringLiteral("test@example.com")).rfc822();
    IMAPClient client(MailStream::open(dovecot.server(MailSecurity::tls), dovecot.authority()));
    client.start(dovecot.user(), dovecot.password(), MailSecurity::tls);
    client.append(bytes, QStringLiteral("Sent"), QStringLiteral("\\Seen"));
    client.select(QStringLiteral("Sent"), true);
    // A date long past, so the message just appended falls within the range.
    const QList<quint32> uids = client.uids(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
    ASSERT_EQ(uids.size(), 1);
    const QList<IMAPMessage> fetched = client.bodies(uids, std::nullopt);
    ASSERT_EQ(fetched.size(), 1);
    // A missing body compares as empty and fails the check, where dereferencing it would be
    // undefined.
    EXPECT_EQ(fetched[0].body.value_or(QByteArray()), bytes);
    client.close();
}

// ---- the conversation on a scripted connection ----

namespace {

const QByteArray greeting = "220 mx.example.com ESMTP\r\n";
// A hyphen after the code means more lines follow, a space marks the last one. LOGIN is listed
// before PLAIN, so a client that took the first entry would fail the test that expects PLAIN.
const QByteArray ehlo = "250-mx.example.com\r\n250-PIPELINING\r\n250 AUTH LOGIN PLAIN\r\n";

// One recipient in each of To, Cc and Bcc, so a script that gets as far as the data needs one
// reply to MAIL and three to RCPT.
OutgoingMail small()
{
    return OutgoingMail(MailAddress{QString(), QStringLiteral("me@example.com")},
                        {MailAddress{QString(), QStringLiteral("a@example.com")}},
                        {MailAddress{QString(), QStringLiteral("b@example.com")}},
                        {MailAddress{QString(), QStringLiteral("c@example.com")}}, QStringLiteral("Hi"),
                        QStringLiteral("Hello"));
}

// Drops the greeting and login part, which differs between scripts.
QByteArray sentAfterLogin(const QByteArray &sent)
{
    return sent.mid(sent.indexOf("MAIL FROM"));
}

} // namespace

TEST(SMTPConversation, PicksPlainAndSendsTheEnvelopeAndTheData)
{
    // After the greeting, EHLO and login replies come one for MAIL, three for RCPT, then the
    // go-ahead, the verdict on the message and the answer to QUIT. The 251 among them checks that
    // a forwarded recipient counts as accepted.
    auto [script, connection] = scripted({greeting, ehlo, QByteArray("235 ok\r\n"), QByteArray("250 ok\r\n"),
                                          QByteArray("250 ok\r\n"), QByteArray("251 forwarded\r\n"),
                                          QByteArray("250 ok\r\n"), QByteArray("354 go\r\n"), QByteArray("250 queued\r\n"),
                                          QByteArray("221 bye\r\n")});
    SMTPClient client(std::move(connection));
    const OutgoingMail mail = small();
    client.send(mail, QStringLiteral("me"), QStringLiteral("pw"), MailSecurity::tls);
    // The length is given because the text starts with a NUL, where a plain C string would end.
    // Its parts are an empty identity, the user and the password, 1 + 2 + 1 + 2 = 6 bytes.
    const QByteArray plain = QByteArray("\0me\0pw", 6).toBase64();
    EXPECT_EQ(script->sent.left(script->sent.indexOf("MAIL FROM")),
              "EHLO zelk.local\r\nAUTH PLAIN " + plain + "\r\n");
    // The message already ends in CRLF, so the closing dot stands on its own line. No line of this
    // message opens with a dot, which is why the bytes can be compared without doubling.
    EXPECT_EQ(sentAfterLogin(script->sent),
              "MAIL FROM:<me@example.com>\r\nRCPT TO:<a@example.com>\r\nRCPT TO:<b@example.com>\r\n"
              "RCPT TO:<c@example.com>\r\nDATA\r\n" + mail.rfc822() + ".\r\nQUIT\r\n");
    EXPECT_TRUE(script->closed);
    // With implicit TLS the connection is encrypted when it is opened, so the client must not ask
    // for an upgrade.
    EXPECT_EQ(script->tlsAt, -1);
}

TEST(SMTPConversation, RepliesSplitAcrossChunksAreReadWhole)
{
    // The first break falls inside the greeting's code and the second between CR and LF. The
    // middle chunk also ends one reply and begins the next, so bytes left over must be kept for
    // the following read. The capability uses the older form with an equals sign. A bare 250
    // without text still accepts the message, and the 500 after QUIT must not turn a finished
    // delivery into a failure.
    auto [script, connection] = scripted({QByteArray("22"), QByteArray("0 hi\r\n250-a\r"), QByteArray("\n250 AUTH=LOGIN\r\n"),
                                          QByteArray("334 VXNlcm5hbWU6\r\n"), QByteArray("334 UGFzc3dvcmQ6\r\n"),
                                          QByteArray("235 ok\r\n"), QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"),
                                          QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"), QByteArray("354 go\r\n"),
                                          QByteArray("250\r\n"), QByteArray("500 what\r\n")});
    SMTPClient client(std::move(connection));
    client.send(small(), QStringLiteral("user"), QStringLiteral("secret"), MailSecurity::tls);
    EXPECT_TRUE(script->sent.contains("AUTH LOGIN\r\ndXNlcg==\r\nc2VjcmV0\r\nMAIL FROM"));
}

TEST(SMTPConversation, WithoutAnAuthLineNoLoginIsTried)
{
    // The script ends with the verdict on the message, so the server hangs up instead of answering
    // QUIT, and send() must still return normally.
    auto [script, connection] = scripted({greeting, QByteArray("250 mx\r\n"), QByteArray("250 ok\r\n"),
                                          QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"),
                                          QByteArray("354 go\r\n"), QByteArray("250 ok\r\n")});
    SMTPClient client(std::move(connection));
    client.send(small(), QStringLiteral("u"), QStringLiteral("p"), MailSecurity::tls);
    EXPECT_TRUE(script->sent.startsWith("EHLO zelk.local\r\nMAIL FROM:<me@example.com>\r\n"));
}

TEST(SMTPConversation, StartTLSUpgradesAndForgetsTheEarlierCapabilities)
{
    // The first list offers a login the client cannot use, the second PLAIN. Had the client kept
    // the first list or skipped the second EHLO, the login would fail.
    auto [script, connection] = scripted({greeting, QByteArray("250-mx\r\n250 AUTH CRAM-MD5\r\n"), QByteArray("220 go\r\n"),
                                          QByteArray("250-mx\r\n250 AUTH PLAIN\r\n"), QByteArray("235 ok\r\n"),
                                          QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"),
                                          QByteArray("250 ok\r\n"), QByteArray("354 go\r\n"), QByteArray("250 ok\r\n")});
    SMTPClient client(std::move(connection));
    client.send(small(), QStringLiteral("u"), QStringLiteral("p"), MailSecurity::startTLS);
    // tlsAt is the length of what had been sent when TLS began, so it splits the bytes into the
    // clear part and the encrypted part.
    EXPECT_EQ(script->sent.left(script->tlsAt), "EHLO zelk.local\r\nSTARTTLS\r\n");
    EXPECT_TRUE(script->sent.mid(script->tlsAt).startsWith("EHLO zelk.local\r\nAUTH PLAIN "));
}

TEST(SMTPConversation, RepliesInjectedBeforeStartTLSAreRefused)
{
    // A man in the middle appends a fake capability reply to the go-ahead, in the clear.
    auto [script, connection] = scripted({greeting, QByteArray("250 mx\r\n"),
                                          QByteArray("220 go\r\n250-mx\r\n250 AUTH PLAIN\r\n")});
    SMTPClient client(std::move(connection));
    // Bytes left over after the go-ahead came in the clear. Keeping them for the next read, as is
    // right between ordinary replies, would let them pass for the answer to the EHLO sent under
    // TLS.
    EXPECT_EQ(failureOf([&] { client.send(small(), QStringLiteral("u"), QStringLiteral("p"), MailSecurity::startTLS); }),
              MailError::Kind::cantConnect);
    // The refusal comes before the handshake, and no login is sent.
    EXPECT_EQ(script->tlsAt, -1);
    EXPECT_FALSE(script->sent.contains("AUTH"));
}

struct Failure
{
    const char *name;
    QList<std::optional<QByteArray>> chunks;
    // Compared whole, so for refusals the reply's text has to match as well.
    MailError expected;
    const char *lastSent; // the last command the server saw
};

class SMTPFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(SMTPFailure, EndsTheDeliveryWithTheRightError)
{
    auto script = std::make_shared<Script>();
    script->chunks = GetParam().chunks;
    // The scripted connection ignores the limit and never really waits; an empty entry simply
    // reports that the time has passed.
    SMTPClient client(std::make_unique<ScriptedConnection>(script), SMTPLimits{0.01});
    EXPECT_EQ(errorOf([&] { client.send(small(), QStringLiteral("u"), QStringLiteral("p"), MailSecurity::tls); }),
              GetParam().expected);
    const QList<QByteArray> commands = script->sent.split('\n');
    // Each command ends in LF, so the split leaves an empty last piece and the command is the one
    // before it. When nothing was sent, the index is out of range and value() gives an empty
    // array, which matches the rows with no last command.
    EXPECT_EQ(commands.value(commands.size() - 2).trimmed(), QByteArray(GetParam().lastSent));
    // After an error the client neither says QUIT nor closes the connection itself.
    EXPECT_FALSE(script->sent.contains("QUIT"));
    EXPECT_FALSE(script->closed);
}

// The rows follow the conversation step by step. SilentServer has a single empty entry, so a
// client that asked again would meet the script's end instead of a timeout. The code 535 means a
// wrong password after AUTH but a plain refusal after the data. UnknownLogins shows that
// capabilities are read without regard to case and reported in capitals. In SecondRecipientRefused
// the two reply lines are joined with a space, their codes removed, and the third recipient is
// never tried.
INSTANTIATE_TEST_SUITE_P(
    Replies, SMTPFailure,
    ::testing::Values(
        Failure{"GreetingNotReady", {QByteArray("554 no service\r\n"), QByteArray("250 x\r\n")}, MailError::cantConnect(), ""},
        Failure{"SilentServer", {std::nullopt}, MailError::timedOut(), ""},
        Failure{"EhloRefused", {greeting, QByteArray("502 no\r\n")}, MailError::refused(QStringLiteral("no")), "EHLO zelk.local"},
        Failure{"WrongPassword", {greeting, ehlo, QByteArray("535 5.7.8 bad credentials\r\n")}, MailError::wrongPassword(),
                "AUTH PLAIN AHUAcA=="},
        Failure{"UnknownLogins", {greeting, QByteArray("250-mx\r\n250 auth cram-md5 xoauth2\r\n")},
                MailError::refused(QStringLiteral("AUTH CRAM-MD5 XOAUTH2")), "EHLO zelk.local"},
        Failure{"SecondRecipientRefused",
                {greeting, ehlo, QByteArray("235 ok\r\n"), QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"),
                 QByteArray("550-5.1.1 no such\r\n550 user\r\n")},
                MailError::refused(QStringLiteral("5.1.1 no such user")), "RCPT TO:<b@example.com>"},
        Failure{"MessageRefused",
                {greeting, ehlo, QByteArray("235 ok\r\n"), QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"),
                 QByteArray("250 ok\r\n"), QByteArray("250 ok\r\n"), QByteArray("354 go\r\n"), QByteArray("535 spam\r\n")},
                MailError::refused(QStringLiteral("spam")), "."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SMTPConversation, AddressesCannotExtendTheirCommand)
{
    // Angle brackets, line breaks and spaces are removed, so the rest stays inside the one
    // address. The remains are no usable address, but they cannot start a second command.
    EXPECT_EQ(SMTPClient::box(QStringLiteral("a@b.c>\r\nRCPT TO:<x@y.z")), QStringLiteral("a@b.cRCPTTO:x@y.z"));
}

TEST(SMTPConversation, DotsOpeningALineAreDoubled)
{
    // The first line counts as a line start, and so does the text after a lone LF, while the dot
    // inside b.c stays single. Without the doubling, a line of one dot would end the message
    // early.
    EXPECT_EQ(SMTPClient::dotStuffed(".a\r\n..\r\nb.c\n.\r\n"), QByteArray("..a\r\n...\r\nb.c\n..\r\n"));
}

TEST(SMTPConversation, AnEndlessReplyIsCut)
{
    auto script = std::make_shared<Script>();
    const QByteArray chunk = QByteArray(64 * 1024, 'x');
    // 20 chunks of 64 KiB make 1.25 MiB without a line end, so no reply is ever complete. A client
    // without a cap would read on to the script's end, where receive() throws MailError::closed()
    // instead.
    for (int i = 0; i < 20; ++i)
        script->chunks.append(chunk);
    SMTPClient client(std::make_unique<ScriptedConnection>(script));
    EXPECT_EQ(failureOf([&] { client.send(small(), QStringLiteral("u"), QStringLiteral("p"), MailSecurity::tls); }),
              MailError::Kind::cantConnect);
}
