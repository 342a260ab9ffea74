// What the capture, reader and reply pane tests share: clean user defaults, a vault on disk, an
// application model whose mail model lives in the test's own support folder (passwords in a
// map), and, where a test asks, a loopback Dovecot with the SMTP sink taking the same login and
// one account connected to them.
#pragma once

#include "MailFixture.h"
#include "mail/MailStream.h"
#include "mail/SMTPServer.h"
#include "model/AppModel.h"
#include "model/ReminderScheduler.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace zelk::test {

using namespace Qt::Literals::StringLiterals;

class ReaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings(u"Zelk"_s, u"Zelk"_s);
        settings.clear();
        settings.sync();
        vault.writeText(u"Inbox/Welcome.md"_s, u"# Welcome\n"_s);
        app = std::make_unique<AppModel>();
        app->reminders()->setCommandRunner([](const QStringList &, std::function<void(int)> done) { done(1); });
        app->setVault(Vault(vault.path()));
        app->rescan();
    }
    void TearDown() override
    {
        if (mail)
            mail->stop();
        app.reset();
        QThreadPool::globalInstance()->waitForDone();
    }

    // The mail model, over the support folder; the connector reaches the test's servers.
    MailModel &makeMail(MailConnector connector = {})
    {
        MailModel::Options options;
        options.directory = temp.file(u"support"_s);
        options.clock = &clock;
        options.connector = std::move(connector);
        options.imapLimits.reply = 30;
        options.smtpLimits = smtpLimits;
        options.password = [this](const QString &id) -> std::optional<QString> {
            std::lock_guard<std::mutex> guard(passwordLock);
            const auto found = passwords.find(id);
            return found == passwords.end() ? std::nullopt : std::optional<QString>(found->second);
        };
        options.savePassword = [this](const QString &password, const QString &id) {
            std::lock_guard<std::mutex> guard(passwordLock);
            passwords[id] = password;
        };
        options.removePassword = [this](const QString &id) {
            std::lock_guard<std::mutex> guard(passwordLock);
            passwords.erase(id);
        };
        mail = new MailModel(options);
        app->setMail(mail);
        EXPECT_TRUE(waitFor([&] { return mail->hasStore() && mail->reloadTurn() > 0; }));
        return *mail;
    }

    // Dovecot and the sink, one account named `name` connected, its Inbox synced; its mail goes
    // to `outgoing` instead of the sink when given.
    void connectTo(const QString &name = u"Test User"_s, std::optional<MailServer> outgoing = std::nullopt)
    {
        dovecot = std::make_unique<DovecotServer>();
        ASSERT_TRUE(dovecot->isRunning()) << dovecot->startError().toStdString();
        smtp = std::make_unique<SMTPServer>(u"PLAIN,LOGIN"_s, false, dovecot->user(), dovecot->password());
        ASSERT_TRUE(smtp->isRunning()) << smtp->startError().toStdString();
        makeMail(MailStream::connector(dovecot->authority() + smtp->authority()));
        account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), name, dovecot->user(),
                                    std::nullopt, std::nullopt, dovecot->server(MailSecurity::tls),
                                    outgoing.value_or(smtp->server(MailSecurity::startTLS)), false);
        bool done = false;
        mail->connect(account, dovecot->password(), [&](const std::optional<QString> &error) {
            EXPECT_EQ(error, std::nullopt);
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done && !mail->accounts().isEmpty(); }, 60000));
    }
    // Puts the message in Dovecot's Inbox and waits for its row.
    MailSummary deliver(const QByteArray &message, const QString &subject)
    {
        EXPECT_TRUE(dovecot->save(message));
        mail->refresh();
        return shown(subject);
    }
    MailSummary shown(const QString &subject)
    {
        EXPECT_TRUE(waitFor([&] { return pluck(mail->messages(), &MailSummary::subject).contains(subject); }, 60000))
            << subject.toStdString();
        for (const MailSummary &s : mail->messages())
            if (s.subject == subject)
                return s;
        return {};
    }
    void open(const MailSummary &summary)
    {
        mail->setSelectedID(summary.id);
        ASSERT_TRUE(waitFor([&] { return mail->detail() && mail->detail()->summary.id == summary.id; }));
    }
    QMap<QString, QString> serverFlags(const QString &mailbox) const
    {
        return serverFields(*dovecot, u"hdr.subject"_s, mailbox);
    }
    QString toastText() const { return app->toast() ? app->toast()->message : QString(); }

    TempFolder vault;
    TempFolder temp;
    TestClock clock;
    SMTPLimits smtpLimits;
    std::unique_ptr<AppModel> app;
    MailModel *mail = nullptr;
    std::unique_ptr<DovecotServer> dovecot;
    std::unique_ptr<SMTPServer> smtp;
    MailAccount account;
    std::mutex passwordLock;
    std::map<QString, QString> passwords;
};

} // namespace zelk::test
