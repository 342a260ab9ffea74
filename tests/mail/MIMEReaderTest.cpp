// The MIME reader: its rules on small messages, and a corpus written by independent writers
// (Python's email package, nodemailer, hand-made Dovecot-delivered and broken mail) read the
// same as mailparser reads it; cut at any byte, nothing fails.
#include "TestSupport.h"

#include "mail/MIME.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace zelk;
using namespace zelk::test;

namespace {

// Expects bare LF throughout; a CRLF already in the text would become CR CR LF.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

} // namespace

TEST(MIMEReader, CRLFAndBareLFReadTheSame)
{
    const QByteArray lf = "Subject: Hello\n   world\nSubject: second\nFROM: =?UTF-8?Q?Doe=2C_John?= <j@x.org>\n"
                          "To: a@x.org, \"B, C\" <b@x.org>\nMessage-ID: < <id-1@x.org> >\nIn-Reply-To:  <p@x.org> \n"
                          "References: <o@x.org>\n <p@x.org>\nDate: Tue, 3 Mar 2026 09:05:07 +0100\n\nBody\n";
    for (const QByteArray &message : {lf, crlf(lf)}) {
        const ParsedMail mail = MIME::parse(message);
        // The folded line joins with a single space in place of its line break and indentation,
        // and the first of the two Subject fields counts.
        EXPECT_EQ(mail.subject, QStringLiteral("Hello world"));
        ASSERT_TRUE(mail.from);
        EXPECT_EQ(*mail.from, (MailAddress{QStringLiteral("John"), QStringLiteral("j@x.org")}));
        EXPECT_EQ(mail.to.size(), 2);
        // The comma inside the quotes belongs to the name and does not split the list, so there
        // are two addresses and not three.
        EXPECT_EQ(mail.to[1].name, QStringLiteral("B, C"));
        // The message's own ID is stored without angle brackets, while In-Reply-To and References
        // below keep theirs.
        EXPECT_EQ(mail.messageID, QStringLiteral("id-1@x.org"));
        EXPECT_EQ(mail.inReplyTo, QStringLiteral("<p@x.org>"));
        EXPECT_EQ(mail.references, QStringLiteral("<o@x.org> <p@x.org>"));
        // 09:05:07 at +0100 is 08:05:07 UTC.
        EXPECT_EQ(mail.date, QDateTime(QDate(2026, 3, 3), QTime(8, 5, 7), Qt::UTC));
        EXPECT_EQ(mail.text.trimmed(), QStringLiteral("Body"));
    }
}

TEST(MIMEReader, BodiesAndAttachmentsOfMultiparts)
{
    // The outer boundary holds a semicolon, so its quotes must be honoured when the parameters are
    // split. The closing line has trailing spaces and an epilogue after it, and neither may add a
    // part.
    const QByteArray message = crlf(
        "Content-Type: multipart/mixed; boundary=\"a;b\"\n\n--a;b\nContent-Type: multipart/alternative; boundary=in\n\n"
        "--in\nContent-Type: text/plain\n\nplain one\n--in\nContent-Type: text/html\n\n<p>html &amp; one</p>\n--in--\n"
        "--a;b\nContent-Type: text/plain\n\nsecond plain\n--a;b\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n\n"
        "iVBORw0KGgo=\n--a;b\nContent-Type: text/plain\nContent-Disposition: ATTACHMENT\n\nattached text\n"
        "--a;b\nContent-Type:\n\nuntyped\n--a;b\nContent-Type: text/calendar; name=\"C:\\\\Users\\\\me\\\\..\\\\invite.ics\"\n\nBEGIN\n"
        "--a;b\nContent-Type: application/x-thing; name=\"///\"\n\nx\n--a;b--   \nepilogue\n");
    const ParsedMail mail = MIME::parse(message);
    // The first plain part becomes the text; "second plain" is neither joined to it nor listed as
    // an attachment.
    EXPECT_EQ(mail.text, QStringLiteral("plain one"));
    EXPECT_EQ(mail.html, QStringLiteral("<p>html &amp; one</p>"));
    // Indexes count the attachments alone, not all parts. Sizes are those of the decoded content
    // without the line break before the boundary: the 12 base64 characters ending in one "=" give
    // 8 bytes, "attached text" gives 13. A part without a name is called "Attachment"; a name of
    // which nothing usable is left, such as "///", becomes "attachment".
    const QList<MailAttachment> expected{
        {0, QStringLiteral("Attachment"), QStringLiteral("image/png"), 8},
        {1, QStringLiteral("Attachment"), QStringLiteral("text/plain"), 13},
        {2, QStringLiteral("Attachment"), QString(), 7},
        {3, QStringLiteral("invite.ics"), QStringLiteral("text/calendar"), 5},
        {4, QStringLiteral("attachment"), QStringLiteral("application/x-thing"), 1}};
    EXPECT_EQ(mail.attachments, expected);
    EXPECT_EQ(MIME::attachment(0, message), QByteArray("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(MIME::attachment(3, message), QByteArray("BEGIN"));
    // The last index is 4, so 5 gives an empty optional.
    EXPECT_FALSE(MIME::attachment(5, message));
}

TEST(MIMEReader, HTMLOnlyGivesTextFromTheHTML)
{
    const ParsedMail mail = MIME::parse(crlf("Content-Type: text/html; charset=iso-8859-1\n\n<p>Caf\xe9</p><p>Fim</p>\n"));
    // The HTML keeps its final line break, while the text made from it is trimmed and puts each
    // paragraph on a line of its own.
    EXPECT_EQ(mail.html, str("<p>Café</p><p>Fim</p>\r\n"));
    EXPECT_EQ(mail.text, str("Café\nFim"));
}

namespace {

// One row of the table. The parameters are pasted directly after "application/pdf", so each begins
// with ";" or with a line break that starts a further header.
struct Name
{
    const char *name;
    const char *parameters;
    const char *expected;
};

class AttachmentName : public ::testing::TestWithParam<Name> {};

} // namespace

TEST_P(AttachmentName, IsReadAndMadeSafe)
{
    const QByteArray message = "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: application/pdf"
        + QByteArray(GetParam().parameters) + "\r\n\r\nx\r\n--b--\r\n";
    const ParsedMail mail = MIME::parse(message);
    // Must stop the test on failure, as the next line reads the first element.
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments[0].name, str(GetParam().expected));
}

// Numbered pieces are joined by their number, not by their place: name*0 "a%20" comes before
// name*1 "b.pdf", and "%20" stays because plain pieces are not percent-encoded. A filename in
// Content-Disposition wins over the name in Content-Type. From the control characters case CR, LF,
// BEL and U+202E, which reverses the reading direction, are all dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachmentName,
    ::testing::Values(
        Name{"Extended", "\r\nContent-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.pdf", "résumé.pdf"},
        Name{"ContinuedExtended", "; name*0*=UTF-8''na%C3%AF; name*1*=ve.pdf", "naïve.pdf"},
        Name{"ContinuedPlain", "; name*1=\"b.pdf\"; name*0=\"a%20\"", "a%20b.pdf"},
        Name{"ContinuedWithLanguage", "; name*0*=UTF-8'en'a%20; name*1*=b", "UTF-8'en'a%20b"},
        Name{"DispositionBeforeType", "; name=\"type.pdf\"\r\nContent-Disposition: inline; FILENAME=\"disp.pdf\"", "disp.pdf"},
        Name{"QuotedSemicolon", "; name=\"a;b.pdf\"", "a;b.pdf"},
        Name{"EncodedWords", "; name=\"=?UTF-8?B?w6l0w6kucGRm?=\"", "été.pdf"},
        Name{"WindowsPath", "; name=\"C:\\\\temp\\\\x.pdf\"", "x.pdf"},
        Name{"DotDot", "; name=\"..\"", "attachment"},
        Name{"TraversalKeepsTheLastPiece", "; name=\"../../.ssh/authorized_keys\"", "authorized_keys"},
        Name{"HiddenName", "; name=\".bashrc\"", "bashrc"},
        Name{"ControlCharacters", "; name*=UTF-8''a%0D%0Ab%07%E2%80%AEfdp.exe", "abfdp.exe"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MIMEReader, DeepNestingStopsAtTwelveLevels)
{
    // Wraps one zip part in the given number of multiparts, from the inside outwards, so that b0x
    // is the outermost boundary.
    const auto nested = [](int levels) {
        QByteArray body = "Content-Type: application/zip; name=z.zip\r\n\r\nPK\r\n";
        for (int i = levels - 1; i >= 0; --i) {
            // Without the "x", the line "--b10" would also begin with "--b1", and a reader
            // comparing beginnings could end the wrong level.
            const QByteArray b = "b" + QByteArray::number(i) + "x"; // no boundary a prefix of another
            body = "Content-Type: multipart/mixed; boundary=" + b + "\r\n\r\n--" + b + "\r\n" + body + "\r\n--" + b + "--\r\n";
        }
        return body;
    };
    EXPECT_EQ(MIME::parse(nested(11)).attachments.size(), 1); // the leaf at depth 11
    // Past the limit the part is left out of the result, and the parse still returns normally.
    EXPECT_EQ(MIME::parse(nested(12)).attachments.size(), 0); // the leaf at depth 12
}

TEST(MIMEAttachmentJson, AllFourKeysAreRequired)
{
    const MailAttachment attachment{2, QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), 1234};
    EXPECT_EQ(MailAttachment::fromJson(attachment.toJson()), attachment);
    QJsonObject missing = attachment.toJson();
    missing.remove(QStringLiteral("size"));
    // A missing size refuses the whole object and is not read as 0.
    EXPECT_FALSE(MailAttachment::fromJson(missing));
    QJsonObject wrong = attachment.toJson();
    // The index as a string is refused too; "2" is not converted to a number.
    wrong[QStringLiteral("index")] = QStringLiteral("2");
    EXPECT_FALSE(MailAttachment::fromJson(wrong));
}

// ---- the corpus against mailparser ----

namespace {

// Applied to both sides before they are compared, so differences in line ends, outer white space
// and the sign for unreadable bytes do not count.
QString normalized(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(0xFFFD), u'?'); // 8-bit header bytes: ours show "?", mailparser U+FFFD
    return text.trimmed();
}

} // namespace

TEST(MIMECorpus, ReadsAsMailparserReads)
{
    const QDir corpus(fixturePath(QStringLiteral("corpus")));
    QStringList files;
    for (const QString &name : corpus.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
        files << corpus.filePath(name);
    // Without this, an empty or misplaced corpus would leave nothing to compare and the test would
    // pass.
    ASSERT_GE(files.size(), 12);
    QProcess node;
    node.setWorkingDirectory(QString::fromUtf8(ZELK_TEST_DATA) + QStringLiteral("/../peers"));
    // The script's name is relative and found through the working directory set above, while the
    // mail files are passed as arguments. If node is not installed the path is empty, the process
    // does not start and the wait below fails.
    node.start(QStandardPaths::findExecutable(QStringLiteral("node")), QStringList{QStringLiteral("parse-mail.mjs")} + files);
    ASSERT_TRUE(node.waitForFinished(60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const QJsonArray expected = QJsonDocument::fromJson(node.readAllStandardOutput()).array();
    // Output that is not valid JSON gives an empty array, which is caught here before the loop
    // could run zero times.
    ASSERT_EQ(expected.size(), files.size());

    for (const QJsonValue &value : expected) {
        const QJsonObject peer = value.toObject();
        // Each result names the file it belongs to, so the comparison does not depend on the order
        // in which the script answers.
        const QString file = peer[u"file"].toString();
        SCOPED_TRACE(file.toStdString());
        QFile input(file);
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        const ParsedMail mail = MIME::parse(bytes);

        EXPECT_EQ(normalized(mail.subject), normalized(peer[u"subject"].toString()));
        const auto addresses = [](const QJsonArray &list) {
            QStringList out;
            // Entries without an address are skipped, so that only real addresses are compared.
            for (const QJsonValue &a : list)
                if (!a[u"address"].toString().isEmpty())
                    out << a[u"address"].toString();
            return out;
        };
        QStringList to;
        for (const MailAddress &a : mail.to)
            to << a.address;
        EXPECT_EQ(to, addresses(peer[u"to"].toArray()));
        if (mail.from) {
            EXPECT_EQ(QStringList{mail.from->address}, addresses(peer[u"from"].toArray()));
        }

        // mailparser joins the text of every body part and writes its own text for HTML-only
        // mail; ours is the first plain part.
        const bool hasPlainPart = bytes.contains("text/plain") || !bytes.contains("Content-Type");
        // Looks at the raw bytes of the whole message. Mail without any Content-Type counts as
        // well, since plain text is the default.
        if (hasPlainPart) {
            // Our text must be the beginning of mailparser's, because its joined text starts with
            // that same first plain part.
            EXPECT_TRUE(normalized(peer[u"text"].toString()).startsWith(normalized(mail.text)))
                << mail.text.toStdString() << " | " << peer[u"text"].toString().toStdString();
        }
        // mailparser's HTML also holds the plain parts turned into HTML.
        if (!peer[u"html"].toString().isEmpty()) {
            EXPECT_FALSE(mail.html.isEmpty());
            EXPECT_TRUE(normalized(peer[u"html"].toString()).contains(normalized(mail.html)));
        }

        // In this block the name hides the outer list of corpus paths. Attachments are compared by
        // position, so both readers must list them in the same order.
        const QJsonArray files = peer[u"attachments"].toArray();
        ASSERT_EQ(mail.attachments.size(), files.size());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QJsonObject other = files[i].toObject();
            const QString name = other[u"filename"].toString();
            // mailparser leaves the name empty where ours puts "Attachment".
            EXPECT_EQ(mail.attachments[i].name, name.isEmpty() ? QStringLiteral("Attachment") : name);
            EXPECT_EQ(mail.attachments[i].size, other[u"size"].toInteger());
            EXPECT_EQ(mail.attachments[i].type, other[u"contentType"].toString());
            // Reads the content again by index from the raw message: listing and extraction must
            // number the parts alike and decode them to the same length. A part that is not found
            // counts as 0 bytes and fails unless the listed size is 0 too.
            EXPECT_EQ(MIME::attachment(i, bytes).value_or(QByteArray()).size(), mail.attachments[i].size);
        }
    }
}

TEST(MIMECorpus, NeverFailsOnACutMessage)
{
    const QDir corpus(fixturePath(QStringLiteral("corpus")));
    for (const QString &name : corpus.entryList({QStringLiteral("*.eml")}, QDir::Files)) {
        QFile input(corpus.filePath(name));
        ASSERT_TRUE(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        // Starts with the empty message and goes on at 61, 122 and so on. As the step fits no
        // usual line length, the cuts fall inside headers, boundaries and encoded data alike.
        for (qsizetype cut = 0; cut < bytes.size(); cut += 61) {
            const ParsedMail mail = MIME::parse(bytes.left(cut));
            // What is listed from a cut message must be extractable from the same cut bytes, at
            // the size that was listed, even where the last part breaks off.
            for (const MailAttachment &attachment : mail.attachments)
                EXPECT_EQ(MIME::attachment(attachment.index, bytes.left(cut)).value_or(QByteArray()).size(), attachment.size);
        }
    }
}
