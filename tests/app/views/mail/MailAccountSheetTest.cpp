// The account sheet driven by clicks and typing: when Connect may be pressed, what it sends
// (preset passwords without spaces, custom ports and their security), and real attempts
// against Dovecot with the password going to gnome-keyring on the test's session bus: success,
// a refused password, a closed port, no Secret Service at all, and Cancel during "Connecting…".
#include "MailSheetsFixture.h"
#include "app/InLanguage.h"
#include "app/TextFit.h"

#include "design/PageElements.h"
#include "mailstore/SecretService.h"
#include "views/mail/MailAccountSheet.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTcpSocket>

namespace zelk::test {

namespace {

using namespace Qt::Literals::StringLiterals;

// Drives the account sheet by clicks and typing: entries, ports and layout without a server, then
// real attempts against Dovecot or a socket that stays silent. A test calls make, adopt and
// openSheet in that order, and the options for the model must be ready before make. Connect only
// starts an attempt, so a test waits until the sheet has closed or stopped connecting before it
// reads the outcome. The case without a Secret Service runs in a child process of this same
// program, which gets another bus and home through its environment.
class MailAccountSheetTest : public MailSheetsTest
{
protected:
    void SetUp() override
    {
        MailSheetsTest::SetUp();
        // Set before a sheet opens, so that the prefilled name doesn't depend on the account that
        // runs the tests.
        MailAccountSheet::fullName = [] { return u"Ada Lovelace"_s; };
    }
    MailAccountSheet *openSheet()
    {
        // Puts the model in its adding state, which closing the sheet has to end again; several
        // tests check that.
        mail->setAddingAccount(true);
        MailAccountSheet *sheet = MailAccountSheet::present(mail, window.get());
        // The tests look at the sheet after it closed.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        return sheet;
    }
    // Finds a tile by its accessible name. ADD_FAILURE marks the test as failed without stopping
    // it, so the caller then gets null.
    QAbstractButton *tile(MailAccountSheet &sheet, const QString &name)
    {
        for (QWidget *tile : sheet.tiles())
            if (tile->accessibleName() == name)
                return static_cast<QAbstractButton *>(tile);
        ADD_FAILURE() << "no tile " << name.toStdString();
        return nullptr;
    }
    // Needs the server form to be open, through chooseCustom or the "Other (IMAP)" tile. The name
    // field is left alone and keeps what the sheet put there.
    void fillCustom(MailAccountSheet &sheet, const QString &address, const QString &password, const QString &imapHost,
                    const QString &imapPort, const QString &smtpHost = u"127.0.0.1"_s, const QString &smtpPort = u"465"_s)
    {
        type(sheet.addressField(), address);
        type(sheet.passwordField(), password);
        type(sheet.imapHostField(), imapHost);
        type(sheet.imapPortField(), imapPort);
        type(sheet.smtpHostField(), smtpHost);
        type(sheet.smtpPortField(), smtpPort);
    }
    // Gives the model a connector made with the server's own authority, so that the TLS connection
    // accepts a certificate that no public authority signed.
    MailModel::Options over(const DovecotServer &server)
    {
        MailModel::Options options;
        options.connector = MailStream::connector(server.authority());
        options.imapLimits.reply = 30;
        return options;
    }
};

// Files under `root` whose bytes hold `secret`.
int filesHolding(const QString &root, const QString &secret)
{
    int holding = 0;
    // Hidden files and subfolders are included, because settings and caches often lie in dot
    // folders.
    QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // Compares the UTF-8 bytes of the whole file. A file counts once, however often it holds
        // the secret.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8()))
            ++holding;
    }
    return holding;
}

// One set of entries and whether Connect may be pressed for it. The hosts are typed only when
// `custom` is true, so the preset cases leave them empty.
struct EntryCase
{
    const char *name;
    bool custom;
    const char *address;
    const char *password;
    const char *imapHost;
    const char *smtpHost;
    bool enabled;
};

// Shows the case's name in googletest's messages instead of the struct's bytes.
void PrintTo(const EntryCase &row, std::ostream *out)
{
    *out << row.name;
}

// The fixture is already a testing::Test, so WithParamInterface adds just the parameter;
// TestWithParam would bring in a second Test base.
class MailAccountSheetEntries : public MailAccountSheetTest, public testing::WithParamInterface<EntryCase>
{
};

// Port texts as typed, with the ports and the SMTP security the request must carry for them. IMAP
// has no security column, because TLS is expected there in each case.
struct PortCase
{
    const char *name;
    const char *imap;
    const char *smtp;
    int imapPort;
    int smtpPort;
    MailSecurity smtpSecurity;
};

void PrintTo(const PortCase &row, std::ostream *out)
{
    *out << row.name;
}

class MailAccountSheetPorts : public MailAccountSheetTest, public testing::WithParamInterface<PortCase>
{
};

class MailAccountSheetInLanguage : public InLanguage<MailAccountSheetTest>
{
};

} // namespace

TEST_F(MailAccountSheetTest, OpensOnTheChooserWithOtherAloneInRowFourAndTheUsersName)
{
    make();
    adopt();
    MailAccountSheet *sheet = openSheet();
    // The positions compared below are settled only once the window has been shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    EXPECT_TRUE(sheet->isChoosing());
    EXPECT_EQ(sheet->width(), 460);
    const QList<QWidget *> tiles = sheet->tiles();
    ASSERT_EQ(tiles.size(), 7);
    QStringList names;
    for (QWidget *t : tiles)
        names << t->accessibleName();
    EXPECT_EQ(names, QStringList({u"Gmail"_s, u"iCloud"_s, u"Yahoo"_s, u"AOL"_s, u"Fastmail"_s, u"Zoho"_s, u"Other (IMAP)"_s}));
    // Two columns: "Other (IMAP)" alone at the left of the fourth row.
    EXPECT_EQ(tiles[6]->x(), tiles[0]->x());
    EXPECT_GT(tiles[6]->y(), tiles[5]->y());
    EXPECT_EQ(tiles[4]->y(), tiles[5]->y());
    EXPECT_GT(tiles[1]->x(), tiles[0]->x());
    EXPECT_EQ(tiles[0]->height(), 44);
    EXPECT_FALSE(sheet->connectButton()->isVisible());

    // The same sheet now turns into the server form, with the name and both ports filled in. The
    // password page button stays hidden, as a custom server has no provider to name such a page.
    click(static_cast<QAbstractButton *>(tiles[6]));
    EXPECT_FALSE(sheet->isChoosing());
    EXPECT_EQ(sheet->nameField()->text(), u"Ada Lovelace"_s);
    EXPECT_EQ(sheet->imapPortField()->text(), u"993"_s);
    EXPECT_EQ(sheet->smtpPortField()->text(), u"465"_s);
    EXPECT_TRUE(sheet->imapHostField()->isVisible());
    EXPECT_FALSE(sheet->passwordPageButton()->isVisible());
    EXPECT_EQ(sheet->connectButton()->text(), u"Connect"_s);

    click(sheet->cancelButton());
    EXPECT_FALSE(sheet->isVisible());
    // Hiding the sheet isn't enough: the model must leave its adding state too.
    EXPECT_FALSE(mail->isAddingAccount());
}

// A filled server form still reads: each field but the ports keeps its name before its text.
TEST_F(MailAccountSheetTest, AFilledServerFormKeepsTheFieldsNames)
{
    make();
    adopt();
    MailAccountSheet *sheet = openSheet();
    sheet->chooseCustom();
    fillCustom(*sheet, u"ada@lovelace.dev"_s, u"secret"_s, u"imap.lovelace.dev"_s, u"993"_s, u"smtp.lovelace.dev"_s,
               u"587"_s);
    // A field that keeps no name before its text, such as a port, has a null keptPrompt; the
    // lambda turns that into an empty string.
    const auto name = [](ZelkField *field) { return field->keptPrompt() ? field->keptPrompt()->text() : QString(); };
    EXPECT_EQ(name(sheet->nameField()), u"Your name"_s);
    EXPECT_EQ(name(sheet->addressField()), u"Email address"_s);
    EXPECT_EQ(name(sheet->passwordField()), u"App password"_s);
    EXPECT_EQ(name(sheet->imapHostField()), u"IMAP server"_s);
    EXPECT_EQ(name(sheet->smtpHostField()), u"SMTP server"_s);
    EXPECT_EQ(name(sheet->imapPortField()), QString());
    // The host still shows whole beside its name.
    QLineEdit *host = sheet->imapHostField()->lineEdit();
    // A line edit narrower than its text in its own font would scroll part of the host out of
    // sight.
    EXPECT_GE(host->width(), host->fontMetrics().horizontalAdvance(host->text()));
}

TEST_F(MailAccountSheetTest, APresetSendsItsPasswordWithoutSpacesAndOpensItsPasswordPage)
{
    make();
    adopt();
    MailAccountSheet *sheet = openSheet();
    QList<QUrl> opened;
    // Records the address instead of starting a browser.
    sheet->opener = [&](const QUrl &url) { opened << url; };
    click(tile(*sheet, u"Gmail"_s));
    EXPECT_FALSE(sheet->imapHostField()->isVisible());
    click(sheet->passwordPageButton());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(MailProvider::gmail().passwordURL)});
    EXPECT_TRUE(sheet->isVisible());

    // Pasted with the line break of a copied line.
    sheet->addressField()->setText(u"  ada@gmail.com \n"_s);
    type(sheet->passwordField(), u" abcd efgh ijkl mnop "_s);
    EXPECT_TRUE(sheet->canConnect());
    EXPECT_TRUE(sheet->connectButton()->isEnabled());
    // The request is where the entries are tidied: the address loses its outer spaces and line
    // break, and a preset's password loses the spaces between its groups too, so four groups of
    // four letters become 16 letters in a row.
    const MailAccountSheet::Request request = sheet->request();
    EXPECT_EQ(request.password, u"abcdefghijklmnop"_s);
    EXPECT_EQ(request.account.address, u"ada@gmail.com"_s);
    EXPECT_EQ(request.account.name, u"Ada Lovelace"_s);
    EXPECT_EQ(request.account.providerID, u"gmail"_s);
    EXPECT_EQ(request.account.imap, MailProvider::gmail().imap);
    EXPECT_TRUE(request.account.savesSent);
    // The password has to stay masked while it is typed.
    EXPECT_EQ(sheet->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
}

TEST_P(MailAccountSheetEntries, ConnectIsOnOnlyForCompleteEntries)
{
    const EntryCase &entry = GetParam();
    make();
    adopt();
    MailAccountSheet *sheet = openSheet();
    // A preset brings its own servers, so only the custom form has host fields to type into.
    if (entry.custom)
        sheet->chooseCustom();
    else
        sheet->choose(MailProvider::fastmail());
    type(sheet->addressField(), QString::fromUtf8(entry.address));
    type(sheet->passwordField(), QString::fromUtf8(entry.password));
    if (entry.custom) {
        type(sheet->imapHostField(), QString::fromUtf8(entry.imapHost));
        type(sheet->smtpHostField(), QString::fromUtf8(entry.smtpHost));
    }
    // Checks the rule and the button apart, because the button has to follow each edit and could
    // lag behind canConnect.
    EXPECT_EQ(sheet->canConnect(), entry.enabled);
    EXPECT_EQ(sheet->connectButton()->isEnabled(), entry.enabled);
}

// What counts is that an entry isn't empty, not that it makes sense: a password of three spaces or
// hosts of one space each turn Connect on. The address needs its @, and the custom form needs both
// hosts.
INSTANTIATE_TEST_SUITE_P(
    Table, MailAccountSheetEntries,
    testing::Values(EntryCase{"NoAt", false, "ada.example.com", "pw", "", "", false},
                    EntryCase{"NoPassword", false, "ada@example.com", "", "", "", false},
                    EntryCase{"PresetComplete", false, "ada@example.com", "pw", "", "", true},
                    EntryCase{"PresetSpacesOnlyPassword", false, "ada@example.com", "   ", "", "", true},
                    EntryCase{"CustomNoIMAPHost", true, "ada@example.com", "pw", "", "smtp.x", false},
                    EntryCase{"CustomNoSMTPHost", true, "ada@example.com", "pw", "imap.x", "", false},
                    EntryCase{"CustomHostsOfSpaces", true, "ada@example.com", "pw", " ", " ", true},
                    EntryCase{"CustomComplete", true, "ada@example.com", "pw", "imap.x", "smtp.x", true}),
    [](const testing::TestParamInfo<EntryCase> &info) { return std::string(info.param.name); });

TEST_P(MailAccountSheetPorts, CustomPortsReadAsNumbersInRangeElseTheDefaults)
{
    const PortCase &ports = GetParam();
    make();
    adopt();
    MailAccountSheet *sheet = openSheet();
    sheet->chooseCustom();
    fillCustom(*sheet, u"ada@example.com"_s, u"pw"_s, u"imap.example.com"_s, QString::fromUtf8(ports.imap),
               u"smtp.example.com"_s, QString::fromUtf8(ports.smtp));
    // The request is built from the fields alone, so no server has to exist for these hosts.
    const MailAccount account = sheet->request().account;
    // TLS is expected for IMAP whatever the port, 143 included; only the SMTP side changes its
    // security with the port.
    EXPECT_EQ(account.imap, (MailServer{u"imap.example.com"_s, ports.imapPort, MailSecurity::tls}));
    EXPECT_EQ(account.smtp, (MailServer{u"smtp.example.com"_s, ports.smtpPort, ports.smtpSecurity}));
    // Without a provider the address serves as the user name, and savesSent is off, unlike in the
    // Gmail case.
    EXPECT_EQ(account.providerID, std::nullopt);
    EXPECT_EQ(account.username, u"ada@example.com"_s);
    EXPECT_FALSE(account.savesSent);
}

// A text that isn't a whole number from 1 to 65535 falls back to 993 or 465: a leading space,
// letters, -1, 0, 70000, and a number too large to convert. "+143" still reads as 143. For SMTP,
// 465 goes with TLS, while 587, 25 and 65535 go with STARTTLS.
INSTANTIATE_TEST_SUITE_P(
    Table, MailAccountSheetPorts,
    testing::Values(PortCase{"Plain143IsTLS", "143", "587", 143, 587, MailSecurity::startTLS},
                    PortCase{"Empty", "", "", 993, 465, MailSecurity::tls},
                    PortCase{"Letters", "abc", "abc", 993, 465, MailSecurity::tls},
                    PortCase{"LeadingSpace", " 143", " 587", 993, 465, MailSecurity::tls},
                    PortCase{"AboveRange", "70000", "70000", 993, 465, MailSecurity::tls},
                    PortCase{"Negative", "-1", "-1", 993, 465, MailSecurity::tls},
                    PortCase{"Zero", "0", "0", 993, 465, MailSecurity::tls},
                    PortCase{"PlusSign", "+143", "+465", 143, 465, MailSecurity::tls},
                    PortCase{"Highest", "65535", "65535", 65535, 65535, MailSecurity::startTLS},
                    PortCase{"HugeNumber", "99999999999999999999", "25", 993, 25, MailSecurity::startTLS}),
    [](const testing::TestParamInfo<PortCase> &info) { return std::string(info.param.name); });

TEST_F(MailAccountSheetTest, OtherIMAPConnectsToDovecotWithItsSpacesAndKeepsThePasswordInTheKeyring)
{
    // The keyring has to be on the session bus before the sheet tries to store a password there. A
    // failed start ends the test with its own reason, not with a puzzling problem text later.
    SecretService keyring(SecretService::Keyring::onSessionBus);
    ASSERT_TRUE(keyring.failure().isEmpty()) << keyring.failure().toStdString();
    // The spaces belong to the password, so the login works only if the custom form sends it
    // unchanged, where a preset would drop them.
    DovecotServer dovecot(DovecotServer::Extensions::all, u"app pass word"_s);
    ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
    realKeychain = true;
    make(over(dovecot));
    adopt();
    MailAccountSheet *sheet = openSheet();
    click(tile(*sheet, u"Other (IMAP)"_s));
    fillCustom(*sheet, dovecot.user(), u"app pass word"_s, u"127.0.0.1"_s,
               QString::number(dovecot.server(MailSecurity::tls).port));
    click(sheet->connectButton());
    // The attempt runs on after the click has returned. Until it ends the button is off, so that a
    // second click can't start another one.
    EXPECT_EQ(sheet->connectButton()->text(), u"Connecting…"_s);
    EXPECT_FALSE(sheet->connectButton()->isEnabled());
    // If the sheet stays open, its problem text goes into the failure message and says why.
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }, 60000)) << sheet->problem().value_or(QString()).toStdString();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(mail->isAddingAccount());

    // The account may reach the model's list after the sheet has closed, so it gets a wait of its
    // own.
    ASSERT_TRUE(waitFor([&] { return mail->accounts().size() == 1; }));
    const MailAccount account = mail->accounts().first();
    EXPECT_EQ(account.address, dovecot.user());
    EXPECT_EQ(account.name, u"Ada Lovelace"_s);
    // Asks the keyring through secret-tool, a separate program, so the model's own word isn't
    // taken for it. The lookup uses a fixed server name and the account's id as the user.
    const QString found = keyring.run(u"secret-tool"_s, {u"lookup"_s, u"server"_s, u"app.zelk.mail"_s, u"user"_s, account.id});
    EXPECT_EQ(found, u"app pass word"_s);
}

TEST_F(MailAccountSheetTest, ARefusedPasswordAndAClosedPortShowTheirTextInAmberAndKeepTheFields)
{
    SecretService keyring(SecretService::Keyring::onSessionBus);
    ASSERT_TRUE(keyring.failure().isEmpty()) << keyring.failure().toStdString();
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
    realKeychain = true;
    make(over(dovecot));
    adopt();
    MailAccountSheet *sheet = openSheet();
    sheet->chooseCustom();
    const QString port = QString::number(dovecot.server(MailSecurity::tls).port);
    fillCustom(*sheet, dovecot.user(), u"not the password"_s, u"127.0.0.1"_s, port);
    click(sheet->connectButton());
    // isConnecting turns false after success and failure alike; that the sheet is still visible
    // tells which it was.
    ASSERT_TRUE(waitFor([&] { return !sheet->isConnecting(); }, 60000));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->problem(),
              u"The address or password wasn't accepted. Check that it's an app password, not your main one."_s);
    EXPECT_TRUE(sheet->problemLabel()->isVisible());
    EXPECT_EQ(sheet->problemLabel()->text(), *sheet->problem());
    EXPECT_EQ(sheet->problemLabel()->color(), Theme::amber);
    EXPECT_EQ(sheet->addressField()->text(), dovecot.user());
    EXPECT_EQ(sheet->passwordField()->text(), u"not the password"_s);
    EXPECT_EQ(sheet->imapPortField()->text(), port);
    EXPECT_EQ(sheet->connectButton()->text(), u"Connect"_s);
    EXPECT_TRUE(sheet->connectButton()->isEnabled());

    // Only the IMAP port is typed again, so the second attempt also relies on the other fields
    // having kept their text.
    type(sheet->imapPortField(), QString::number(closedPort()));
    click(sheet->connectButton());
    EXPECT_FALSE(sheet->problemLabel()->isVisible()) << "a new attempt clears the last problem";
    ASSERT_TRUE(waitFor([&] { return !sheet->isConnecting(); }, 60000));
    EXPECT_EQ(sheet->problem(), u"Zelk couldn't reach the mail server."_s);
    EXPECT_TRUE(mail->accounts().isEmpty());
    // Looks at `seed` as well as the model's list, since a failed attempt must not leave an
    // account in either.
    EXPECT_TRUE(seed->accounts().isEmpty());
}

TEST_F(MailAccountSheetTest, CancelDuringConnectingClosesAtOnceAndTheLateFailureChangesNothing)
{
    // A server that takes the connection and never greets.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    MailModel::Options options;
    // Set high, so that the attempt is still waiting when Cancel is pressed and isn't ended by the
    // limit itself.
    options.imapLimits.reply = 600;
    make(options);
    adopt();
    MailAccountSheet *sheet = openSheet();
    sheet->chooseCustom();
    fillCustom(*sheet, u"ada@example.com"_s, u"pw"_s, u"127.0.0.1"_s, QString::number(silent.serverPort()));
    // Dovecot's certificate would not matter: the attempt never gets that far.
    click(sheet->connectButton());
    // Waits for the connection to arrive, so that Cancel falls in the middle of an attempt and not
    // before it.
    ASSERT_TRUE(waitFor([&] { return silent.hasPendingConnections(); }, 60000));
    // The socket is a child of `silent`, which deletes it; the test only borrows it.
    QTcpSocket *held = silent.nextPendingConnection();
    EXPECT_TRUE(sheet->cancelButton()->isEnabled());
    // Set up before Cancel is clicked, so that the signal can't slip by unseen.
    QSignalSpy ended(sheet, &MailAccountSheet::attemptEnded);
    click(sheet->cancelButton());
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
    EXPECT_FALSE(mail->isAddingAccount());

    // Dropping the connection makes the attempt fail after the sheet was cancelled. The sheet can
    // still be asked about it because openSheet turned off deletion on close, and it must neither
    // come back nor show a problem.
    held->abort();
    ASSERT_TRUE(ended.wait(60000));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->problem(), std::nullopt);
    EXPECT_FALSE(sheet->problemLabel()->isVisible());
    EXPECT_FALSE(mail->isAddingAccount());
    EXPECT_TRUE(mail->accounts().isEmpty());
}

// Without a Secret Service the login succeeds but the password cannot be kept: the sheet says
// so, no account is stored, and no file under the home folder holds the password.
TEST_F(MailAccountSheetTest, WithoutASecretServiceTheKeyringFailureShowsAndNothingKeepsThePassword)
{
    SecretService noKeyring(SecretService::Keyring::absent);
    ASSERT_TRUE(noKeyring.failure().isEmpty()) << noKeyring.failure().toStdString();
    // New and random for each run, so a file that holds it can only have got it from this run.
    const QString secret = u"secret-%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
    DovecotServer dovecot(DovecotServer::Extensions::all, secret);
    ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
    // The child can't reach this process's objects, so it learns its bus and home, and the
    // server's authority, port, user and password, from environment variables.
    QProcessEnvironment environment = noKeyring.environment();
    environment.insert(u"ZELK_CHILD_CA"_s, dovecot.authorityPath());
    environment.insert(u"ZELK_CHILD_PORT"_s, QString::number(dovecot.server(MailSecurity::tls).port));
    environment.insert(u"ZELK_CHILD_USER"_s, dovecot.user());
    environment.insert(u"ZELK_CHILD_SECRET"_s, secret);
    // Lets the child run its windows without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess child;
    child.setProcessEnvironment(environment);
    // Starts this very test program again; the filter limits it to the one test written for the
    // child.
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=MailAccountSheetChild.ConnectsWithoutAKeyring"_s});
    // 120 s leaves room for the 90 s that the child itself may wait for its attempt.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code would also be 0 if the filter matched no test, so the summary line has to
    // confirm that one ran.
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();

    // Starts one level above the child's home, so files left beside the home folder are searched
    // too.
    EXPECT_EQ(filesHolding(noKeyring.environment().value(u"HOME"_s) + u"/.."_s, secret), 0);
}

// Run by the test above on a bus without a Secret Service, with its home in that bus's folder.
TEST(MailAccountSheetChild, ConnectsWithoutAKeyring)
{
    // The home folder is this program's own (TestSupport's main), the support folder inside it.
    const QString home = qEnvironmentVariable("HOME");
    const QString support = home + u"/support"_s;
    MailModel::Options options;
    options.directory = support;
    options.connector = MailStream::connector(QSslCertificate::fromPath(qEnvironmentVariable("ZELK_CHILD_CA")));
    options.imapLimits.reply = 30;
    auto *mail = new MailModel(options);
    AppModel app;
    app.setMail(mail);
    // Waits for the store first, so that a failure further down can't come from a store that isn't
    // open yet.
    ASSERT_TRUE(waitFor([&] { return mail->hasStore(); }));
    QMainWindow window;
    window.show();
    MailAccountSheet::fullName = [] { return u"Ada"_s; };
    // Lives on the stack and is declared after its parent window, so it is destroyed first and the
    // window never deletes it. It also stays readable after the attempt.
    MailAccountSheet sheet(mail, &window);
    sheet.open();
    sheet.chooseCustom();
    QTest::keyClicks(sheet.addressField()->lineEdit(), qEnvironmentVariable("ZELK_CHILD_USER"));
    QTest::keyClicks(sheet.passwordField()->lineEdit(), qEnvironmentVariable("ZELK_CHILD_SECRET"));
    QTest::keyClicks(sheet.imapHostField()->lineEdit(), u"127.0.0.1"_s);
    // The form opens with 993 in this field, so the text is replaced; typed keys would be added to
    // it.
    sheet.imapPortField()->lineEdit()->setText(qEnvironmentVariable("ZELK_CHILD_PORT"));
    QTest::keyClicks(sheet.smtpHostField()->lineEdit(), u"127.0.0.1"_s);
    QTest::mouseClick(sheet.connectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !sheet.isConnecting(); }, 90000));
    EXPECT_TRUE(sheet.isVisible());
    ASSERT_TRUE(sheet.problem().has_value());
    // The prefix places the failure at the step that stores the password, which comes after the
    // login.
    EXPECT_TRUE(sheet.problem()->startsWith(u"The mail server refused: Keychain"_s)) << sheet.problem()->toStdString();
    EXPECT_TRUE(mail->accounts().isEmpty());
    // A second store opened on the same folder shows what was really written, apart from the
    // model's list in memory.
    MailStore store(support);
    EXPECT_TRUE(store.accounts().isEmpty());
    // Writes out settings still held in memory, so that the search below covers them as well.
    QSettings(u"Zelk"_s, u"Zelk"_s).sync();
    EXPECT_EQ(filesHolding(home, qEnvironmentVariable("ZELK_CHILD_SECRET")), 0);
}

} // namespace zelk::test

namespace zelk::test {

// The chooser, a preset's form and the server form, each with its fields filled and a refusal
// shown: the tiles, the fields' names and the buttons show whole in every language.
TEST_P(MailAccountSheetInLanguage, NoTextIsCut)
{
    make();
    adopt();
    MailAccountSheet *sheet = openSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    // Hides the shared settle in this test: it fits the sheet's height between two rounds of
    // events, so that the texts are measured at the final size of each form.
    const auto settle = [&] {
        QCoreApplication::processEvents();
        sheet->fitHeight();
        QCoreApplication::processEvents();
    };
    settle();
    EXPECT_EQ(cutTexts(sheet), QStringList()) << "chooser";
    sheet->choose(MailProvider::gmail());
    type(sheet->addressField(), u"ada.lovelace@gmail.com"_s);
    settle();
    EXPECT_EQ(cutTexts(sheet), QStringList()) << "Gmail";
    // The form is left by Cancel and a new sheet opened, so the server form starts from the
    // chooser and not from Gmail's entries.
    click(sheet->cancelButton());
    sheet = openSheet();
    sheet->chooseCustom();
    fillCustom(*sheet, u"ada@lovelace.dev"_s, u"app pass word"_s, u"imap.lovelace.dev"_s, u"993"_s);
    settle();
    EXPECT_EQ(cutTexts(sheet), QStringList()) << "server form";
    click(sheet->cancelButton());
}

// Runs the test above once for each entry of `languages`, with names made by languageName.
INSTANTIATE_TEST_SUITE_P(Languages, MailAccountSheetInLanguage, ::testing::ValuesIn(languages), languageName);

} // namespace zelk::test
