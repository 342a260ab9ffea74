// The outgoing message's fixed layout: header order, names and encoded words, cleaned values,
// the identifier, the base64 body and the attachment parts; and the bytes read back by our own
// reader.
#include "TestSupport.h"

#include "mail/MIME.h"
#include "mail/OutgoingMail.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Builds messages with OutgoingMail, serialises them with rfc822() and checks either the raw bytes
// or what MIME::parse reads back from them. The header checks cut the text before the first blank
// line into physical lines, so folded headers span several entries. The sample message has a fixed
// time and zone, which keeps its date predictable, while the identifier and boundary differ per
// message and are therefore read from the object or matched by shape. Tests that need other
// recipients, names or attachments change the fields of their own copy before serialising, so no
// state passes between them.
OutgoingMail simple(const QString &subject = QStringLiteral("Hello"), const QString &body = QStringLiteral("Hi."))
{
    return OutgoingMail(MailAddress{QStringLiteral("Me"), QStringLiteral("me@example.com")},
                        {MailAddress{QStringLiteral("Ana Lima"), QStringLiteral("ana@example.com")}}, {}, {}, subject,
                        body, QString(), QString(), {},
                        QDateTime(QDate(2026, 3, 3), QTime(9, 5, 7), QTimeZone(3600)));
}

QStringList headerLines(const QByteArray &message)
{
    const QString text = QString::fromUtf8(message.left(message.indexOf("\r\n\r\n")));
    return text.split(QStringLiteral("\r\n"));
}

// A line that opens with a space continues the header above it and has no name of its own, so it
// is skipped.
QStringList names(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        if (!line.startsWith(u' '))
            out << line.section(u':', 0, 0);
    return out;
}

} // namespace

TEST(OutgoingMail, WritesTheHeadersInTheirOrder)
{
    const OutgoingMail mail = simple();
    const QStringList lines = headerLines(mail.rfc822());
    // Cc is absent because its list is empty. The fixed indices below hold only while none of
    // these headers is folded.
    EXPECT_EQ(names(lines), strings({"From", "To", "Subject", "Date", "Message-ID", "MIME-Version", "Content-Type",
                                      "Content-Transfer-Encoding"}));
    EXPECT_EQ(lines[0], QStringLiteral("From: \"Me\" <me@example.com>"));
    EXPECT_EQ(lines[1], QStringLiteral("To: \"Ana Lima\" <ana@example.com>"));
    // English names and a numeric zone in the system's own time zone: the same instant read back.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Date: [A-Z][a-z]{2}, [1-9][0-9]? [A-Z][a-z]{2} 2026 [0-9]{2}:[0-9]{2}:07 [+-][0-9]{4}$"))
                    .match(lines[3]).hasMatch()) << lines[3].toStdString();
    // 09:05:07 at an offset of 3600 seconds is 08:05:07 UTC. Comparing instants keeps the check
    // independent of the zone the header was written in.
    EXPECT_EQ(MIME::date(lines[3].mid(6)), QDateTime(QDate(2026, 3, 3), QTime(8, 5, 7), Qt::UTC));
    EXPECT_EQ(lines[4], QStringLiteral("Message-ID: <") + mail.messageID + u'>');
    EXPECT_EQ(lines[6], QStringLiteral("Content-Type: text/plain; charset=utf-8"));
    EXPECT_TRUE(mail.rfc822().endsWith("\r\n\r\nSGku\r\n"));
}

TEST(OutgoingMail, NamesAreQuotedOrEncoded)
{
    OutgoingMail mail = simple();
    // An empty name leaves the bare address, while a name of spaces still counts as a name and is
    // trimmed to an empty quoted string. Quotes and backslashes are dropped rather than escaped,
    // and angle brackets are stripped from the address. The non-ASCII name becomes one base64 word
    // of its four UTF-8 bytes.
    mail.to = {MailAddress{QString(), QStringLiteral("bare@example.com")}, MailAddress{QStringLiteral("  "), QStringLiteral("s@x.org")},
               MailAddress{QStringLiteral("Say \"hi\" \\o/"), QStringLiteral("<q@x.org>")}, MailAddress{str("Zoë"), QStringLiteral("z@x.org")}};
    mail.cc = {MailAddress{QString(), QStringLiteral("c@x.org")}};
    const QStringList lines = headerLines(mail.rfc822());
    EXPECT_EQ(lines[1].toStdString(), std::string("To: bare@example.com, \"\" <s@x.org>, \"Say hi o/\" <q@x.org>, =?UTF-8?B?Wm/Dqw==?= <z@x.org>"));
    EXPECT_EQ(lines[2], QStringLiteral("Cc: c@x.org"));
}

TEST(OutgoingMail, LongSubjectsBecomeFoldedWordsOfAtMost42Bytes)
{
    // The subject is 99 + 2 = 101 bytes in UTF-8, so words of at most 42 bytes need at least
    // three.
    const QString subject = QString(99, u'a') + str("é");
    const QByteArray message = simple(subject).rfc822();
    const QStringList lines = headerLines(message);
    const qsizetype at = lines.indexOf(QRegularExpression(QStringLiteral("^Subject:.*")));
    ASSERT_GE(at, 0);
    QStringList words{lines[at].mid(9)};
    // The loop has no bound of its own: it stops because the Date header follows the subject and
    // does not open with a space.
    for (qsizetype i = at + 1; lines[i].startsWith(u' '); ++i)
        words << lines[i].mid(1);
    ASSERT_EQ(words.size(), 3);
    for (const QString &word : words) {
        EXPECT_TRUE(word.startsWith(QStringLiteral("=?UTF-8?B?")) && word.endsWith(QStringLiteral("?=")));
        // The opening marker takes 10 characters and the closing one 2, hence the 12. A full word
        // of 42 bytes is 56 base64 characters, 68 with its markers, within the 75 an encoded word
        // may have.
        EXPECT_LE(QByteArray::fromBase64(word.mid(10, word.size() - 12).toLatin1()).size(), 42);
    }
    EXPECT_EQ(MIME::parse(message).subject, subject);
}

TEST(OutgoingMail, LineBreaksCannotAddHeaders)
{
    OutgoingMail mail = simple(QStringLiteral("One\nTwo\r\nThree"));
    mail.from = MailAddress{QStringLiteral("Evil\r\nBcc: x@y.z"), QStringLiteral("me@example.com\r\nX-Injected: 1")};
    // Built anew so that the identifier is made from the changed sender address.
    mail = OutgoingMail(mail.from, mail.to, {}, {}, mail.subject, mail.body, QStringLiteral("<a@b>\r\nX-Reply: 1"),
                        QStringLiteral("<r@b>\nX-Ref: 1"), {OutgoingAttachment{QStringLiteral("a\r\nX-File: 1.txt"),
                                                                             QStringLiteral("text/plain\r\nX-Type: 1"), "x"}});
    const QByteArray message = mail.rfc822();
    const QString text = QString::fromUtf8(message);
    // The injected text may survive inside a value; what must not happen is that it starts a line.
    for (const char *injected : {"\nX-Injected", "\nBcc", "\nX-Reply", "\nX-Ref", "\nX-File", "\nX-Type"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(injected))) << injected;
    // Each CR and each LF becomes one space, so the CRLF before the last word leaves two.
    EXPECT_TRUE(text.contains(QStringLiteral("Subject: One Two  Three\r\n")));
    // The identifier's domain comes from the sender's address, cleaned like every other value.
    EXPECT_TRUE(mail.messageID.endsWith(QStringLiteral("@example.comX-Injected:1"))) << mail.messageID.toStdString();
    const ParsedMail parsed = MIME::parse(message);
    EXPECT_EQ(parsed.messageID, mail.messageID);
    EXPECT_EQ(parsed.inReplyTo, QStringLiteral("<a@b>  X-Reply: 1"));
}

TEST(OutgoingMail, TheIdentifierIsNewAndFallsBackToTheLocalName)
{
    const QRegularExpression uuid(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}@"));
    OutgoingMail a = simple();
    EXPECT_TRUE(uuid.match(a.messageID).hasMatch());
    EXPECT_TRUE(a.messageID.endsWith(QStringLiteral("@example.com")));
    EXPECT_NE(simple().messageID, a.messageID);
    // Without an @ the whole address serves as the domain; when nothing follows the last @, the
    // local name takes its place.
    a = OutgoingMail(MailAddress{QString(), QStringLiteral("nobody")}, {}, {}, {}, {}, {});
    EXPECT_TRUE(a.messageID.endsWith(QStringLiteral("@nobody")));
    a = OutgoingMail(MailAddress{QString(), QStringLiteral("@@")}, {}, {}, {}, {}, {});
    EXPECT_TRUE(a.messageID.endsWith(QStringLiteral("@zelk.local")));
    // An empty To list still writes its header, unlike an empty Cc.
    EXPECT_TRUE(a.rfc822().contains("\r\nTo: \r\n"));
}

TEST(OutgoingMail, TheBodyIsBase64WithCRLFLineEnds)
{
    const QByteArray message = simple(QStringLiteral("s"), QStringLiteral("a\nb\r\nc\rd") + QString(100, u'x')).rfc822();
    const QList<QByteArray> body = message.mid(message.indexOf("\r\n\r\n") + 4).split('\n');
    // The 109 bytes encode to 148 characters, lines of 76 and 72. Splitting at LF leaves the CR on
    // each.
    EXPECT_EQ(body[0].size(), 77); // 76 characters and the CR
    QByteArray joined;
    for (const QByteArray &line : body)
        joined += line.trimmed();
    // A lone LF becomes CRLF and an existing CRLF is not doubled, but a lone CR stays as it was.
    EXPECT_EQ(QByteArray::fromBase64(joined), QByteArray("a\r\nb\r\nc\rd") + QByteArray(100, 'x'));
    EXPECT_TRUE(simple(QStringLiteral("s"), QString()).rfc822().endsWith("base64\r\n\r\n\r\n"));
}

TEST(OutgoingMail, AttachmentsAreMixedParts)
{
    OutgoingMail mail = simple();
    mail.bcc = {MailAddress{QString(), QStringLiteral("hidden@x.org")}};
    mail.attachments = {OutgoingAttachment{str("résumé 1.pdf"), QStringLiteral("application/pdf"), QByteArray(200, '\x01')},
                        OutgoingAttachment{QStringLiteral("b.bin"), QStringLiteral("application/octet-stream"), QByteArray()}};
    const QByteArray message = mail.rfc822();
    EXPECT_TRUE(message.contains("Content-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9%201.pdf\r\n"));
    EXPECT_FALSE(message.contains("hidden"));
    // Bcc addresses reach the envelope through recipients() although the bytes never mention them.
    EXPECT_EQ(mail.recipients(), QStringList({QStringLiteral("ana@example.com"), QStringLiteral("hidden@x.org")}));
    const QString boundary = QString::fromLatin1(message).section(QStringLiteral("boundary=\""), 1).section(u'"', 0, 0);
    EXPECT_EQ(boundary.size(), 41);
    EXPECT_TRUE(message.endsWith("--" + boundary.toLatin1() + "--\r\n"));
    // Serialising twice must give the same bytes, since the boundary belongs to the message and is
    // not drawn per call. The SMTP tests rely on this when they compare received bytes with a
    // second rfc822().
    EXPECT_EQ(mail.rfc822(), message);
    OutgoingMail other = simple();
    other.attachments = mail.attachments;
    EXPECT_NE(other.boundary, mail.boundary);

    const ParsedMail parsed = MIME::parse(message);
    EXPECT_EQ(parsed.text, QStringLiteral("Hi."));
    ASSERT_EQ(parsed.attachments.size(), 2);
    EXPECT_EQ(parsed.attachments[0], (MailAttachment{0, str("résumé 1.pdf"), QStringLiteral("application/pdf"), 200}));
    // An attachment without data still gets its own part and keeps its index.
    EXPECT_EQ(parsed.attachments[1], (MailAttachment{1, QStringLiteral("b.bin"), QStringLiteral("application/octet-stream"), 0}));
    EXPECT_EQ(MIME::attachment(0, message), QByteArray(200, '\x01'));
}
