// The compose sheet driven by clicks and typing over a real account: when Send may be pressed,
// files read off the main thread (one of them gone before it could be read), a mail with To,
// Cc, Bcc, a non-ASCII subject and two files read back by mailparser from the npm SMTP sink, a
// refused recipient, a sheet whose other buttons stay usable while "Sending…", a draft being sent
// that no sheet sends twice, drafts saved or refused by the store, and typed text kept as a draft
// when the window closes.
#include "MailSheetsFixture.h"
#include "app/InLanguage.h"
#include "app/TextFit.h"

#include "design/PageElements.h"
#include "mail/SMTPServer.h"
#include "views/mail/MailComposer.h"
#include "mail/MailError.h"

#include <QJsonArray>
#include <QMenu>
#include <QPlainTextEdit>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>

namespace zelk::test {

namespace {

using namespace Qt::Literals::StringLiterals;

// Two ways to set up: connectAccount() for tests that really send, storedAccounts() for those that
// only need accounts in the store. One of them has to run before compose(), which works on the
// model they make.
class MailComposerTest : public MailSheetsTest
{
protected:
    // A model over Dovecot and the SMTP sink (the same login) with one account connected; its
    // mail goes to `outgoing` instead of the sink when given.
    void connectAccount(std::optional<MailServer> outgoing = std::nullopt, SMTPLimits limits = {})
    {
        // Both servers start before the model because the connector and the account are built from
        // their authorities, server details and login. The sink takes Dovecot's user and password,
        // so the single password given to connectNow() fits both. ASSERT_ macros return without a
        // value, so this helper has to stay void.
        dovecot = std::make_unique<DovecotServer>();
        ASSERT_TRUE(dovecot->isRunning()) << dovecot->startError().toStdString();
        smtp = std::make_unique<SMTPServer>(u"PLAIN,LOGIN"_s, false, dovecot->user(), dovecot->password());
        ASSERT_TRUE(smtp->isRunning()) << smtp->startError().toStdString();
        MailModel::Options options;
        // One connector serves both the IMAP and the SMTP side, so it gets the authorities of both
        // servers joined together.
        options.connector = MailStream::connector(dovecot->authority() + smtp->authority());
        options.imapLimits.reply = 30;
        options.smtpLimits = limits;
        make(options);
        adopt();
        // Reading goes to Dovecot over TLS, sending to the sink over STARTTLS. When a test passes
        // `outgoing`, the sink still runs but the account no longer points at it. The argument of
        // value_or() is evaluated either way, so smtp must exist by now.
        account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), u"Ada Lovelace"_s,
                                    dovecot->user(), std::nullopt, std::nullopt, dovecot->server(MailSecurity::tls),
                                    outgoing.value_or(smtp->server(MailSecurity::startTLS)), false);
        ASSERT_EQ(connectNow(account, dovecot->password()), std::nullopt);
        ASSERT_TRUE(waitFor([&] { return mail->accounts().size() == 1; }));
    }
    // An account in the store only, for sheets that send nothing.
    void storedAccounts(int count)
    {
        for (int i = 0; i < count; ++i)
            accounts << addAccount(u"Account %1"_s.arg(i), u"account%1@example.com"_s.arg(i));
        make();
        adopt();
        ASSERT_TRUE(waitFor([&] { return mail->accounts().size() == count; }));
    }
    MailComposer *compose(const MailDraft &draft)
    {
        // present() is given no draft, only the app and the window, so the draft has to be in the
        // model before the sheet is made.
        mail->setComposing(draft);
        MailComposer *sheet = MailComposer::present(app.get(), window.get());
        // Tests go on reading isVisible(), problem() and the fields after the sheet has closed.
        // With delete-on-close left on, those pointers would dangle.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        return sheet;
    }
    // Everything but the account and the AI mark is left empty, so whatever a sheet shows beyond
    // that was put there by the test.
    MailDraft newDraft(const QString &accountID, bool byAI = false)
    {
        return MailDraft::make(accountID, {}, {}, {}, {}, {}, {}, {}, byAI);
    }
    // Writes a file into the test's temporary folder and returns its path. QFile closes when `out`
    // goes out of scope, so the bytes are flushed before the caller uses the path. It checks with
    // EXPECT_ because ASSERT_ cannot be used in a function that returns a value.
    QString file(const QString &name, const QByteArray &bytes)
    {
        QFile out(temp.file(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    }
    // Asks the store through `seed`, not the model, whose own list of drafts may lag until
    // reload().
    QStringList storedDraftIDs() { return pluck(seed->drafts(), &MailDraft::id); }

    // Both stay null in tests that use storedAccounts(); only connectAccount() starts servers.
    std::unique_ptr<DovecotServer> dovecot;
    std::unique_ptr<SMTPServer> smtp;
    // connectAccount() fills this one and storedAccounts() fills the list below; a test that uses
    // one helper finds the other member empty.
    MailAccount account;
    QList<MailAccount> accounts;
};

// One row of the Send table: what is typed into To and Cc, as UTF-8, and whether Send must then be
// on.
struct ToCase
{
    // Becomes the last part of the test's name, so it must be unique in its table and made of
    // characters googletest accepts there.
    const char *name;
    const char *to;
    const char *cc;
    bool enabled;
};

// googletest finds this through the argument's namespace and prints the row's name on failure
// instead of its raw bytes. It has to stay in the same namespace as ToCase.
void PrintTo(const ToCase &row, std::ostream *out)
{
    *out << row.name;
}

class MailComposerSend : public MailComposerTest, public testing::WithParamInterface<ToCase>
{
};

class MailComposerInLanguage : public InLanguage<MailComposerTest>
{
};

// The parameter is the security mode of the outgoing server, so the same silence is met both where
// TLS starts at once and where the client first waits for a greeting.
class MailComposerSilentServer : public MailComposerTest, public testing::WithParamInterface<MailSecurity::Value>
{
};

} // namespace

// The text goes in as typing, so the button has to follow each change. canSend() and the button
// are checked apart, since the rule could be right while the button was left stale.
TEST_P(MailComposerSend, SendIsOnOnlyWhenToHoldsAnAddress)
{
    storedAccounts(1);
    MailComposer *sheet = compose(newDraft(accounts[0].id));
    type(sheet->toField(), QString::fromUtf8(GetParam().to));
    type(sheet->ccField(), QString::fromUtf8(GetParam().cc));
    EXPECT_EQ(sheet->canSend(), GetParam().enabled);
    EXPECT_EQ(sheet->sendButton()->isEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MailComposerSend,
    testing::Values(ToCase{"NameAndAddressBesideABareName", "Ana <ana@x.com>, bob", "", true},
                    ToCase{"QuotedNameWithComma", "\"Lima, Ana\" <ana@x.com>", "", true},
                    ToCase{"BareName", "bob", "", false},
                    ToCase{"AddressAsNameWithoutOne", "ana@x.com <ana>", "", false},
                    ToCase{"CcAlone", "", "ana@x.com", false}),
    [](const testing::TestParamInfo<ToCase> &info) { return std::string(info.param.name); });

TEST_F(MailComposerTest, TwoAccountsShowTheDraftsAddressInAChooserAndAnAIBannerComesFirst)
{
    storedAccounts(2);
    // The draft belongs to the second account, so a chooser that simply showed the first one would
    // fail here.
    MailComposer *sheet = compose(newDraft(accounts[1].id, true));
    ASSERT_TRUE(sheet->accountChooser());
    EXPECT_EQ(sheet->accountChooser()->title(), accounts[1].address);
    // Entries follow the order of the accounts, so the first action picks accounts[0]. The choice
    // must change both the draft's accountID and the chooser's title.
    sheet->accountChooser()->entries()->actions().at(0)->trigger();
    EXPECT_EQ(sheet->draft().accountID, accounts[0].id);
    EXPECT_EQ(sheet->accountChooser()->title(), accounts[0].address);
    EXPECT_TRUE(sheet->banner()->isVisible());
    EXPECT_EQ(sheet->banner()->text(), u"Written by the AI. Read it before you send it."_s);
    EXPECT_LT(sheet->banner()->y(), sheet->accountChooser()->y());
    EXPECT_EQ(sheet->size(), QSize(620, 560));

    // An account ID that matches nothing leaves the title empty; the chooser must not quietly fall
    // back to some other account.
    MailComposer *unknown = compose(newDraft(u"NO-SUCH-ACCOUNT"_s));
    EXPECT_EQ(unknown->accountChooser()->title(), QString());
    EXPECT_FALSE(unknown->banner()->isVisible());
}

// Once filled, the fields still say which is which: each keeps its prompt before its text.
TEST_F(MailComposerTest, FilledFieldsKeepTheirNames)
{
    storedAccounts(1);
    MailComposer *sheet = compose(newDraft(accounts[0].id));
    sheet->show();
    // findChildren() also returns hidden labels, hence the visibility test. The result is the
    // first label shown in the field, or an empty string when there is none, which is what an
    // unfilled field must give.
    const auto shownName = [](ZelkField *field) {
        for (QLabel *label : field->findChildren<QLabel *>())
            if (label->isVisibleTo(field))
                return label->text();
        return QString();
    };
    // While a field is empty its name shows only as placeholder text, so no label may be visible.
    // The placeholder is printed on failure to tell which of the four fields it was.
    for (ZelkField *field : {sheet->toField(), sheet->ccField(), sheet->bccField(), sheet->subjectField()})
        EXPECT_EQ(shownName(field), QString()) << field->lineEdit()->placeholderText().toStdString();
    type(sheet->toField(), u"Bea Silva <bea@example.org>"_s);
    type(sheet->ccField(), u"cy@example.org"_s);
    type(sheet->subjectField(), u"Plan"_s);
    EXPECT_EQ(shownName(sheet->toField()), u"To"_s);
    EXPECT_EQ(shownName(sheet->ccField()), u"Cc"_s);
    EXPECT_EQ(shownName(sheet->bccField()), QString());
    EXPECT_EQ(shownName(sheet->subjectField()), u"Subject"_s);
    // The name sits before the text, which keeps the rest of the field.
    QLabel *name = sheet->toField()->keptPrompt();
    ASSERT_TRUE(name);
    // QRect::right() is the last pixel column inside the label, so a strict comparison allows the
    // two to touch but not to overlap.
    EXPECT_LT(name->geometry().right(), sheet->toField()->lineEdit()->geometry().left());
    // The kept name is decoration: it must not leak into the text the draft takes from the field.
    EXPECT_EQ(sheet->draft().to, u"Bea Silva <bea@example.org>"_s);
    sheet->toField()->lineEdit()->clear();
    EXPECT_EQ(shownName(sheet->toField()), QString());
}

TEST_F(MailComposerTest, AttachReadsOffTheMainThreadAndSkipsAFileGoneBeforeItWasRead)
{
    storedAccounts(1);
    MailComposer *sheet = compose(newDraft(accounts[0].id));
    EXPECT_EQ(sheet->accountChooser(), nullptr) << "one account: no chooser";
    const QString kept = file(u"notes.txt"_s, "kept bytes");
    const QString gone = file(u"gone.bin"_s, "gone bytes");
    // Takes the place of the file dialog. Removing the file inside the callback puts its loss
    // exactly between being chosen and being read. The file must then be left out without stopping
    // the other one.
    sheet->chooseFiles = [&](QWidget *) {
        QFile::remove(gone);
        return QStringList{kept, gone};
    };
    // The spy is made before the click so that no emission is missed. wait() only returns true for
    // a signal that arrives after it is called, so the count is looked at first; otherwise an
    // early signal would cost the full 30 seconds and fail.
    QSignalSpy attached(sheet, &MailComposer::attached);
    click(sheet->attachButton());
    ASSERT_TRUE(attached.count() > 0 || attached.wait(30000));
    ASSERT_EQ(sheet->files().size(), 1);
    // The type is application/octet-stream even for a .txt file: it is not derived from the
    // extension.
    EXPECT_EQ(sheet->files()[0], (OutgoingAttachment{u"notes.txt"_s, u"application/octet-stream"_s, "kept bytes"}));
    EXPECT_EQ(sheet->attachmentLine()->text(), u"notes.txt"_s);
    EXPECT_TRUE(sheet->attachmentLine()->isVisible());

    // The same file again is listed twice; a cancelled choice changes nothing.
    sheet->chooseFiles = [&](QWidget *) { return QStringList{kept}; };
    click(sheet->attachButton());
    // The count is already above zero from the first attach, so only a new emission may end this
    // wait.
    ASSERT_TRUE(attached.wait(30000));
    sheet->chooseFiles = [&](QWidget *) { return QStringList{}; };
    click(sheet->attachButton());
    // An empty list stands for a cancelled dialog. No read may have begun, and the line still
    // names the file twice from the two earlier rounds.
    EXPECT_FALSE(sheet->isAttaching());
    EXPECT_EQ(sheet->attachmentLine()->text(), u"notes.txt, notes.txt"_s);
}

// The server takes the connection and never says a word, in either mode.
TEST_P(MailComposerSilentServer, SendKeepsItsSizeAndLabelUntilTheTimeLimitEndsIt)
{
    // Listening is enough for the system to complete the connection. Nothing here reads or writes,
    // so the client waits for a handshake or a greeting that does not come. The port is picked by
    // the system, so runs do not collide.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // Only the outgoing server is replaced; reading still goes to Dovecot. The short SMTP limit
    // lets the send time out well inside the wait further down.
    connectAccount(MailServer{u"127.0.0.1"_s, int(silent.serverPort()), GetParam()}, SMTPLimits{3});
    MailComposer *sheet = compose(newDraft(account.id));
    type(sheet->toField(), u"Ana Lima <ana@example.org>"_s);
    QTest::keyClicks(sheet->bodyEditor(), u"Hello"_s);
    // Measured while the label is still "Send", to prove later that the button does not shrink
    // when its text changes.
    const int idle = sheet->sendButton()->width();
    click(sheet->sendButton());
    ASSERT_TRUE(sheet->isSending());
    // Lets the layout take in the new label before widths are compared.
    QCoreApplication::processEvents();
    PrimaryButton *button = sheet->sendButton();
    EXPECT_EQ(button->text(), u"Sending…"_s);
    EXPECT_TRUE(button->isVisible());
    EXPECT_GE(button->width(), idle);
    // Not shrinking is not enough: the longer "Sending…" must also fit in the button's own font.
    EXPECT_GE(button->width(), Button::textWidth(button->font(), button->text()));
    ASSERT_TRUE(waitFor([&] { return !sheet->isSending(); }, 60000));
    EXPECT_EQ(sheet->problemLabel()->text(), MailError::message(MailError::Kind::timedOut));
    EXPECT_EQ(sheet->sendButton()->text(), u"Send"_s);
}

INSTANTIATE_TEST_SUITE_P(Modes, MailComposerSilentServer, testing::Values(MailSecurity::tls, MailSecurity::startTLS));

TEST_F(MailComposerTest, SendingToCcAndBccReachesTheSinkWhileOnlySendWaits)
{
    connectAccount();
    MailDraft draft = newDraft(account.id);
    // Stored beforehand so that the end of the test can show a sent mail takes its draft out of
    // the store.
    seed->save(draft);
    MailComposer *sheet = compose(draft);
    type(sheet->toField(), u"Ana Lima <ana@example.org>"_s);
    type(sheet->ccField(), u"bo@example.org"_s);
    type(sheet->bccField(), u"Hidden <hidden@example.org>"_s);
    type(sheet->subjectField(), u"Reunião"_s);
    QTest::keyClicks(sheet->bodyEditor(), u"See the files."_s);
    // Zero bytes, 0xff and a CR LF pair are what text handling would damage, so getting them back
    // unchanged shows the file travels as binary.
    const QByteArray binary = QByteArray::fromHex("00ff10e2809c0d0a00");
    const QStringList chosen{file(u"agenda.txt"_s, "Agenda\n"), file(u"data.bin"_s, binary)};
    sheet->chooseFiles = [&](QWidget *) { return chosen; };
    QSignalSpy attached(sheet, &MailComposer::attached);
    click(sheet->attachButton());
    ASSERT_TRUE(attached.count() > 0 || attached.wait(30000));

    click(sheet->sendButton());
    // Checked straight after the click with no event loop in between, so the label and the
    // disabled state must be set by the click itself and not by a later answer from the server.
    EXPECT_EQ(sheet->sendButton()->text(), u"Sending…"_s);
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    for (QWidget *usable : std::initializer_list<QWidget *>{sheet->discardButton(), sheet->attachButton(),
                                                            sheet->saveButton(), sheet->toField(), sheet->ccField(),
                                                            sheet->bccField(), sheet->subjectField(), sheet->bodyEditor()})
        EXPECT_TRUE(usable->isEnabled());

    const std::optional<QJsonObject> got = smtp->received();
    ASSERT_TRUE(got);
    // The envelope is what the server is told to deliver to, apart from the headers. Bcc must be
    // in it or the hidden recipient gets nothing, and each entry is the bare address without its
    // name.
    QStringList envelope;
    for (const QJsonValue &to : got->value(u"to"_s).toArray())
        envelope << to.toString();
    EXPECT_EQ(envelope, QStringList({u"ana@example.org"_s, u"bo@example.org"_s, u"hidden@example.org"_s}));
    const QJsonObject parsed = got->value(u"parsed"_s).toObject();
    EXPECT_EQ(parsed.value(u"subject"_s).toString(), u"Reunião"_s);
    // The counterpart of the envelope check: the hidden recipient is delivered to but must not be
    // named in what the others receive.
    EXPECT_FALSE(parsed.value(u"headers"_s).toArray().contains(u"bcc"_s));
    const QJsonArray files = parsed.value(u"attachments"_s).toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject().value(u"filename"_s).toString(), u"agenda.txt"_s);
    EXPECT_EQ(files[1].toObject().value(u"filename"_s).toString(), u"data.bin"_s);
    // Both parts are typed as such (mailparser itself guesses a type from a file name's extension).
    const QByteArray raw = QByteArray::fromBase64(got->value(u"raw"_s).toString().toLatin1());
    EXPECT_EQ(raw.count("Content-Type: application/octet-stream"), 2) << raw.left(4000).toStdString();
    EXPECT_EQ(files[1].toObject().value(u"contentType"_s).toString(), u"application/octet-stream"_s);
    // The attachment's bytes come as base64 inside the JSON, so they are decoded before being
    // compared.
    EXPECT_EQ(QByteArray::fromBase64(files[1].toObject().value(u"content"_s).toString().toLatin1()), binary);
    // Searching the whole raw message also catches the address outside a Bcc header.
    EXPECT_FALSE(raw.contains("hidden@example.org"));

    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 60000)) << sheet->problem().value_or(QString()).toStdString();
    ASSERT_TRUE(app->toast());
    EXPECT_EQ(app->toast()->message, u"Email sent"_s);
    EXPECT_FALSE(mail->composing());
    // The draft may leave the store a little after the sheet closes, so this waits instead of
    // checking once.
    EXPECT_TRUE(waitFor([&] { return !storedDraftIDs().contains(draft.id); }));
}

TEST_F(MailComposerTest, ARefusedRecipientShowsTheServersTextAndKeepsTheFiles)
{
    connectAccount();
    MailComposer *sheet = compose(newDraft(account.id));
    // The sink turns this address down, so the send ends with an answer from the server and not
    // with a timeout.
    type(sheet->toField(), u"refused@example.org"_s);
    sheet->chooseFiles = [&](QWidget *) { return QStringList{file(u"kept.txt"_s, "kept")}; };
    QSignalSpy attached(sheet, &MailComposer::attached);
    click(sheet->attachButton());
    ASSERT_TRUE(attached.count() > 0 || attached.wait(30000));
    click(sheet->sendButton());
    ASSERT_TRUE(waitFor([&] { return !sheet->isSending(); }, 60000));
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_TRUE(sheet->problem());
    EXPECT_TRUE(sheet->problem()->startsWith(u"The mail server refused: "_s)) << sheet->problem()->toStdString();
    // Either the reply code or its wording will do, so the check does not hang on the exact form
    // of the sink's text.
    EXPECT_TRUE(sheet->problem()->contains(u"550"_s) || sheet->problem()->contains(u"unavailable"_s))
        << sheet->problem()->toStdString();
    EXPECT_TRUE(sheet->problemLabel()->isVisible());
    EXPECT_EQ(sheet->problemLabel()->color(), Theme::amber);
    // The files and a usable Send let the user correct the address and try again without attaching
    // anything anew.
    EXPECT_EQ(sheet->files().size(), 1);
    EXPECT_EQ(sheet->sendButton()->text(), u"Send"_s);
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    EXPECT_TRUE(sheet->discardButton()->isEnabled());
    EXPECT_FALSE(app->toast());
}

TEST_F(MailComposerTest, TwoAccountsKeepTheirChooserUsableWhileSending)
{
    storedAccounts(2);
    MailComposer *sheet = compose(newDraft(accounts[0].id));
    type(sheet->toField(), u"ana@example.org"_s);
    // No password is kept for a stored account: the send fails, but only once it has run.
    bool ran = false;
    // Connected before the click to catch the send while it runs. The signal may also come when
    // the send is over, so only emissions with this draft in flight are checked. Without `ran`, a
    // send that never started would skip both checks and the test would still pass.
    QObject::connect(mail, &MailModel::sendingChanged, sheet, [&] {
        if (mail->isSending(sheet->draft().id)) {
            ran = true;
            EXPECT_TRUE(sheet->accountChooser()->isEnabled());
            EXPECT_TRUE(sheet->discardButton()->isEnabled());
        }
    });
    click(sheet->sendButton());
    ASSERT_TRUE(waitFor([&] { return sheet->problem().has_value(); }, 60000));
    EXPECT_TRUE(ran);
}

// In the table `kept` follows `typed` alone: being stored beforehand or leaving by Escape does not
// change the outcome.
struct CloseCase
{
    const char *name;
    bool stored; // the draft presented was stored first
    bool typed; // something is typed in the sheet
    bool escape; // Escape rather than the window's close
    bool kept; // a draft is stored afterwards, with the notice
};

void PrintTo(const CloseCase &row, std::ostream *out)
{
    *out << row.name;
}

class MailComposerClose : public MailComposerTest, public testing::WithParamInterface<CloseCase>
{
};

TEST_P(MailComposerClose, ClosingTheWindowKeepsTypedTextAsADraft)
{
    const CloseCase &row = GetParam();
    storedAccounts(1);
    MailDraft draft = newDraft(accounts[0].id);
    // The draft goes in behind the model's back, so the model has to reload before it knows the
    // draft as a stored one. Its subject "Plan" differs from the "Plan for Monday" typed later,
    // which tells old text from new.
    if (row.stored) {
        draft.subject = u"Plan"_s;
        seed->save(draft);
        mail->reload();
        ASSERT_TRUE(waitFor([&] { return mail->drafts().size() == 1; }));
    }
    MailComposer *sheet = compose(draft);
    if (row.typed) {
        type(sheet->toField(), u"Ana Lima <ana@example.org>"_s);
        type(sheet->subjectField(), u"Plan for Monday"_s);
        QTest::keyClicks(sheet->bodyEditor(), u"First the figures."_s);
    }
    // Escape is sent to the body editor, so it must close the sheet even while the cursor is in
    // the text.
    if (row.escape)
        QTest::keyClick(sheet->bodyEditor(), Qt::Key_Escape);
    else
        sheet->close();
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 30000)) << sheet->problem().value_or(QString()).toStdString();
    EXPECT_FALSE(mail->composing());
    const QList<MailDraft> stored = seed->drafts();
    if (row.kept) {
        // For typedIntoStored, one draft with the same ID means the stored one was updated in
        // place and no second one was added.
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0].id, draft.id);
        EXPECT_EQ(stored[0].to, u"Ana Lima <ana@example.org>"_s);
        EXPECT_EQ(stored[0].subject, u"Plan for Monday"_s);
        EXPECT_EQ(stored[0].body, u"First the figures."_s);
        ASSERT_TRUE(app->toast());
        EXPECT_EQ(app->toast()->message, u"Draft saved"_s);
    } else {
        EXPECT_EQ(stored.size(), row.stored ? 1 : 0);
        // EXPECT_EQ does not end the test when it fails, so the list is checked again before it is
        // indexed.
        if (row.stored && !stored.isEmpty()) {
            EXPECT_EQ(stored[0].subject, u"Plan"_s);
        }
        EXPECT_FALSE(app->toast());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MailComposerClose,
                         testing::Values(CloseCase{"typed", false, true, false, true},
                                         CloseCase{"typedEscape", false, true, true, true},
                                         CloseCase{"typedIntoStored", true, true, false, true},
                                         CloseCase{"empty", false, false, false, false},
                                         CloseCase{"storedUntouched", true, false, false, false}),
                         [](const testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

TEST_F(MailComposerTest, AReplyMovedIntoTheWindowIsKeptWhenTheWindowCloses)
{
    storedAccounts(1);
    MailDraft draft = newDraft(accounts[0].id);
    draft.to = u"ann@example.org"_s;
    draft.subject = u"Re: Lunch"_s;
    draft.body = u"Friday works.\n\nAnn Lee:\n> Shall we?"_s;
    // Nothing is typed and the store does not hold this draft, yet it arrives with text. Closing
    // must keep it, unlike the "empty" case above, where there is nothing to lose.
    MailComposer *sheet = compose(draft);
    sheet->close();
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 30000));
    ASSERT_EQ(seed->drafts().size(), 1);
    EXPECT_EQ(seed->drafts()[0].body, draft.body);

    // Discard still discards.
    MailComposer *again = compose(seed->drafts()[0]);
    // The change makes the draft differ from its stored form, so Discard must drop both the edit
    // and the stored draft and not save on the way out.
    type(again->subjectField(), u"Re: Lunch on Friday"_s);
    click(again->discardButton());
    EXPECT_FALSE(again->isVisible());
    EXPECT_TRUE(waitFor([&] { return seed->drafts().isEmpty(); }));
}

TEST_F(MailComposerTest, ADraftBeingSentCannotBeSentAgainFromAnotherSheetAndGoesOutOnce)
{
    connectAccount();
    const MailDraft draft = newDraft(account.id);
    MailComposer *sheet = compose(draft);
    // The sink holds its answer to mail for this address until release(), which keeps the send in
    // flight for as long as the test needs.
    type(sheet->toField(), u"held@example.org"_s);
    QTest::keyClicks(sheet->bodyEditor(), u"Once only."_s);
    click(sheet->sendButton());
    ASSERT_TRUE(sheet->isSending());
    // The server has it and has not accepted it yet.
    const std::optional<QJsonObject> first = smtp->received();
    ASSERT_TRUE(first);
    // Typing during the send gives the closing sheet something to keep, so the draft lands in the
    // store while its mail is still under way.
    type(sheet->subjectField(), u"Typed while sending"_s);
    sheet->close();
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 30000));
    ASSERT_TRUE(waitFor([&] { return storedDraftIDs().contains(draft.id); }));
    mail->reload();
    ASSERT_TRUE(waitFor([&] { return mail->drafts().size() == 1; }));

    // A new sheet on the same draft ID. Whether a draft is being sent is known to the model by
    // that ID, so this sheet must show "Sending…" though it started nothing.
    MailComposer *again = compose(mail->drafts()[0]);
    EXPECT_EQ(again->subjectField()->text(), u"Typed while sending"_s);
    EXPECT_TRUE(again->isSending());
    EXPECT_EQ(again->sendButton()->text(), u"Sending…"_s);
    EXPECT_FALSE(again->sendButton()->isEnabled());
    // A disabled button ignores the mouse, so send() is also called directly: neither way may
    // start a second send.
    QTest::mouseClick(again->sendButton(), Qt::LeftButton);
    again->send();

    smtp->release();
    // The sheet that began the send is gone; the one now showing the draft has to close when the
    // send succeeds.
    ASSERT_TRUE(waitFor([&] { return !again->isVisible(); }, 60000)) << again->problem().value_or(QString()).toStdString();
    ASSERT_TRUE(app->toast());
    EXPECT_EQ(app->toast()->message, u"Email sent"_s);
    // The text typed while sending was stored under the same ID, so it goes together with the sent
    // draft.
    EXPECT_TRUE(waitFor([&] { return !storedDraftIDs().contains(draft.id); }));
    // The next mail is the next thing the server receives: no second copy came before it.
    MailComposer *next = compose(newDraft(account.id));
    type(next->toField(), u"ana@example.org"_s);
    QTest::keyClicks(next->bodyEditor(), u"Something else."_s);
    click(next->sendButton());
    const std::optional<QJsonObject> got = smtp->received();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->value(u"parsed"_s).toObject().value(u"text"_s).toString().startsWith(u"Something else."_s))
        << got->value(u"parsed"_s).toObject().value(u"text"_s).toString().toStdString();
    // Lets the last send finish before the test ends and its servers are taken down.
    ASSERT_TRUE(waitFor([&] { return !next->isVisible(); }, 60000));
}

TEST_F(MailComposerTest, SaveDraftThatTheStoreRefusesKeepsTheSheetOpenWithTheRefusal)
{
    storedAccounts(1);
    MailComposer *sheet = compose(newDraft(accounts[0].id, true));
    type(sheet->toField(), u"ana@example.org"_s);
    type(sheet->subjectField(), u"Plan"_s);
    // Makes every insert into drafts fail with a text that can be recognised in the sheet. It is
    // set after the account is stored and touches that one table, so only the save is refused.
    sqlite(database(), u"CREATE TRIGGER refuse BEFORE INSERT ON drafts BEGIN SELECT RAISE(FAIL, 'disk refused'); END"_s);
    click(sheet->saveButton());
    ASSERT_TRUE(waitFor([&] { return sheet->problem().has_value(); }, 30000));
    EXPECT_TRUE(sheet->problem()->contains(u"disk refused"_s)) << sheet->problem()->toStdString();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->problemLabel()->isVisible());
    EXPECT_EQ(sheet->problemLabel()->color(), Theme::amber);
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_EQ(sheet->subjectField()->text(), u"Plan"_s);
    // A refused save must leave everything open: the model still has the mail in hand, the typed
    // text is there and Save can be pressed again.
    EXPECT_TRUE(mail->composing());
    EXPECT_TRUE(seed->drafts().isEmpty());
}

TEST_F(MailComposerTest, SaveDraftClosesOnceStoredWithoutItsFilesAndDiscardRemovesIt)
{
    storedAccounts(1);
    MailComposer *sheet = compose(newDraft(accounts[0].id, true));
    type(sheet->toField(), u"ana@example.org"_s);
    type(sheet->subjectField(), u"Plan"_s);
    sheet->chooseFiles = [&](QWidget *) { return QStringList{file(u"kept.txt"_s, "kept")}; };
    QSignalSpy attached(sheet, &MailComposer::attached);
    click(sheet->attachButton());
    ASSERT_TRUE(attached.count() > 0 || attached.wait(30000));
    click(sheet->saveButton());
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 30000)) << sheet->problem().value_or(QString()).toStdString();
    EXPECT_FALSE(mail->composing());
    const QList<MailDraft> stored = seed->drafts();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].subject, u"Plan"_s);
    // The AI mark has to survive storage, or a reopened draft would lose its warning banner.
    EXPECT_TRUE(stored[0].byAI);

    MailComposer *again = compose(stored[0]);
    EXPECT_TRUE(again->banner()->isVisible());
    // Attachments are not stored with a draft, so the reopened sheet starts without files and
    // without the line that names them.
    EXPECT_TRUE(again->files().isEmpty());
    EXPECT_FALSE(again->attachmentLine()->isVisible());
    click(again->discardButton());
    EXPECT_FALSE(again->isVisible());
    EXPECT_FALSE(mail->composing());
    EXPECT_TRUE(waitFor([&] { return seed->drafts().isEmpty(); }));
}

} // namespace zelk::test

namespace zelk::test {

// An AI draft from the second of two accounts, its fields filled and two files attached: the
// banner, the fields' names, the files and the buttons show whole in every language.
TEST_P(MailComposerInLanguage, NoTextIsCut)
{
    storedAccounts(2);
    MailDraft draft = MailDraft::make(accounts[1].id, u"Bea Silva <bea@example.org>"_s, u"cy@example.org"_s, {},
                                      u"Thursday's meeting"_s, u"Hi Bea,\n\nHere are the notes.\n\nAda"_s, {}, {}, true);
    MailComposer *sheet = compose(draft);
    // Text can only be judged as cut once the window is on screen and has its real size.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    const QStringList files{file(u"Budget 2027.xlsx"_s, QByteArray(24000, 'x')), file(u"Thursday notes.pdf"_s, "pdf")};
    sheet->chooseFiles = [&](QWidget *) { return files; };
    QSignalSpy attached(sheet, &MailComposer::attached);
    sheet->attach();
    ASSERT_TRUE(!attached.isEmpty() || attached.wait(30000));
    // The attachment line has only just been filled, so the layout gets a turn before it is
    // measured.
    QCoreApplication::processEvents();
    // Compared with an empty list so that a failure prints the very texts that were cut.
    EXPECT_EQ(cutTexts(sheet), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, MailComposerInLanguage, ::testing::ValuesIn(languages), languageName);

} // namespace zelk::test
