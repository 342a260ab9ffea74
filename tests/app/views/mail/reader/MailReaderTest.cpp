// The reader over the real models and Dovecot, in a window of its own: the empty state, the
// header, "Copy code" on the real clipboard, an attachment's size, Archive and Delete only where
// the account has the folder, the flag, Mark as unread closing the mail and taking \Seen off
// the server, and "Write with AI" gone beside this mail's reply.
#include "ReaderFixture.h"

#include "design/PageElements.h"
#include "views/mail/MailReader.h"
#include "views/mail/MailReplyPane.h"

#include <QAbstractButton>

namespace zelk::test {

namespace {

// The attachment is 4000 bytes before encoding and 5336 characters in base64 (1334 groups of
// four), so a size taken from the encoded part would not come out as 4.0 kB. The text part carries
// a six-digit code with a full stop right after it, and a line of tags that must reach the screen
// as typed.
QByteArray codeMail()
{
    const QByteArray file(4000, 'z');
    return "From: Ann Lee <ann@example.org>\r\nTo: Ann Lima <lima@example.org>, bob@example.org\r\n"
           "Subject: Your sign-in code\r\nMessage-ID: <code.1@example.org>\r\nDate: Fri, 25 Dec 2026 10:00:00 +0000\r\n"
           "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHi\r\nYour PIN is 123456.\r\n<b>not markup</b>\r\n"
           "--b1\r\nContent-Type: application/pdf; name=\"terms.pdf\"\r\n"
           "Content-Disposition: attachment; filename=\"terms.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           file.toBase64() + "\r\n--b1--\r\n";
}

class MailReaderTest : public ReaderTest
{
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        opened.clear();
    }
    void show()
    {
        reader = std::make_unique<MailReader>(app.get());
        reader->resize(900, 760);
        reader->show();
    }
    // The assertions end only this helper when they fail: the calling test is marked as failed but
    // runs on after the click. They are here because a click on a hidden or disabled button would
    // otherwise show up only later, as some missing effect.
    void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible());
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    std::unique_ptr<MailReader> reader;
    QList<QUrl> opened;
};

} // namespace

TEST_F(MailReaderTest, ShowsTheOpenMailCopiesItsCodeAloneAndGivesItsFilesSize)
{
    connectTo();
    show();
    EXPECT_TRUE(reader->emptyLabel()->isVisible());
    EXPECT_EQ(reader->emptyLabel()->text(), u"Pick an email to read it"_s);
    EXPECT_FALSE(reader->action(u"Reply"_s));

    const MailSummary summary = deliver(codeMail(), u"Your sign-in code"_s);
    open(summary);
    // open() waits only for the model to hold the mail's detail. The reader follows the model, so
    // what it shows is waited for separately before its labels are read.
    ASSERT_TRUE(waitFor([&] { return reader->shownID() == summary.id; }));
    EXPECT_FALSE(reader->emptyLabel()->isVisible());
    EXPECT_EQ(reader->subjectLabel()->text(), u"Your sign-in code"_s);
    EXPECT_EQ(reader->subjectLabel()->textFormat(), Qt::PlainText);
    ASSERT_TRUE(reader->toLabel());
    // A recipient with a name is shown by the name alone, one without by the whole address.
    EXPECT_EQ(reader->toLabel()->text(), u"To: Ann Lima, bob@example.org"_s);
    ASSERT_TRUE(reader->bodyLabel());
    EXPECT_TRUE(reader->bodyLabel()->text().contains(u"<b>not markup</b>"_s));
    // The text alone does not prove how it is drawn, since a label returns its tags either way.
    // The plain format is what keeps a sender's markup from being rendered.
    EXPECT_EQ(reader->bodyLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(reader->loadImagesButton()) << "a plain mail holds back no images";
    for (const char *label : {"Reply", "Reply all", "Archive", "Delete", "Flag", "Mark as unread", "Write with AI", "Save to Inbox"})
        EXPECT_TRUE(reader->action(QString::fromUtf8(label))) << label;

    // Other text goes on the clipboard first, so that a button that copies nothing cannot pass on
    // what was left there.
    QApplication::clipboard()->setText(u"something else"_s);
    ASSERT_TRUE(reader->codeButton());
    EXPECT_EQ(reader->codeButton()->accessibleName(), u"Copy code 123456"_s);
    click(reader->codeButton());
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    // The list must match exactly: one more format beside the plain text, such as HTML, would fail
    // here.
    EXPECT_EQ(copied->formats(), QStringList{u"text/plain"_s});
    EXPECT_EQ(copied->text(), u"123456"_s);
    EXPECT_EQ(toastText(), u"Code copied"_s);

    ASSERT_EQ(reader->attachmentButtons().size(), 1);
    EXPECT_EQ(reader->attachmentButtons().first()->accessibleName(), u"terms.pdf"_s);
    EXPECT_EQ(reader->attachmentButtons().first()->toolTip(), u"4.0 kB"_s);

    // Save to Inbox from the reader: the note of this mail.
    click(reader->action(u"Save to Inbox"_s));
    ASSERT_TRUE(waitFor([&] { return toastText() == u"1 email in Inbox"_s; }));
    EXPECT_TRUE(QString::fromUtf8(vault.read(u".zelk/mail.json"_s)).contains(u"code.1@example.org"_s));
}

TEST_F(MailReaderTest, FlagsMarksUnreadAndMovesOnlyWhereTheAccountCan)
{
    connectTo();
    show();
    const MailSummary summary = deliver(message(u"Quarterly plan"_s), u"Quarterly plan"_s);
    open(summary);
    // Opening the mail marks it as read on the server. The test waits for \Seen to arrive there,
    // because its removal further down proves nothing unless it was set before.
    ASSERT_TRUE(waitFor([&] { return serverFlags(u"INBOX"_s).value(u"Quarterly plan"_s).contains(u"\\Seen"_s); }, 60000));

    auto *flag = qobject_cast<MailToolButton *>(reader->action(u"Flag"_s));
    ASSERT_TRUE(flag);
    EXPECT_FALSE(flag->isOn());
    click(flag);
    // The button's label changes with the flag, and action() finds buttons by label. So the button
    // is looked up again under its new name instead of being reached through the earlier pointer.
    ASSERT_TRUE(waitFor([&] { return reader->action(u"Remove flag"_s); }));
    EXPECT_TRUE(qobject_cast<MailToolButton *>(reader->action(u"Remove flag"_s))->isOn());
    EXPECT_TRUE(waitFor([&] { return serverFlags(u"INBOX"_s).value(u"Quarterly plan"_s).contains(u"\\Flagged"_s); }, 60000));

    click(reader->action(u"Mark as unread"_s));
    EXPECT_TRUE(waitFor([&] { return reader->emptyLabel()->isVisible() && !reader->shownID(); }));
    EXPECT_EQ(mail->selectedID(), std::nullopt);
    // Both flags are judged from one reading of the server: \Seen has to go while \Flagged stays.
    // Writing an empty set of flags would take off the first but lose the second.
    EXPECT_TRUE(waitFor([&] {
        const QString flags = serverFlags(u"INBOX"_s).value(u"Quarterly plan"_s);
        return flags.contains(u"\\Flagged"_s) && !flags.contains(u"\\Seen"_s);
    }, 60000)) << serverFlags(u"INBOX"_s).value(u"Quarterly plan"_s).toStdString();
    // The list is read again on the store's thread, which may answer after the server has it.
    EXPECT_TRUE(waitFor([&] { return !shown(u"Quarterly plan"_s).isRead; }));

    // In the Trash of an account without Archive: neither move is offered.
    MailStore seed(temp.file(u"support"_s));
    // The folders are written straight into the store's file, behind the model's back, so the
    // model knows of them only after reload(). The list has an Inbox and a Trash but no folder
    // with the archive role.
    seed.saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox), imapFolder("Trash", "Trash", MailFolderRole::trash)},
                     account.id);
    // Only this copy says Trash; the mail on the server stays in INBOX. It is enough to ask
    // canMove(), which refuses a move to the trash for a mail that is there already.
    MailSummary inTrash = summary;
    inTrash.folder = u"Trash"_s;
    mail->reload();
    ASSERT_TRUE(waitFor([&] { return !mail->canMove(summary, MailFolderRole::archive); }));
    EXPECT_FALSE(mail->canMove(inTrash, MailFolderRole::trash));
    open(shown(u"Quarterly plan"_s));
    ASSERT_TRUE(waitFor([&] { return reader->action(u"Reply"_s); }));
    EXPECT_FALSE(reader->action(u"Archive"_s));
    // Delete is still offered because the open mail lies in INBOX and the account has a Trash to
    // move it to.
    EXPECT_TRUE(reader->action(u"Delete"_s));
}

TEST_F(MailReaderTest, WriteWithAIIsAbsentBesideThisMailsReplyOnly)
{
    connectTo();
    show();
    const MailSummary first = deliver(message(u"First"_s), u"First"_s);
    const MailSummary second = deliver(message(u"Second"_s), u"Second"_s);
    open(first);
    ASSERT_TRUE(reader->action(u"Write with AI"_s));
    click(reader->action(u"Reply"_s));
    ASSERT_TRUE(reader->replyPane());
    EXPECT_TRUE(reader->replyPane()->isVisible());
    EXPECT_FALSE(reader->action(u"Write with AI"_s));
    EXPECT_EQ(reader->replyPane()->height(), 340 - 24);

    // Another mail: its own bar has the button, and no pane; back again, the reply is there.
    open(second);
    // The model keeps the reply to the first mail while the second is shown. The reader shows a
    // pane only beside the mail the reply belongs to, so the pane goes now and comes back with the
    // first mail.
    ASSERT_TRUE(waitFor([&] { return reader->shownID() == second.id; }));
    EXPECT_TRUE(reader->action(u"Write with AI"_s));
    EXPECT_FALSE(reader->replyPane());
    open(first);
    ASSERT_TRUE(waitFor([&] { return reader->shownID() == first.id && reader->replyPane(); }));
    EXPECT_FALSE(reader->action(u"Write with AI"_s));

    // While the AI writes any reply, the button is off.
    open(second);
    ASSERT_TRUE(waitFor([&] { return reader->shownID() == second.id; }));
    // The writing is set for the first mail while the second is open, which shows that the button
    // is disabled by a run for any mail and not just for the one on screen. It stays in the bar,
    // unlike beside the mail's own reply, where it is absent.
    mail->setWritingFor(first.id);
    ASSERT_TRUE(reader->action(u"Write with AI"_s));
    EXPECT_FALSE(reader->action(u"Write with AI"_s)->isEnabled());
    mail->setWritingFor(std::nullopt);
    EXPECT_TRUE(reader->action(u"Write with AI"_s)->isEnabled());
}

} // namespace zelk::test
