// Mail into the Inbox through the application model: a nodemailer .eml dropped on the real
// Inbox screen (once, in any letter case, never in Latin-1, never as a Mail link), a capture of
// three whose second write the file system refuses, a Gmail mail saved with its web link, a
// mail turned into a task, and a confirmed removal that ends in Dovecot's Trash.
#include "ReaderFixture.h"

#include "design/MarkdownStyler.h"
#include "design/ModalRequest.h"
#include "vault/MailMessage.h"
#include "views/browse/InboxView.h"
#include "views/editor/NoteEditorView.h"
#include "views/editor/RichEditor.h"
#include "views/shell/AppEntry.h"

#include <QDropEvent>
#include <QTextBlock>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>

namespace zelk::test {

namespace {

// A plain message composed by nodemailer (the mail tests' npm peers).
QByteArray nodemailerMessage(const QString &subject, const QString &messageID)
{
    QProcess node;
    // The script given with `-e` has no path of its own, so node resolves the bare
    // `nodemailer/...` import from the working directory; from another folder the import would
    // fail.
    node.setWorkingDirectory(QStringLiteral(ZELK_SOURCE_DIR "/tests/mail/peers"));
    // With `-e` there is no script file in `process.argv`, so the first extra argument is
    // `argv[1]`: the subject, then the message ID at `argv[2]`.
    const QString script = uR"(
import MailComposer from 'nodemailer/lib/mail-composer/index.js';
new MailComposer({from: '"Ann Lee" <ann@example.org>', to: 'test@example.com', subject: process.argv[1],
  messageId: process.argv[2], date: new Date('2026-03-03T08:05:07Z'), text: 'The figures are in.\nSee you Friday.'})
  .compile().build((error, message) => { if (error) process.exit(1); process.stdout.write(message); });)"_s;
    // `import` in an `-e` string is accepted as module code thanks to `--input-type=module`. The
    // arguments go as a list without a shell, so the angle brackets of a message ID need no
    // quoting.
    node.start(QStandardPaths::findExecutable(u"node"_s), {u"--input-type=module"_s, u"-e"_s, script, subject, messageID});
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    // After a failure the function still returns whatever node wrote.
    EXPECT_TRUE(node.waitForFinished(60000));
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    return node.readAllStandardOutput();
}

class MailCaptureToInbox : public ReaderTest
{
protected:
    // Reads the application's snapshot, not the disk. The added slash keeps a folder such as
    // "Inbox2" out when "Inbox" is asked for, and sorting lets a test compare the whole list.
    QStringList notesIn(const QString &folder) const
    {
        QStringList out;
        for (const Note &note : app->snapshot().notes)
            if (note.id.startsWith(folder + u'/'))
                out << note.id;
        out.sort();
        return out;
    }
    // Drops the file on the screen as a file manager would, through the hook the entry sets.
    void drop(InboxView &screen, const QString &path)
    {
        // Both events hold only a pointer to this data, so it has to live until the second one has
        // been delivered.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // `sendEvent` returns after the screen has handled the event, so its answer can be read at
        // once. A failed ASSERT in here leaves only this helper; the test that called it goes on.
        QApplication::sendEvent(&screen, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&screen, &dropped);
        ASSERT_TRUE(dropped.isAccepted());
    }
    // Hands the URL to the import and waits until it has ended.
    void importAndWait(const QUrl &url)
    {
        bool ended = false;
        // The callback must come for input that is turned away as well: the Latin-1, link and text
        // cases below wait on it before they check that nothing changed.
        app->importDropped(url, [&] { ended = true; });
        ASSERT_TRUE(waitFor([&] { return ended; }));
    }
    // The raw JSON text, so a comparison also fixes the order of the IDs and the absence of
    // spaces.
    QString ledger() const { return QString::fromUtf8(vault.read(u".zelk/mail.json"_s)); }
    // Whatever the store's worker was given has been answered.
    void settleStore()
    {
        // Connected before `reload()` so that no answer is missed. `context` dies with this
        // function and takes the connection along, which keeps the lambda from writing to the dead
        // local later.
        bool reloaded = false;
        QObject context;
        QObject::connect(mail, &MailModel::reloaded, &context, [&] { reloaded = true; });
        mail->reload();
        ASSERT_TRUE(waitFor([&] { return reloaded; }));
    }
};

} // namespace

// The first mail goes through the screen's drag and drop; the rest go straight to the import,
// whose callback tells when a case that adds nothing is over.
TEST_F(MailCaptureToInbox, ADroppedEmlBecomesOneNoteOnceInAnyCaseButNotInLatin1OrAsAMailLink)
{
    AppEntry entry(app.get(), false);
    InboxView screen(app.get());
    screen.resize(900, 700);
    const QString path = temp.write(u"drops/budget.eml"_s, nodemailerMessage(u"Budget figures"_s, u"<nm-budget@example.org>"_s));
    drop(screen, path);
    // A drop reports no end, so the note's arrival in the snapshot is the sign that the import got
    // through.
    ASSERT_TRUE(waitFor([&] { return notesIn(u"Inbox"_s).contains(u"Inbox/Budget figures.md"_s); }));
    EXPECT_EQ(ledger(), u"[\"nm-budget@example.org\"]"_s);
    EXPECT_EQ(toastText(), u"1 email in Inbox"_s);
    const QString note = QString::fromUtf8(vault.read(u"Inbox/Budget figures.md"_s));
    EXPECT_TRUE(note.contains(u"**From:** Ann Lee <ann@example.org>"_s)) << note.toStdString();
    // The mail's two text lines come out as one quoted line, the line break turned into a space.
    EXPECT_TRUE(note.contains(u"> The figures are in. See you Friday."_s)) << note.toStdString();

    // Again: nothing new, no notice.
    const QUuid shown = app->toast()->id;
    importAndWait(QUrl::fromLocalFile(path));
    // The text could not tell a second "1 email in Inbox" from the first, so the toast's id is
    // compared.
    EXPECT_EQ(app->toast()->id, shown);
    // `Welcome.md` is in the vault from the start and belongs in each full listing of the Inbox.
    EXPECT_EQ(notesIn(u"Inbox"_s), (QStringList{u"Inbox/Budget figures.md"_s, u"Inbox/Welcome.md"_s}));

    // Name and extension are both in capitals, yet the note is `Plan.md`: its name comes from the
    // subject, not from the file.
    const QString upper = temp.write(u"drops/PLAN.EML"_s, nodemailerMessage(u"Plan"_s, u"<nm-plan@example.org>"_s));
    importAndWait(QUrl::fromLocalFile(upper));
    EXPECT_TRUE(notesIn(u"Inbox"_s).contains(u"Inbox/Plan.md"_s));
    EXPECT_EQ(ledger(), u"[\"nm-budget@example.org\",\"nm-plan@example.org\"]"_s);

    // The byte 0xC0 never occurs in valid UTF-8, so this one replacement makes the message
    // undecodable as such. The space after `\xC0` also ends the hex escape.
    QByteArray latin1 = nodemailerMessage(u"Cafe"_s, u"<nm-latin@example.org>"_s);
    latin1.replace("See you Friday.", "\xC0 vendredi.");
    importAndWait(QUrl::fromLocalFile(temp.write(u"drops/latin.eml"_s, latin1)));
    importAndWait(QUrl(u"message://%3Cnm-mail@example.org%3E"_s));
    // The content is as good a mail as the ones that came in, so only the `.txt` name can be what
    // keeps it out.
    importAndWait(QUrl::fromLocalFile(temp.write(u"drops/notes.txt"_s, nodemailerMessage(u"Text"_s, u"<nm-t@example.org>"_s))));
    EXPECT_EQ(ledger(), u"[\"nm-budget@example.org\",\"nm-plan@example.org\"]"_s);
    // Welcome, Budget figures and Plan: the last three imports added no note.
    EXPECT_EQ(notesIn(u"Inbox"_s).size(), 3);
}

TEST_F(MailCaptureToInbox, ARefusedSecondWriteShowsTheErrorAndTheCountOfWhatCameIn)
{
    // Past this size the kernel refuses a write (root too): the second note's long sender line.
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past the limit fails with an error the application can report;
    // the signal's default action would end the test process.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    // 64 KiB lies between the short notes and the second one, whose sender alone is 200 * 1024 =
    // 204800 characters. Only the soft limit is lowered, so it can be raised again without
    // privileges.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QList<MailMessage> three{MailMessage(u"one@x"_s, u"One"_s, u"Ann"_s, std::nullopt, u"first"_s),
                                   MailMessage(u"two@x"_s, u"Two"_s, QString(200 * 1024, u'b'), std::nullopt, u"second"_s),
                                   MailMessage(u"three@x"_s, u"Three"_s, u"Cy"_s, std::nullopt, u"third"_s)};
    bool ended = false;
    app->bring(three, [&] { ended = true; });
    // The result is kept and asserted only after the limit is restored. An ASSERT here would leave
    // the test at once, with the lowered limit still in force for the whole process.
    const bool finished = waitFor([&] { return ended; });
    ::setrlimit(RLIMIT_FSIZE, &before);
    ASSERT_TRUE(finished);
    ASSERT_TRUE(app->errorMessage());
    EXPECT_FALSE(app->errorMessage()->isEmpty());
    EXPECT_EQ(toastText(), u"1 email in Inbox"_s);
    // The ledger agrees with the folder: the refused second mail and the third one behind it are
    // in neither, and the toast counts just the first.
    EXPECT_EQ(ledger(), u"[\"one@x\"]"_s);
    EXPECT_EQ(notesIn(u"Inbox"_s), (QStringList{u"Inbox/One.md"_s, u"Inbox/Welcome.md"_s}));
}

TEST_F(MailCaptureToInbox, AGmailMailLinksGmailsSearchAndComesInOnce)
{
    makeMail();
    const MailAccount gmail = MailAccount::make(u"Gee"_s, u"gee@gmail.com"_s, MailProvider::gmail());
    // Both servers are loopback port 1, so this account names no outside host. It stands for any
    // account that isn't Gmail.
    const MailAccount other = MailAccount::make(u"O1"_s, u"Oh"_s, u"oh@example.org"_s, std::nullopt, std::nullopt,
                                                MailServer{u"127.0.0.1"_s, 1, MailSecurity::tls},
                                                MailServer{u"127.0.0.1"_s, 1, MailSecurity::tls}, false);
    // The accounts are written by a separate store on the support folder, so the model lists them
    // only after it has reloaded.
    MailStore seed(temp.file(u"support"_s));
    seed.save(gmail);
    seed.save(other);
    mail->reload();
    ASSERT_TRUE(waitFor([&] { return mail->accounts().size() == 2; }));

    MailSummary summary;
    summary.accountID = gmail.id;
    // The ID carries `+`, `=`, `@` and dots on purpose: each must be escaped in the search link
    // checked below.
    summary.messageID = u"CAF+x=1@mail.gmail.com"_s;
    summary.subject = u"Lunch?"_s;
    summary.from = MailAddress{u""_s, u"bo@example.org"_s};
    summary.snippet = u"Shall we?"_s;
    bool ended = false;
    app->saveToInbox(summary, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    const QString note = QString::fromUtf8(vault.read(u"Inbox/Lunch.md"_s));
    // Everything but letters and digits of the search term is escaped: `:` is `%3A`, `+` is `%2B`,
    // `=` is `%3D`, `@` is `%40` and even a dot is `%2E`.
    EXPECT_TRUE(note.contains(u"(https://mail.google.com/mail/u/0/#search/rfc822msgid%3ACAF%2Bx%3D1%40mail%2Egmail%2Ecom)"_s))
        << note.toStdString();
    // The sender has an empty name, so the address stands alone without angle brackets.
    EXPECT_TRUE(note.contains(u"**From:** bo@example.org"_s)) << note.toStdString();
    EXPECT_EQ(toastText(), u"1 email in Inbox"_s);

    // Reset before each further call; a `true` left from the last one would end the wait at once.
    ended = false;
    app->saveToInbox(summary, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    // Saving the same mail by hand again is answered with a notice, unlike the repeated file
    // import above, which stays silent.
    EXPECT_EQ(toastText(), u"This email is already in Inbox"_s);

    summary.accountID = other.id;
    summary.messageID = u"plain.1@example.org"_s;
    // No character of this subject can be used in a file name ("Lunch?" above lost its question
    // mark too), so the note is named after the sender instead.
    summary.subject = u"???"_s;
    ended = false;
    app->saveToInbox(summary, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    const QString plain = QString::fromUtf8(vault.read(u"Inbox/Email from bo@example.org.md"_s));
    EXPECT_TRUE(plain.contains(u"(message://%3Cplain.1@example.org%3E)"_s)) << plain.toStdString();
}

TEST_F(MailCaptureToInbox, AMailBecomesATaskOfItsWordsAndSender)
{
    MailSummary summary;
    // The tab and the doubled spaces each shrink to one space, giving "Invoice due Friday"; the
    // sender's name follows in parentheses.
    summary.subject = u"Invoice \t due  Friday"_s;
    summary.from = MailAddress{u"Ann Lee"_s, u"ann@example.org"_s};
    bool ended = false;
    app->turnIntoTask(summary, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    EXPECT_EQ(toastText(), u"Task added"_s);
    ASSERT_TRUE(waitFor([&] { return pluck(app->tasks(), &TaskItem::title).contains(u"Invoice due Friday (Ann Lee)"_s); }));

    // A subject of white space alone counts as none: the title becomes "Email from" and the
    // address, with no parentheses after it.
    summary.subject = u" \n "_s;
    summary.from = MailAddress{QString(), u"bo@example.org"_s};
    ended = false;
    app->turnIntoTask(summary, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    ASSERT_TRUE(waitFor([&] { return pluck(app->tasks(), &TaskItem::title).contains(u"Email from bo@example.org"_s); }));
}

TEST_F(MailCaptureToInbox, AConfirmedRemovalEndsInTheAccountsTrash)
{
    connectTo();
    const MailSummary summary = deliver(message(u"Old offer"_s), u"Old offer"_s);
    app->askToRemove(summary);
    ASSERT_TRUE(app->modal());
    // A copy, because `confirm` points into it and must stay valid whatever the application does
    // with its own modal while the action runs.
    const ModalRequest asked = *app->modal();
    EXPECT_EQ(asked.title, u"Remove this email?"_s);
    EXPECT_EQ(asked.message, u"It goes to the Trash of your account."_s);
    EXPECT_EQ(asked.pose, Mascot::Pose::idea);
    const auto *confirm = std::get_if<ModalRequest::Confirm>(&asked.kind);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->confirm, u"Remove"_s);
    // Asking alone must not touch the server: the mail is still in INBOX until the action is
    // called.
    EXPECT_TRUE(serverFlags(u"INBOX"_s).contains(u"Old offer"_s));
    confirm->action();
    // Both halves are needed: a mail that was only copied to Trash would still be in INBOX, and
    // one that was only deleted would be missing from Trash.
    EXPECT_TRUE(waitFor([&] { return serverFlags(u"Trash"_s).contains(u"Old offer"_s) && !serverFlags(u"INBOX"_s).contains(u"Old offer"_s); },
                        60000));
    // The list is read again on the store's thread, which may answer after the server has it.
    EXPECT_TRUE(waitFor([&] { return !pluck(mail->messages(), &MailSummary::subject).contains(u"Old offer"_s); }))
        << pluck(mail->messages(), &MailSummary::subject).join(u", "_s).toStdString();
}

TEST_F(MailCaptureToInbox, ControlClickOnASavedMailsLinkOpensThatMailInTheMailScreen)
{
    connectTo();
    // Written out by hand because the test needs a known Message-ID, with a `+` that the link must
    // escape as `%2B`.
    const MailSummary summary = deliver("From: Ann Lee <ann@example.org>\r\nTo: test@example.com\r\nSubject: Figures\r\n"
                                        "Message-ID: <figures.7+q@example.org>\r\n\r\nThe figures are in.\r\n",
                                        u"Figures"_s);
    ASSERT_EQ(summary.messageID, u"figures.7+q@example.org"_s);
    bool ended = false;
    app->saveToInbox(summary, [&] { ended = true; });
    ASSERT_TRUE(waitFor([&] { return ended; }));
    const QString written = QString::fromUtf8(vault.read(u"Inbox/Figures.md"_s));
    ASSERT_TRUE(written.contains(u"(message://%3Cfigures.7%2Bq@example.org%3E)"_s)) << written.toStdString();
    // A link to mail the store does not hold, on a line of its own.
    vault.writeText(u"Inbox/Figures.md"_s, written + u"\n[Older](message://%3Cgone@example.org%3E)\n"_s);
    app->rescan();
    ASSERT_TRUE(waitFor([&] { return notesIn(u"Inbox"_s).contains(u"Inbox/Figures.md"_s); }));
    app->setRoute(Route::noteWith(u"Inbox/Figures.md"_s));

    // Offscreen, the editor draws no Mermaid block through the web engine.
    MarkdownStyler::drawsMermaid = false;
    NoteEditorView view(app.get(), u"Inbox/Figures.md"_s);
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    RichEditor *editor = view.editor();
    ASSERT_TRUE(waitFor([&] { return editor->toPlainText().contains(u"Open email"_s); }));
    // Two characters into the words, so the click lands inside the link and not on its edge.
    // `cursorRect` is in viewport coordinates, which is why the clicks go to the viewport.
    const auto pointOf = [&](const QString &words) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(int(editor->toPlainText().indexOf(words) + 2));
        return editor->cursorRect(cursor).center();
    };
    const Route note = app->route();

    // A plain click places the caret; a link to mail the store lacks opens nothing and says so.
    app->setToast(std::nullopt);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, pointOf(u"Open email"_s));
    // There is nothing to wait for when a click should do nothing. A round trip through the store
    // gives a lookup started by mistake the time to show itself.
    settleStore();
    EXPECT_FALSE(app->toast());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(u"Older"_s));
    settleStore();
    EXPECT_EQ(app->route(), note);
    EXPECT_FALSE(mail->selectedID());
    EXPECT_TRUE(waitFor([&] { return toastText() == u"That email isn't in Zelk's mail"_s; })) << toastText().toStdString();

    QTest::mouseClick(editor->viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(u"Open email"_s));
    EXPECT_TRUE(waitFor([&] { return app->route() == Route(Route::mail); }));
    EXPECT_EQ(mail->selectedID(), summary.id);
    // The selection is set before the mail's content has to be there, so the detail is waited for
    // separately.
    EXPECT_TRUE(waitFor([&] { return mail->detail() && mail->detail()->summary.id == summary.id; }));
}

} // namespace zelk::test
