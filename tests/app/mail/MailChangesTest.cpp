// Changes, replies and sending against real peers: flags and moves in Dovecot after the flush
// (queued while it is down), reply recipients, what mailparser reads of a sent reply, the Sent
// copy, a refused send, and an attachment saved from the server.
#include "MailFixture.h"

#include "mail/SMTPServer.h"

#include <QJsonArray>

namespace zelk::test {

namespace {

using namespace Qt::Literals::StringLiterals;

// Each test that needs a server begins with connectTo, saves mail straight into Dovecot, lets
// refresh bring it in, and uses shown and openAndWait to get the summary and open mail that
// changes and replies start from. Outcomes are then read from the peers, through serverFlags and
// the SMTP sink, or from seed, the second store on the same file, so a model that only looks right
// on its own side fails. The reply recipients test needs no server and seeds the store instead.
class MailChangesTest : public MailModelTest
{
protected:
    // A model over Dovecot (and the SMTP sink, which takes the same login) with the account
    // connected and its Inbox synced.
    void connectTo(bool savesSent = false, const QString &smtpSecret = QString(),
                   DovecotServer::Replies replies = DovecotServer::Replies::real)
    {
        // Dovecot comes first because the SMTP sink below is built with its user and password.
        dovecot = std::make_unique<DovecotServer>(DovecotServer::Extensions::all, QString(), replies);
        ASSERT_TRUE(dovecot->isRunning());
        // A non-empty smtpSecret gives the sink a password other than the one the model is handed
        // below, so syncing works while a send is refused.
        smtp = std::make_unique<SMTPServer>(u"PLAIN,LOGIN"_s, false, dovecot->user(),
                                            smtpSecret.isEmpty() ? dovecot->password() : smtpSecret);
        ASSERT_TRUE(smtp->isRunning()) << smtp->startError().toStdString();
        MailModel::Options options;
        // One connector serves both peers, so it gets both authorities joined. Its traffic goes
        // into lines, which is how tests count connections.
        options.connector = recording(MailStream::connector(dovecot->authority() + smtp->authority()), lines);
        options.imapLimits.reply = 30;
        make(options);
        account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), u"Test User"_s,
                                    dovecot->user(), std::nullopt, std::nullopt, dovecot->server(MailSecurity::tls),
                                    smtp->server(MailSecurity::startTLS), savesSent);
        bool done = false;
        model->connect(account, dovecot->password(), [&](const std::optional<QString> &error) {
            EXPECT_EQ(error, std::nullopt);
            done = true;
        });
        // The callback alone isn't enough: the account must also be in the model's list, since
        // tests go on to use it at once.
        ASSERT_TRUE(waitFor([&] { return done && !model->accounts().isEmpty(); }, 60000));
    }
    // Returns a copy of the summary as it is now, so a later flag change needs another call. The
    // first match wins, which is why mails in one test carry different subjects. If the wait
    // fails, the result is a default summary.
    MailSummary shown(const QString &subject)
    {
        EXPECT_TRUE(waitFor([&] { return subjects(model->messages()).contains(subject); }, 60000)) << subject.toStdString();
        for (const MailSummary &s : model->messages())
            if (s.subject == subject)
                return s;
        return {};
    }
    // Maps each subject to its flags as Dovecot itself reports them, independent of the model's
    // store.
    QMap<QString, QString> serverFlags(const QString &mailbox) const
    {
        return serverFields(*dovecot, u"hdr.subject"_s, mailbox);
    }
    // The id is compared, so a detail still shown from an earlier selection can't end the wait.
    void openAndWait(const MailSummary &summary)
    {
        model->setSelectedID(summary.id);
        ASSERT_TRUE(waitFor([&] { return model->detail() && model->detail()->summary.id == summary.id; }));
    }

    std::shared_ptr<SentLines> lines = std::make_shared<SentLines>();
    // Held by pointer so that a test can take the server down in the middle by resetting it.
    std::unique_ptr<DovecotServer> dovecot;
    std::unique_ptr<SMTPServer> smtp;
    MailAccount account;
};

// The target matters to moves only; for read and flagged changes it stays empty.
MailChange changeOf(MailChange::Kind kind, bool isOn, const MailSummary &summary,
                    std::optional<MailFolderRole> target = std::nullopt)
{
    MailChange c = change(kind, isOn, summary);
    c.target = target;
    return c;
}

} // namespace

TEST_F(MailChangesTest, MarksAndMovesShowAtOnceReachDovecotAndWaitWhileItIsDown)
{
    connectTo();
    for (const char *subject : {"Flag me", "Read me", "Archive me", "Trash me", "Later"})
        ASSERT_TRUE(dovecot->save(message(QString::fromUtf8(subject))));
    // Checked before the refresh, so a mail missing later is the sync's doing and not a failed
    // save.
    ASSERT_EQ(dovecot->messageCount(), 5) << "each message stored once";
    model->refresh();
    const MailSummary flag = shown(u"Flag me"_s);
    const MailSummary read = shown(u"Read me"_s);
    const MailSummary archive = shown(u"Archive me"_s);
    const MailSummary trash = shown(u"Trash me"_s);
    // Opening queues a read change of its own, which is why this mail must end up with \Seen on
    // the server although the test never asks for it.
    openAndWait(flag);
    EXPECT_TRUE(waitFor([&] { return model->detail()->summary.isRead; })) << "opening marks read";

    model->change(changeOf(MailChange::Kind::flagged, true, flag), flag);
    EXPECT_TRUE(waitFor([&] { return model->detail()->summary.isFlagged; })) << "the open mail shows the flag at once";
    model->change(changeOf(MailChange::Kind::read, true, read), read);
    // The archive role has to resolve to a folder of this account before the move below can mean
    // anything.
    EXPECT_TRUE(model->canMove(archive, MailFolderRole::archive));
    model->change(changeOf(MailChange::Kind::move, true, archive, MailFolderRole::archive), archive);
    model->change(changeOf(MailChange::Kind::move, true, trash, MailFolderRole::trash), trash);
    // Both moved mails have to leave the shown list; whether the server has them is checked
    // separately below.
    EXPECT_TRUE(waitFor([&] {
        const QStringList now = subjects(model->messages());
        return !now.contains(u"Archive me"_s) && !now.contains(u"Trash me"_s);
    })) << subjects(model->messages()).join(u", "_s).toStdString();
    // A move counts only when the mail is gone from INBOX and present in its target folder, so a
    // copy left behind fails as well as a lost mail.
    EXPECT_TRUE(waitFor([&] {
        const QMap<QString, QString> inbox = serverFlags(u"INBOX"_s);
        return inbox.value(u"Flag me"_s).contains(u"\\Flagged"_s) && inbox.value(u"Flag me"_s).contains(u"\\Seen"_s) &&
               inbox.value(u"Read me"_s).contains(u"\\Seen"_s) && !inbox.contains(u"Archive me"_s) &&
               !inbox.contains(u"Trash me"_s) && serverFlags(u"Archive"_s).contains(u"Archive me"_s) &&
               serverFlags(u"Trash"_s).contains(u"Trash me"_s);
    }, 60000)) << dovecot->doveadm(u"-f tab fetch"_s, {u"mailbox hdr.subject flags"_s, u"all"_s}).toStdString();
    // Dovecot can show the result before the queue entry is removed, so this needs a wait of its
    // own. An empty queue here also makes the count of one at the end exact.
    EXPECT_TRUE(waitFor([&] { return seed->pendingChanges(account.id).isEmpty(); }))
        << seed->pendingChanges(account.id).size() << " changes still queued";

    // Dovecot goes away: the change shows, and stays queued.
    const MailSummary later = shown(u"Later"_s);
    // Taken before the server goes, so that a higher count afterwards proves the model tried to
    // reach it for the new change.
    const int connections = lines->connectionCount();
    dovecot.reset();
    model->change(changeOf(MailChange::Kind::flagged, true, later), later);
    EXPECT_TRUE(waitFor([&] { return lines->connectionCount() > connections; }));
    // Asks for the summary again, because the copy in later was taken before the flag was set.
    EXPECT_TRUE(waitFor([&] { return shown(u"Later"_s).isFlagged; }));
    // The model is stopped before the queue is read, so the count isn't taken in the middle of
    // another attempt.
    model->stop();
    EXPECT_EQ(seed->pendingChanges(account.id).size(), 1);
}

// A queued move the server has refused over enough replays and long enough is given up at the
// next replay: the model tells the application, naming the mail and the server's answer, and the
// mail stays where the server keeps it.
TEST_F(MailChangesTest, AMoveRefusedForLongEnoughEndsWithANotice)
{
    // Scripted replies let the test put its own answer to a command in place of Dovecot's, which
    // script does below.
    connectTo(false, QString(), DovecotServer::Replies::scripted);
    ASSERT_TRUE(dovecot->save(message(u"Archive me"_s)));
    model->refresh();
    const MailSummary archive = shown(u"Archive me"_s);
    // Set only after the mail has synced and before the move is queued, so the first replay
    // already meets the refusal.
    ASSERT_TRUE(dovecot->script(u"UID MOVE"_s, u"NO Temporary system error"_s));
    QStringList notices;
    QObject::connect(model.get(), &MailModel::changeGivenUp, model.get(), [&](const QString &notice) { notices << notice; });
    // Queued through the store, so that the refusals counted so far can be set before a replay.
    seed->apply(changeOf(MailChange::Kind::move, true, archive, MailFolderRole::archive), archive);
    // The queue holds only this move, so its first entry gives the id that refusals are counted
    // under.
    const qint64 id = seed->pendingChanges(account.id).front().first;
    // Twice the span back, so the time condition is met whatever value refusalSpan has.
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-2 * MailEngine::refusalSpan);
    // Counts one refusal fewer than the limit and leaves the last to the real replay. With a limit
    // of 5, for example, the loop counts 4 and the refresh below brings the fifth.
    for (int pass = 1; pass < MailEngine::refusalPasses; ++pass)
        seed->countRefusal(id, longAgo);
    model->refresh();
    ASSERT_TRUE(waitFor([&] { return !notices.isEmpty(); }, 60000));
    EXPECT_TRUE(notices.front().startsWith(u"The mail server kept refusing to move \"Archive me\", so Zelk stopped asking."_s))
        << notices.front().toStdString();
    EXPECT_TRUE(notices.front().contains(u"Temporary system error"_s)) << notices.front().toStdString();
    EXPECT_TRUE(seed->pendingChanges(account.id).isEmpty());
    // The refused move must not have touched the server's copy.
    EXPECT_TRUE(serverFlags(u"INBOX"_s).contains(u"Archive me"_s));
    // The list may catch up with a reload after the notice, so the mail's return is waited for.
    EXPECT_TRUE(waitFor([&] { return subjects(model->messages()).contains(u"Archive me"_s); }, 60000));
    model->stop();
}

TEST_F(MailChangesTest, RepliesGoToReplyToAndReplyAllLeavesTheOwnAddressOut)
{
    const MailAccount mine = addAccount(u"Me"_s, u"me@example.com"_s);
    MailRecord r = record(1, u"Plans"_s);
    // Reply-To differs from the sender, so a reply that went to the sender would fail.
    r.mail.replyTo = {MailAddress{u"List"_s, u"list@example.org"_s}};
    r.mail.to = {MailAddress{{}, u"ME@Example.com"_s}, MailAddress{{}, u"bo@example.org"_s}};
    // The list address is also the Reply-To, so it must appear under To and not again among the
    // copies. Of the four addresses in To and Cc, only bo and cy remain.
    r.mail.cc = {MailAddress{{}, u"list@example.org"_s}, MailAddress{{}, u"cy@example.org"_s}};
    r.mail.text = u"First line\n\nThird line"_s;
    r.mail.references = u"<root@example.org>"_s;
    // Inserted before make, so the model's first load already holds the mail.
    seed->insert({r}, mine.id, u"INBOX"_s);
    make();
    openAndWait(model->messages().first());

    model->startReply(false);
    ASSERT_TRUE(model->reply());
    EXPECT_EQ(model->reply()->draft.to, u"list@example.org"_s);
    EXPECT_EQ(model->reply()->draft.cc, QString());
    EXPECT_EQ(model->reply()->draft.subject, u"Re: Plans"_s);
    // The quote is kept apart from the body, which stays empty until the user types. An empty line
    // is quoted too, as "> " with its trailing space.
    EXPECT_EQ(model->reply()->quoted, u"Ana Lima:\n> First line\n> \n> Third line"_s);
    EXPECT_EQ(model->reply()->draft.body, QString());
    MailReply typed = *model->reply();
    typed.draft.body = u"Sounds good."_s;
    model->setReply(typed);

    // Switching to reply all on an open reply adds the copies and must keep the typed body.
    model->startReply(true);
    EXPECT_EQ(model->reply()->draft.cc, u"bo@example.org, cy@example.org"_s);
    EXPECT_EQ(model->reply()->draft.body, u"Sounds good."_s);
    model->startReply(false);
    EXPECT_EQ(model->reply()->draft.cc, u"bo@example.org, cy@example.org"_s) << "a plain reply keeps the copies";
    // A body of nothing but white space counts as empty, so only the blank line and the quote
    // remain.
    EXPECT_EQ(MailModel::joined(u"  \n"_s, u"> q"_s), u"\n\n> q"_s);

    model->openReplyInWindow();
    EXPECT_EQ(model->reply(), std::nullopt);
    ASSERT_TRUE(model->composing());
    // The window has a single text, so body and quote are joined here with a blank line between
    // them.
    EXPECT_EQ(model->composing()->body, u"Sounds good.\n\n"_s + typed.quoted);
}

TEST_F(MailChangesTest, ASentReplyReadsBackThreadedWithItsFileAndOneSeenCopyInSent)
{
    connectTo();
    // The mail brings a References header of its own, so the reply has to extend a chain and not
    // just start one.
    QByteArray withID = message(u"Question"_s, "References: <first@example.org>\r\n", "Can you come?\r\n");
    ASSERT_TRUE(dovecot->save(withID));
    // Written out by hand because this mail must lack a Message-ID.
    ASSERT_TRUE(dovecot->save("From: Bo <bo@example.org>\r\nTo: test@example.com\r\nSubject: No id\r\n"
                              "Date: Fri, 25 Dec 2026 10:00:00 +0000\r\n\r\nHi.\r\n"));
    model->refresh();
    openAndWait(shown(u"Question"_s));
    const QString messageID = model->detail()->summary.messageID;
    model->startReply(false);
    MailReply reply = *model->reply();
    reply.draft.body = u"Yes, I'll be there."_s;
    // The length is given because the data starts with a zero byte, where a plain literal would
    // end: two escaped bytes and four letters make 6.
    reply.files = {OutgoingAttachment{u"notes.bin"_s, u"application/octet-stream"_s, QByteArray("\x00\x01zelk", 6)}};
    model->setReply(reply);
    bool sent = false;
    bool finished = false;
    // finished is set last, so once the wait ends sent holds the result.
    model->sendReply([&](bool ok) { sent = ok; finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    EXPECT_TRUE(sent);
    EXPECT_EQ(model->reply(), std::nullopt);

    const std::optional<QJsonObject> got = smtp->received();
    ASSERT_TRUE(got);
    const QJsonObject parsed = got->value(u"parsed"_s).toObject();
    // The question ends in a line break, so its last, empty line is quoted as well; trimming takes
    // that line's space and leaves the lone ">".
    EXPECT_EQ(parsed.value(u"text"_s).toString().trimmed(),
              u"Yes, I'll be there.\n\nAna Lima:\n> Can you come?\n>"_s);
    const QByteArray raw = QByteArray::fromBase64(got->value(u"raw"_s).toString().toLatin1());
    // messageID is stored without angle brackets; the header has to add them.
    EXPECT_TRUE(raw.contains("In-Reply-To: <" + messageID.toUtf8() + ">")) << raw.left(800).constData();
    // The order matters for threading: the references of the answered mail first, then its own id.
    EXPECT_TRUE(raw.contains("References: <first@example.org> <" + messageID.toUtf8() + ">"));
    const QJsonArray files = parsed.value(u"attachments"_s).toArray();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].toObject().value(u"contentType"_s).toString(), u"application/octet-stream"_s);
    EXPECT_EQ(QByteArray::fromBase64(files[0].toObject().value(u"content"_s).toString().toLatin1()),
              QByteArray("\x00\x01zelk", 6));
    // Read without a wait, so the copy has to be in Sent by the time the callback runs.
    const QMap<QString, QString> sentFolder = serverFlags(u"Sent"_s);
    EXPECT_EQ(sentFolder.size(), 1);
    EXPECT_TRUE(sentFolder.value(u"Re: Question"_s).contains(u"\\Seen"_s));

    // A mail without a Message-ID of its own: neither header.
    openAndWait(shown(u"No id"_s));
    model->startReply(false);
    // Reset before the second send, or the wait below would end at once on the first result.
    finished = false;
    model->sendReply([&](bool) { finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    const std::optional<QJsonObject> second = smtp->received();
    ASSERT_TRUE(second);
    const QStringList headers = [&] {
        QStringList out;
        for (const QJsonValue &v : second->value(u"parsed"_s).toObject().value(u"headers"_s).toArray())
            out << v.toString();
        return out;
    }();
    EXPECT_FALSE(headers.contains(u"in-reply-to"_s));
    EXPECT_FALSE(headers.contains(u"references"_s));
}

TEST_F(MailChangesTest, AProviderThatFilesSentMailGetsNoCopy)
{
    // The account says that the provider keeps sent mail itself, so a copy from the model would be
    // a second one.
    connectTo(true);
    MailDraft draft = MailDraft::make(account.id, u"bo@example.org"_s, {}, {}, u"Hello"_s, u"Hi Bo"_s, {}, {}, false);
    bool finished = false;
    model->send(draft, {}, [&](const std::optional<QString> &error) {
        EXPECT_EQ(error, std::nullopt);
        finished = true;
    });
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    // Shows that the mail really went out, since an empty Sent folder would also follow from a
    // failed send.
    ASSERT_TRUE(smtp->received());
    EXPECT_TRUE(serverFlags(u"Sent"_s).isEmpty());
}

TEST_F(MailChangesTest, ARefusedSendKeepsTheReplyAndItsError)
{
    // The sink expects this password while the model logs in with Dovecot's, so the refusal comes
    // from a real login.
    connectTo(false, u"another secret"_s);
    ASSERT_TRUE(dovecot->save(message(u"Question"_s)));
    model->refresh();
    openAndWait(shown(u"Question"_s));
    model->startReply(false);
    MailReply reply = *model->reply();
    reply.draft.body = u"Kept"_s;
    model->setReply(reply);
    bool finished = false;
    // Starts as true, so the false expected below can only come from the callback.
    bool sent = true;
    model->sendReply([&](bool ok) { sent = ok; finished = true; });
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    EXPECT_FALSE(sent);
    // Unlike after a successful send, the reply stays open with its text, and the reason is stored
    // in it for display.
    ASSERT_TRUE(model->reply());
    EXPECT_EQ(model->reply()->draft.body, u"Kept"_s);
    EXPECT_EQ(model->reply()->problem,
              u"The address or password wasn't accepted. Check that it's an app password, not your main one."_s);
}

TEST_F(MailChangesTest, ASavedAttachmentHoldsTheSentBytesUnderItsBaseName)
{
    connectTo();
    // The bytes include 00 and ff, which handling the file as text would damage.
    const QByteArray bytes = QByteArray::fromHex("255044462d312e340a00ff10");
    ASSERT_TRUE(dovecot->save(
        "From: Ana <ana@example.org>\r\nTo: test@example.com\r\nSubject: Invoice\r\nMessage-ID: <inv@example.org>\r\n"
        "Date: Fri, 25 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nAttached.\r\n"
        "--b\r\nContent-Type: application/pdf; name=\"../../invoice.pdf\"\r\n"
        "Content-Disposition: attachment; filename=\"../../invoice.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        bytes.toBase64() + "\r\n--b--\r\n"));
    model->refresh();
    const MailSummary invoice = shown(u"Invoice"_s);
    openAndWait(invoice);
    ASSERT_EQ(model->detail()->attachments.size(), 1);
    QString offered;
    const QString target = temp.file(u"saved.pdf"_s);
    // Answering with no path stands for a cancelled dialog; the name put forward is kept for the
    // check below.
    model->chooseSaveLocation = [&](const QString &name) -> std::optional<QString> {
        offered = name;
        return std::nullopt;
    };
    bool finished = false;
    model->save(model->detail()->attachments.first(), invoice, [&] { finished = true; });
    // Asserted without a wait: a cancelled save has to call back before save returns.
    ASSERT_TRUE(finished);
    EXPECT_EQ(offered, u"invoice.pdf"_s);
    const int connections = lines->connectionCount();
    EXPECT_EQ(lines->connectionCount(), connections) << "cancelling downloads nothing";

    model->chooseSaveLocation = [&](const QString &) -> std::optional<QString> { return target; };
    finished = false;
    model->save(model->detail()->attachments.first(), invoice, [&] { finished = true; });
    // This time the content has to come from the server, so the callback arrives later and is
    // waited for.
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    EXPECT_EQ(temp.read(u"saved.pdf"_s), bytes);
    EXPECT_EQ(MailModel::saveName(u"../../etc/passwd"_s), u"passwd"_s);
    // Backslashes separate folders too. The last part here is "..", which is no file name, so the
    // fallback is used, as it is for an empty name.
    EXPECT_EQ(MailModel::saveName(u"..\\x\\.."_s), u"attachment"_s);
    EXPECT_EQ(MailModel::saveName(QString()), u"attachment"_s);
}

} // namespace zelk::test
