// The inline reply pane in the reader over the real models: Dovecot, the SMTP sink and the chat's
// scripted claude. Keys go to the focused editor as a user types them: Ctrl+J writes, Ctrl+Return
// keeps an AI change (and only then sends), Ctrl+Z undoes it; the five states; the recipients
// line; a ready-made ask; files at the sink and dropped by "Open in a window"; a refused send; a
// reply held by a slow server that stays "Sending…" across another mail and reaches it once.
#include "ReaderFixture.h"

#include "ai/AIAccess.h"
#include "app/ChatTools.h"
#include "design/PageElements.h"
#include "mail/MailError.h"
#include "views/mail/MailReader.h"
#include "views/mail/MailReplyPane.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>

namespace zelk::test {

namespace {

using State = MailReplyPane::State;

class MailReplyPaneTest : public ReaderTest
{
protected:
    // The order matters. The base makes the app model first, and the scripted chat tool and fresh
    // AI settings are in place before the account is connected and the reader built. A derived
    // fixture that wants another outgoing server or other SMTP limits must set them before calling
    // this, since connectTo() reads both.
    void SetUp() override
    {
        ReaderTest::SetUp();
        qputenv("ZELK_CHAT", scenario.path().toUtf8());
        ASSERT_TRUE(installChatTool(u"claude"_s));
        QDir(AIAccess::defaultDirectory()).removeRecursively();
        AIAccess().save(AIAccess::defaultDirectory());
        connectTo(u"Test User"_s, outgoing);
        reader = std::make_unique<MailReader>(app.get());
        reader->resize(1000, 800);
        reader->show();
        // Keyboard focus needs an active window; without it the waits for hasFocus() in the tests
        // could run out.
        QApplication::setActiveWindow(reader.get());
        summary = deliver("From: Ann Lee <ann@example.org>\r\nTo: test@example.com\r\nSubject: Lunch\r\n"
                          "Message-ID: <lunch.1@example.org>\r\nDate: Fri, 25 Dec 2026 10:00:00 +0000\r\n\r\n"
                          "Shall we meet on Friday?\r\n",
                          u"Lunch"_s);
        open(summary);
        ASSERT_TRUE(waitFor([&] { return reader->action(u"Reply"_s); }));
    }
    void TearDown() override
    {
        // The reader was built on the app model, which the base destroys in its own TearDown, so
        // the reader has to go first.
        reader.reset();
        ReaderTest::TearDown();
    }

    // Returns null if no pane appeared, after recording a failure, so callers check the pointer
    // before they use it. The focus is set by hand here and waited for, because the keys that
    // follow are meant for the editor; whether the pane takes the focus by itself is tested
    // separately.
    MailReplyPane *startReply()
    {
        QTest::mouseClick(reader->action(u"Reply"_s), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return reader->replyPane() && reader->replyPane()->isVisible(); }));
        MailReplyPane *pane = reader->replyPane();
        if (pane) {
            pane->editor()->setFocus();
            EXPECT_TRUE(waitFor([&] { return pane->editor()->hasFocus(); }));
        }
        return pane;
    }
    // A second mail, delivered beside the first.
    MailSummary deliverOther(const char *messageID)
    {
        return deliver(QByteArray("From: Bob Stone <bob@example.org>\r\nTo: test@example.com\r\nSubject: Other\r\n"
                                  "Message-ID: <") + messageID + QByteArray(">\r\nDate: Fri, 25 Dec 2026 11:00:00 +0000\r\n\r\n"
                                                                          "Something else.\r\n"),
                       u"Other"_s);
    }
    // A reply begun to an address whose mail the test server holds back until it is released.
    MailReplyPane *startHeldReply()
    {
        MailReplyPane *pane = startReply();
        if (!pane)
            return nullptr;
        // The address is changed through the model: the reply is copied, altered and set again,
        // and the pane goes on with the new one. A test that sends this reply must call
        // smtp->release() before it can expect the send to end.
        MailReply reply = *mail->reply();
        reply.draft.to = u"held@example.org"_s;
        mail->setReply(reply);
        QTest::keyClicks(pane->editor(), u"Friday works."_s);
        return pane;
    }
    // Only double quotes are escaped; backslashes and line breaks are passed on as they are. Call
    // it before the click or key that starts the run, as the scripted tool answers from this file.
    void answer(QByteArray text) { scenario.write(u"stream"_s, claudeText(text.replace('"', "\\\""))); }
    // This is true as soon as no run is under way, so also when none ever began. The callers
    // therefore check the state, the text or the prompt afterwards.
    bool written() { return waitFor([&] { return !mail->writingFor(); }, 60000); }
    QString prompts() const { return QString::fromUtf8(scenario.read(u"prompts"_s)); }
    // Ctrl is held unless the caller says otherwise, so a plain Return has to be asked for with
    // Qt::NoModifier.
    void key(QWidget *target, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(target, k, modifiers);
    }

    TempFolder scenario;
    std::unique_ptr<MailReader> reader;
    MailSummary summary;
    std::optional<MailServer> outgoing; // where the account's mail goes instead of the sink
};

// The account's submission server takes the connection and never says a word.
class MailReplyPaneSilentServer : public MailReplyPaneTest, public testing::WithParamInterface<MailSecurity::Value>
{
protected:
    void SetUp() override
    {
        // Listening is enough for the system to complete a client's connection, and as nothing
        // here writes to it, the client gets no byte back. The port is picked by the system and is
        // known only after this call.
        ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
        outgoing = MailServer{u"127.0.0.1"_s, int(silent.serverPort()), GetParam()};
        // The short limit keeps the wait for the timeout brief. It is copied into the mail model's
        // options when the account is connected, so it must be set before the base SetUp runs.
        smtpLimits.reply = 3;
        MailReplyPaneTest::SetUp();
    }

    QTcpServer silent;
};

} // namespace

// One reply is taken through all five states in a row, so each part starts from the text and state
// the part before it left behind. The moves are editing, asking, writing, asking again, review,
// back to editing by undo, review once more, editing by Keep, and then sending.
TEST_F(MailReplyPaneTest, CanSendAndTheFiveStatesHoldWithTheEditorFocused)
{
    MailReplyPane *pane = startReply();
    ASSERT_TRUE(pane);
    QPlainTextEdit *editor = pane->editor();
    EXPECT_EQ(pane->state(), State::editing);
    EXPECT_FALSE(pane->canSend()) << "nothing typed";
    EXPECT_FALSE(pane->sendButton()->isEnabled());
    QTest::keyClicks(editor, u"  "_s);
    // Return without Ctrl only adds a line break, so the text is now spaces around an empty line
    // and still counts as nothing to send.
    key(editor, Qt::Key_Return, Qt::NoModifier);
    QTest::keyClicks(editor, u" "_s);
    EXPECT_FALSE(pane->canSend()) << "only white space";
    editor->clear();
    QTest::keyClicks(editor, u"Friday works."_s);
    EXPECT_EQ(mail->reply()->draft.body, u"Friday works."_s) << "every keystroke reaches the model";
    EXPECT_TRUE(pane->canSend());
    EXPECT_TRUE(pane->sendButton()->isEnabled());
    EXPECT_FALSE(pane->writingStrip()->isVisible());
    EXPECT_FALSE(pane->aiCard()->isVisible());
    MailReply noAddress = *mail->reply();
    noAddress.draft.to = u"Ann Lee"_s;
    mail->setReply(noAddress);
    EXPECT_FALSE(pane->canSend()) << "no address in To";
    noAddress.draft.to = u"Ann Lee <ann@example.org>"_s;
    mail->setReply(noAddress);
    EXPECT_TRUE(pane->canSend());

    // Asking: Ctrl+J over typed text asks how to change it; the field takes the focus.
    key(editor, Qt::Key_J);
    EXPECT_EQ(pane->state(), State::asking);
    EXPECT_TRUE(pane->aiCard()->isVisible());
    EXPECT_FALSE(pane->reviewRow()->isVisible());
    EXPECT_TRUE(waitFor([&] { return pane->askField()->hasFocus(); }));
    EXPECT_TRUE(pane->canSend());
    EXPECT_TRUE(pane->writeButton()->isEnabled());

    // Writing.
    mail->setWritingFor(summary.id);
    // The writing state was set on the model with no AI run behind it, so the checks below cannot
    // race with an answer. Clearing it again brings back the asking state, and the field is typed
    // into next.
    EXPECT_EQ(pane->state(), State::writing);
    EXPECT_TRUE(pane->writingStrip()->isVisible());
    EXPECT_FALSE(pane->aiCard()->isVisible());
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_FALSE(pane->writeButton()->isEnabled());
    EXPECT_FALSE(pane->sendButton()->isEnabled());
    mail->setWritingFor(std::nullopt);

    // Review, from a real run: Return in the field sends the instruction.
    answer("Friday at noon works for me.");
    QTest::keyClicks(pane->askField(), u"mention noon"_s);
    key(pane->askField(), Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(pane->askField()->text().isEmpty());
    ASSERT_TRUE(written());
    EXPECT_EQ(pane->state(), State::review);
    EXPECT_TRUE(pane->reviewRow()->isVisible());
    EXPECT_EQ(editor->toPlainText(), u"Friday at noon works for me."_s);
    // While an AI change is under review it can be neither sent by button nor by key: it must be
    // kept or undone first. Asking for another change stays possible.
    EXPECT_FALSE(pane->canSend());
    EXPECT_FALSE(pane->sendButton()->isEnabled());
    EXPECT_TRUE(pane->writeButton()->isEnabled());

    // Ctrl+Z in the focused editor is the AI's undo, not the editor's.
    editor->setFocus();
    ASSERT_TRUE(waitFor([&] { return editor->hasFocus(); }));
    key(editor, Qt::Key_Z);
    // The whole text from before the AI's change returns in one step, and the stored copy of it is
    // dropped, which ends the review.
    EXPECT_EQ(mail->reply()->draft.body, u"Friday works."_s);
    EXPECT_FALSE(mail->reply()->before);
    EXPECT_EQ(pane->state(), State::editing);

    // Again, then Ctrl+Return keeps the change and sends nothing.
    answer("Friday at noon works for me.");
    QTest::mouseClick(pane->writeButton(), Qt::LeftButton);
    EXPECT_TRUE(pane->askField()->isVisible());
    // A ready-made ask starts the run with the click itself; no Return is needed in the field.
    QTest::mouseClick(pane->button(u"Shorter"_s), Qt::LeftButton);
    ASSERT_TRUE(written());
    ASSERT_EQ(pane->state(), State::review);
    editor->setFocus();
    ASSERT_TRUE(waitFor([&] { return editor->hasFocus(); }));
    // The same key has two meanings. In review it keeps the change and stops there; only the next
    // press, from the editing state, sends. The reply still being in the model shows that nothing
    // went out, since a successful send removes it.
    key(editor, Qt::Key_Return);
    EXPECT_EQ(pane->state(), State::editing);
    EXPECT_EQ(mail->reply()->draft.body, u"Friday at noon works for me."_s);
    EXPECT_FALSE(mail->reply()->isAsking);
    EXPECT_TRUE(mail->reply()) << "Keep sent nothing";

    // Now Ctrl+Return sends; Sending while it runs.
    key(editor, Qt::Key_Return);
    // Nothing has run the event loop since the key press, so the send cannot have finished before
    // these checks.
    EXPECT_EQ(pane->state(), State::sending);
    EXPECT_FALSE(pane->sendButton()->isEnabled());
    EXPECT_EQ(pane->sendButton()->accessibleName(), u"Sending…"_s);
    ASSERT_TRUE(waitFor([&] { return !mail->reply(); }, 60000));
    EXPECT_EQ(toastText(), u"Email sent"_s);
    EXPECT_FALSE(reader->replyPane());
    const std::optional<QJsonObject> got = smtp->received();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->value(u"parsed"_s).toObject().value(u"text"_s).toString().startsWith(u"Friday at noon works for me."_s));
}

TEST_F(MailReplyPaneTest, WhatIsTypedRightAfterReplyGoesIntoTheReply)
{
    for (const QString &action : {u"Reply"_s, u"Reply all"_s}) {
        SCOPED_TRACE(action.toStdString());
        QWidget *elsewhere = reader->action(u"Flag"_s);
        ASSERT_TRUE(elsewhere);
        // The focus is first put on a button outside the pane, so that it can reach the editor
        // only if the pane takes it. startReply() is not used because it would set the focus
        // itself.
        elsewhere->setFocus();
        QTest::mouseClick(reader->action(action), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return reader->replyPane() && reader->replyPane()->isVisible(); }));
        MailReplyPane *pane = reader->replyPane();
        ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == pane->editor(); }));
        // With no target widget, Qt's test keys go to whatever has the focus, as a user's typing
        // does.
        QTest::keyClicks(nullptr, u"Friday works."_s);
        EXPECT_EQ(mail->reply()->draft.body, u"Friday works."_s);
        // The reply is dropped and its pane waited out, so that "Reply all" starts from a mail
        // without a reply.
        mail->setReply(std::nullopt);
        ASSERT_TRUE(waitFor([&] { return !reader->replyPane() && reader->action(u"Reply"_s); }));
    }
}

TEST_P(MailReplyPaneSilentServer, SendKeepsItsSizeAndLabelUntilTheTimeLimitEndsIt)
{
    MailReplyPane *pane = startReply();
    ASSERT_TRUE(pane);
    QTest::keyClicks(pane->editor(), u"Friday works."_s);
    QAbstractButton *send = pane->sendButton();
    // Joins the texts of all visible labels but the hint. If both labels showed at once the result
    // would be "Send|Sending…" or the like, and the comparisons below would fail.
    const auto shownLabel = [&] {
        QStringList shown;
        for (const Label *label : send->findChildren<Label *>())
            if (label->isVisible() && label->objectName() != u"hint"_s)
                shown << label->text();
        return shown.join(u'|');
    };
    ASSERT_EQ(shownLabel(), u"Send"_s);
    const int idle = send->width();
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_TRUE(pane->isSending());
    // Lets the pending layout work run, so the width and the label positions measured next are the
    // new ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownLabel(), u"Sending…"_s);
    EXPECT_GT(send->width(), idle);
    for (const Label *label : send->findChildren<Label *>())
        EXPECT_TRUE(send->rect().contains(label->geometry())) << label->text().toStdString();
    ASSERT_TRUE(waitFor([&] { return !pane->isSending(); }, 60000));
    // The reply outlives a send that timed out, so the text is not lost and the problem has a
    // place to be shown.
    ASSERT_TRUE(mail->reply());
    EXPECT_EQ(mail->reply()->problem, MailError::message(MailError::Kind::timedOut));
    EXPECT_EQ(shownLabel(), u"Send"_s);
    EXPECT_EQ(send->width(), idle);
}

// The two modes wait for different things from the silent server: with TLS the client speaks first
// and waits for the handshake to be answered, with STARTTLS it waits for the SMTP greeting. The
// time limit must end both.
INSTANTIATE_TEST_SUITE_P(Modes, MailReplyPaneSilentServer, testing::Values(MailSecurity::tls, MailSecurity::startTLS));

TEST_F(MailReplyPaneTest, AReplyBeingSentStaysSendingAcrossAnotherMailAndGoesOutOnce)
{
    const MailSummary other = deliverOther("other.1@example.org");
    MailReplyPane *pane = startHeldReply();
    ASSERT_TRUE(pane);
    key(pane->editor(), Qt::Key_Return);
    ASSERT_EQ(pane->state(), State::sending);
    // The server has the mail and has not accepted it yet.
    const std::optional<QJsonObject> first = smtp->received();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->value(u"parsed"_s).toObject().value(u"text"_s).toString().startsWith(u"Friday works."_s));

    open(other);
    ASSERT_TRUE(waitFor([&] { return reader->shownID() == other.id && !reader->replyPane(); }));
    open(summary);
    ASSERT_TRUE(waitFor([&] { return reader->shownID() == summary.id && reader->replyPane(); }));
    // The pane went away while the other mail was open, so the old pointer must not be used and
    // the pane is fetched anew. Its sending state comes back from the model.
    pane = reader->replyPane();
    EXPECT_EQ(pane->state(), State::sending);
    EXPECT_EQ(pane->sendButton()->accessibleName(), u"Sending…"_s);
    EXPECT_FALSE(pane->sendButton()->isEnabled());
    pane->editor()->setFocus();
    ASSERT_TRUE(waitFor([&] { return pane->editor()->hasFocus(); }));
    // Three more tries at sending follow, by key, by button and by a direct call, and then a
    // fourth on the model itself. None may put a second copy on its way.
    key(pane->editor(), Qt::Key_Return);
    QTest::mouseClick(pane->sendButton(), Qt::LeftButton);
    pane->send();
    bool heard = false;
    bool sentToo = false;
    // The model does not refuse this call but lets it wait for the send already under way, and
    // then reports that send's result to it. Hence the callback is silent until the server is
    // released and hears "sent" afterwards.
    mail->sendReply([&](bool sent) {
        heard = true;
        sentToo = sent;
    });
    EXPECT_FALSE(heard) << "the model waits for the send under way";

    smtp->release();
    ASSERT_TRUE(waitFor([&] { return !mail->reply(); }, 60000));
    EXPECT_EQ(toastText(), u"Email sent"_s);
    EXPECT_TRUE(heard);
    EXPECT_TRUE(sentToo);
    // A later reply is the next thing the server receives: no second copy came before it.
    pane = startReply();
    ASSERT_TRUE(pane);
    QTest::keyClicks(pane->editor(), u"And another thing."_s);
    QTest::mouseClick(pane->sendButton(), Qt::LeftButton);
    // The sink hands out mails in the order they came, so a second copy of the first reply would
    // turn up here, with "Friday works." in place of the new text.
    const std::optional<QJsonObject> next = smtp->received();
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->value(u"parsed"_s).toObject().value(u"text"_s).toString().startsWith(u"And another thing."_s))
        << next->value(u"parsed"_s).toObject().value(u"text"_s).toString().toStdString();
    ASSERT_TRUE(waitFor([&] { return !mail->reply(); }, 60000));
}

TEST_F(MailReplyPaneTest, ASentReplyLeavesAReplyBegunForAnotherMailMeanwhile)
{
    const MailSummary other = deliverOther("other.2@example.org");
    MailReplyPane *pane = startHeldReply();
    ASSERT_TRUE(pane);
    QTest::mouseClick(pane->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(smtp->received());

    open(other);
    pane = startReply();
    ASSERT_TRUE(pane);
    QTest::keyClicks(pane->editor(), u"Half a thought"_s);
    smtp->release();
    // The toast is the sign to wait for here. An empty mail->reply() would never come, as the
    // model by now holds the reply to the other mail, which the finished send must leave alone.
    ASSERT_TRUE(waitFor([&] { return toastText() == u"Email sent"_s; }, 60000));
    ASSERT_TRUE(mail->reply());
    EXPECT_EQ(mail->reply()->forID, other.id);
    EXPECT_EQ(mail->reply()->draft.body, u"Half a thought"_s);
}

TEST_F(MailReplyPaneTest, NamesTheRecipientsAndAReadyMadeAskDropsTheTypedOne)
{
    MailReplyPane *pane = startReply();
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->recipientsLabel()->text(), u"To ann@example.org"_s) << "an address without a name shows whole";
    MailReply reply = *mail->reply();
    reply.draft.to = u"Ann Lee <ann@example.org>, \"Bob Stone\" <bob@example.org>"_s;
    reply.draft.cc = u"x@y.z"_s;
    mail->setReply(reply);
    // A recipient with a name is cut to the first word of it, with or without quotes: "Ann Lee"
    // gives Ann and "Bob Stone" gives Bob. The copy's recipient has no name and keeps its whole
    // address.
    EXPECT_EQ(pane->recipientsLabel()->text(), u"To Ann, Bob, cc x@y.z"_s);

    QTest::keyClicks(pane->editor(), u"See you then."_s);
    key(pane->editor(), Qt::Key_J);
    ASSERT_TRUE(pane->askField()->isVisible());
    EXPECT_FALSE(pane->arrowButton()->isEnabled());
    QTest::keyClicks(pane->askField(), u"   "_s);
    EXPECT_TRUE(pane->arrowButton()->isEnabled()) << "spaces enable the arrow";
    QTest::mouseClick(pane->arrowButton(), Qt::LeftButton);
    EXPECT_EQ(pane->askField()->text(), u"   "_s) << "and sending them does nothing";
    EXPECT_FALSE(mail->writingFor());

    pane->askField()->clear();
    QTest::keyClicks(pane->askField(), u"make it formal"_s);
    answer("See you.");
    QTest::mouseClick(pane->button(u"Shorter"_s), Qt::LeftButton);
    EXPECT_TRUE(pane->askField()->text().isEmpty());
    ASSERT_TRUE(written());
    EXPECT_TRUE(prompts().contains(u"Make it shorter."_s));
    // The half-typed instruction is thrown away, not added to the ready-made one: the field is
    // empty and the prompt holds only the text behind "Shorter".
    EXPECT_FALSE(prompts().contains(u"make it formal"_s));
    EXPECT_EQ(mail->reply()->lastAsk, u"Make it shorter."_s);
}

TEST_F(MailReplyPaneTest, FilesReachTheSinkAsOctetStreamsAndStayBehindInAWindow)
{
    MailReplyPane *pane = startReply();
    ASSERT_TRUE(pane);
    const QString picture = temp.write(u"files/picture.png"_s, QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QString document = temp.write(u"files/notes.pdf"_s, "%PDF-1.4 notes");
    // Stands in for the file dialog. The path in the middle does not exist, and the reply is
    // expected to leave it out and keep the other two in their order.
    pane->chooseFiles = [&](QWidget *) { return QStringList{picture, temp.file(u"files/missing.txt"_s), document}; };
    bool attached = false;
    // The files are attached some time after the click, so the test waits for the signal. It is
    // connected before the click so that it cannot be missed.
    QObject::connect(pane, &MailReplyPane::attached, pane, [&] { attached = true; });
    QTest::mouseClick(pane->button(u"Attach a file"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return attached; }));
    EXPECT_EQ(pane->attachmentLine()->text(), u"picture.png, notes.pdf"_s);
    EXPECT_TRUE(pane->attachmentLine()->isVisible());
    QTest::keyClicks(pane->editor(), u"Both attached."_s);
    QTest::mouseClick(pane->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !mail->reply(); }, 60000));
    const std::optional<QJsonObject> got = smtp->received();
    ASSERT_TRUE(got);
    const QJsonArray files = got->value(u"parsed"_s).toObject().value(u"attachments"_s).toArray();
    ASSERT_EQ(files.size(), 2);
    // As sent (mailparser itself guesses a type from the name).
    const QByteArray raw = QByteArray::fromBase64(got->value(u"raw"_s).toString().toLatin1());
    EXPECT_EQ(raw.count("Content-Type: application/octet-stream"), 2) << raw.left(1500).constData();
    EXPECT_FALSE(raw.contains("image/png"));
    EXPECT_EQ(files[0].toObject().value(u"filename"_s).toString(), u"picture.png"_s);
    EXPECT_EQ(QByteArray::fromBase64(files[1].toObject().value(u"content"_s).toString().toLatin1()), "%PDF-1.4 notes");

    // Into the composer: the text and the quote go, the files stay behind.
    pane = startReply();
    ASSERT_TRUE(pane);
    // The first reply's pane went with its sending, so the new pane needs its own file chooser and
    // its own connection. The flag is reset too, or the wait below would pass at once on the
    // earlier signal.
    pane->chooseFiles = [&](QWidget *) { return QStringList{picture}; };
    attached = false;
    QObject::connect(pane, &MailReplyPane::attached, pane, [&] { attached = true; });
    QTest::mouseClick(pane->button(u"Attach a file"_s), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return attached; }));
    QTest::keyClicks(pane->editor(), u"More later."_s);
    QTest::mouseClick(pane->button(u"Open in a window"_s), Qt::LeftButton);
    // The reply moves instead of being copied: it leaves the model at once and its text becomes
    // the composer's mail, with an empty line between what was typed and the quote.
    EXPECT_FALSE(mail->reply());
    ASSERT_TRUE(mail->composing());
    EXPECT_TRUE(mail->composing()->body.startsWith(u"More later.\n\n"_s));
    EXPECT_TRUE(mail->composing()->body.contains(u"> Shall we meet on Friday?"_s)) << mail->composing()->body.toStdString();
    EXPECT_TRUE(waitFor([&] { return !reader->replyPane(); }));
}

TEST_F(MailReplyPaneTest, ARefusedSendShowsTheErrorAndAGoodOneSaysSent)
{
    MailReplyPane *pane = startReply();
    ASSERT_TRUE(pane);
    MailReply reply = *mail->reply();
    reply.draft.to = u"refused@example.org"_s;
    mail->setReply(reply);
    QTest::keyClicks(pane->editor(), u"Hello?"_s);
    QTest::mouseClick(pane->sendButton(), Qt::LeftButton);
    // The wait is for the sending to end, not for the reply to vanish, because a refused reply
    // stays in the model with its text and its problem.
    ASSERT_TRUE(waitFor([&] { return !pane->isSending(); }, 60000));
    ASSERT_TRUE(mail->reply());
    ASSERT_TRUE(mail->reply()->problem);
    EXPECT_TRUE(pane->problemLabel()->isVisible());
    EXPECT_EQ(pane->problemLabel()->text(), *mail->reply()->problem);
    EXPECT_EQ(pane->editor()->toPlainText(), u"Hello?"_s);
    EXPECT_NE(toastText(), u"Email sent"_s);

    // The copy is taken again because the earlier one dates from before the typing; setting that
    // one would put back a reply without "Hello?".
    reply = *mail->reply();
    reply.draft.to = u"Ann Lee <ann@example.org>"_s;
    mail->setReply(reply);
    QTest::mouseClick(pane->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !mail->reply(); }, 60000));
    EXPECT_EQ(toastText(), u"Email sent"_s);
}

} // namespace zelk::test
