// Mail captured into notes: the record's normalising, its links, the .eml and script readers,
// and the captured-mail ledger of a real vault.
#include "support/TextFile.h"
#include "vault/MailMessage.h"
#include "vault/Vault.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

// Serves as a fixed "now" for the script reader. It is built in the system's time zone, so its
// local date is 3 March wherever the tests run.
const QDateTime march3 = QDateTime(QDate(2026, 3, 3), QTime(12, 0), QTimeZone::systemTimeZone());

} // namespace

TEST(MailMessage, NormalisesItsFieldsAndLinksTheBareMessageID)
{
    // Without an explicit link, the constructor makes one from the cleaned ID: blanks and angle
    // brackets are stripped first, then the brackets return in the link as %3C and %3E.
    const MailMessage mail(QStringLiteral("  <abc.123@example.org> \n"), QStringLiteral(" Hello\n"),
                           QStringLiteral("\tAna <ana@example.org> "), std::nullopt,
                           QStringLiteral("one\n\ttwo   three\n"));
    EXPECT_EQ(mail.id, QStringLiteral("abc.123@example.org"));
    EXPECT_EQ(mail.subject, QStringLiteral("Hello"));
    EXPECT_EQ(mail.sender, QStringLiteral("Ana <ana@example.org>"));
    // Each run of blanks, tabs and line breaks in the snippet collapses to a single space.
    EXPECT_EQ(mail.snippet, QStringLiteral("one two three"));
    EXPECT_EQ(mail.link, QStringLiteral("message://%3Cabc.123@example.org%3E"));
    EXPECT_EQ(MailMessage::idFromLink(*mail.link), mail.id);
}

TEST(MailMessage, EscapesSpacesAndPlusInTheLinkAndReadsThemBack)
{
    const MailMessage mail(QStringLiteral("a b+c@x"), {}, {}, std::nullopt, {});
    // "a b+c@x" becomes a%20b%2Bc@x; the "@" needs no escape.
    EXPECT_EQ(mail.link, QStringLiteral("message://%3Ca%20b%2Bc@x%3E"));
    EXPECT_EQ(MailMessage::idFromLink(*mail.link), QStringLiteral("a b+c@x"));
    // The reader gives no value for another scheme, for an empty ID between the brackets, or for a
    // broken escape such as %ZZ.
    EXPECT_FALSE(MailMessage::idFromLink(QStringLiteral("https://example.org/%3Ca@b%3E")));
    EXPECT_FALSE(MailMessage::idFromLink(QStringLiteral("message://%3C%3E")));
    EXPECT_FALSE(MailMessage::idFromLink(QStringLiteral("message://%3Ca%ZZ%3E")));
}

TEST(MailMessage, CutsTheSnippetTo280Characters)
{
    const MailMessage mail(QStringLiteral("x"), {}, {}, std::nullopt, QString(300, u'a'));
    EXPECT_EQ(mail.snippet.size(), 280);
}

TEST(MailMessage, NoteBodyHasEachPartOnlyWhenPresent)
{
    const MailMessage full(QStringLiteral("x@y"), QStringLiteral("Budget"), QStringLiteral("Ana"), march3,
                           QStringLiteral("The numbers"), QStringLiteral("https://mail.example.org/1"));
    // The two spaces after "Ana" are a Markdown hard line break that keeps the date on its own
    // line. The bare mail below has no date, so its From line ends without them.
    EXPECT_EQ(full.noteBody(), QStringLiteral("**From:** Ana  \n**Date:** 2026-03-03\n\n> The numbers\n\n"
                                              "[Open email](https://mail.example.org/1)\n"));
    MailMessage bare(QStringLiteral("x@y"), {}, QStringLiteral("Ana"), std::nullopt, {});
    bare.link.reset();
    EXPECT_EQ(bare.noteBody(), QStringLiteral("**From:** Ana\n"));
    // With no subject, the title is made from the sender.
    EXPECT_EQ(bare.noteTitle(), QStringLiteral("Email from Ana"));
}

TEST(MailMessage, ReadsTheScriptRecordsSkippingMalformedOnes)
{
    // Joins the fields with the field separator and ends each record with the record separator,
    // the last one included.
    const auto record = [](std::initializer_list<const char *> fields) {
        QStringList texts;
        for (const char *field : fields)
            texts.append(QString::fromUtf8(field));
        return texts.join(MailMessage::fieldSeparator) + MailMessage::recordSeparator;
    };
    // A record needs exactly five fields: ID, subject, sender, age in seconds and text. The second
    // has four, the third has six and the fourth has an ID that is blank once trimmed, so all
    // three are dropped. An age that is no number, such as "soon", costs only the date, not the
    // message.
    const QString output = record({"a@x", "One", "Ana", " 3600\t", "Text"})
        + record({"b@x", "Four", "Ana", "1"})
        + record({"c@x", "Six", "Ana", "1", "t", "extra"})
        + record({" \n", "No id", "Ana", "1", "t"})
        + record({"d@x", "Undated", "Ana", "soon", "t"});
    const QList<MailMessage> messages = MailMessage::messages(output, march3);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].subject, QStringLiteral("One"));
    // The blanks around " 3600\t" are ignored, and the age counts back from the given time: 12:00
    // less 3600 seconds is 11:00.
    EXPECT_EQ(messages[0].date, march3.addSecs(-3600));
    EXPECT_EQ(messages[1].subject, QStringLiteral("Undated"));
    EXPECT_FALSE(messages[1].date);
}

// A real message file: CR LF line ends, a subject folded over three lines.
TEST(MailMessage, ReadsAnEmlFileWithCrLfAndAFoldedSubject)
{
    const QString text = QString::fromUtf8(test::fixture(QStringLiteral("mail/budget.eml")));
    // If the fixture had lost its CR LF line ends, for example in a checkout that converts them,
    // the test would no longer cover them; this stops it instead.
    ASSERT_TRUE(text.contains(QStringLiteral("\r\n")));
    const auto mail = MailMessage::fromEml(text);
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->id, QStringLiteral("budget-2026.03@example.org"));
    EXPECT_EQ(mail->subject, QStringLiteral("Quarterly budget review and the next steps"));
    EXPECT_EQ(mail->sender, QStringLiteral("Ana Lima <ana@example.org>"));
    // QDateTime compares instants, so the time zone in which the parser returns the date does not
    // matter.
    EXPECT_EQ(mail->date, QDateTime(QDate(2026, 3, 3), QTime(8, 15), Qt::UTC));
    EXPECT_EQ(mail->snippet, QStringLiteral("Hi, the numbers are in. See you Thursday."));
    QString unix = text;
    unix.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The same mail with LF line ends must give an equal record in every compared field.
    EXPECT_EQ(MailMessage::fromEml(unix), mail);
}

TEST(MailMessage, EmlWithoutPlainTextOrMessageID)
{
    // A mail that has only HTML is still accepted, with an empty snippet instead of markup. The ID
    // is what cannot be missing: without it fromEml gives no value.
    const auto html = MailMessage::fromEml(QStringLiteral("Message-ID: <h@x>\nContent-Type: text/html\n\n<p>Hi</p>\n"));
    ASSERT_TRUE(html);
    EXPECT_EQ(html->snippet, QString());
    EXPECT_FALSE(MailMessage::fromEml(QStringLiteral("Subject: Hi\n\nBody\n")));
}

TEST(MailCapture, CapturesOnceAndKeepsTheLedgerSorted)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    const auto mail = MailMessage::fromEml(QString::fromUtf8(test::fixture(QStringLiteral("mail/budget.eml"))));
    ASSERT_TRUE(mail);
    // A vault that has no ledger file yet reads as one with no captured mail.
    EXPECT_TRUE(vault.importedMail().isEmpty());

    const auto noteID = vault.add(*mail, QStringLiteral("Inbox"));
    // The returned note ID is the path relative to the vault, extension included.
    ASSERT_EQ(noteID, QStringLiteral("Inbox/Quarterly budget review and the next steps.md"));
    const QString note = QString::fromUtf8(dir.read(*noteID));
    EXPECT_TRUE(note.contains(QStringLiteral("email"))) << note.toStdString();
    // Only the end is compared, because add puts more text before the mail's own body.
    EXPECT_TRUE(note.endsWith(mail->noteBody())) << note.toStdString();
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/mail.json")), "[\"budget-2026.03@example.org\"]");

    // The ID is already in the ledger, so add gives no value and writes no second note.
    EXPECT_FALSE(vault.add(*mail, QStringLiteral("Inbox")));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("Inbox"))).entryList(QDir::Files).size(), 1);

    const MailMessage earlier(QStringLiteral("Alpha@x"), {}, QStringLiteral("Bo"), std::nullopt, {});
    ASSERT_TRUE(vault.add(earlier, QStringLiteral("Inbox")));
    // The later mail comes first: the IDs are kept sorted, not in the order of capture.
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/mail.json")), "[\"Alpha@x\",\"budget-2026.03@example.org\"]");
    EXPECT_EQ(vault.importedMail(), (QSet<QString>{QStringLiteral("Alpha@x"), mail->id}));

    // "<> " is empty once normalised, and a mail without an ID is refused.
    EXPECT_FALSE(vault.add(MailMessage(QStringLiteral("<> "), {}, {}, std::nullopt, {}), QStringLiteral("Inbox")));
}

TEST(MailCapture, AnUnreadableLedgerCountsAsEmpty)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    // This is valid JSON but an object instead of a list, so it counts as unreadable too.
    dir.write(QStringLiteral(".zelk/mail.json"), "{\"not\": \"a list\"}");
    EXPECT_TRUE(vault.importedMail().isEmpty());
    ASSERT_TRUE(vault.add(MailMessage(QStringLiteral("a@x"), QStringLiteral("A"), {}, std::nullopt, {}), QStringLiteral("Inbox")));
    // The next capture replaces the unreadable content with a fresh list holding just the new ID.
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/mail.json")), "[\"a@x\"]");
}

// A subject that makes no file name still becomes a note, named after the sender.
struct UnnamableSubject
{
    // Ends up in the test's name, so it may hold only letters, digits and underscores, and must
    // differ from row to row.
    const char *name;
    const char *subject;
    const char *sender;
    // The expected note path, relative to the vault.
    const char *note;
};

class MailCaptureTitles : public testing::TestWithParam<UnnamableSubject>
{
};

TEST_P(MailCaptureTitles, FallBackToTheSenderThenToEmail)
{
    test::TempFolder dir;
    const Vault vault(dir.path());
    const UnnamableSubject &row = GetParam();
    const MailMessage mail(QStringLiteral("t@x"), QString::fromUtf8(row.subject), QString::fromUtf8(row.sender),
                           std::nullopt, {});
    EXPECT_EQ(vault.add(mail, QStringLiteral("Inbox")), QString::fromUtf8(row.note));
    // The mail is recorded under its ID whatever name its note was given, so a second capture is
    // still recognised.
    EXPECT_EQ(dir.read(QStringLiteral(".zelk/mail.json")), "[\"t@x\"]");
}

// "LeadingDot" and "Usable" differ only in the first dot, which shows that the dot alone triggers
// the fallback. When the sender leaves nothing usable either, being empty or made of symbols like
// "<>|", the name shrinks to "Email from" without a trailing space.
INSTANTIATE_TEST_SUITE_P(
    Subjects, MailCaptureTitles,
    testing::Values(UnnamableSubject{"Punctuation", "???", "Ann Lee", "Inbox/Email from Ann Lee.md"},
                    UnnamableSubject{"LeadingDot", ".NET 8 is out", "Ann Lee", "Inbox/Email from Ann Lee.md"},
                    UnnamableSubject{"Usable", "NET 8 is out", "Ann Lee", "Inbox/NET 8 is out.md"},
                    UnnamableSubject{"NoSender", "###", "", "Inbox/Email from.md"},
                    UnnamableSubject{"SenderOfSymbols", "", "<>|", "Inbox/Email from.md"}),
    [](const testing::TestParamInfo<UnnamableSubject> &info) { return std::string(info.param.name); });
