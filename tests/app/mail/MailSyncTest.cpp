// Accounts kept in step with a real Dovecot: connecting (the password in a real Secret Service),
// a refused login, IDLE bringing new mail in, one account's failure beside another's mail, the
// supervisor's empty flush, and removing an account in the middle of its sync.
#include "MailFixture.h"

#include "mailstore/SecretService.h"

namespace zelk::test {

namespace {

using namespace Qt::Literals::StringLiterals;

// Every test starts its own Dovecot, builds the model with make() around options for that server,
// and then drives the model alone, checking the result in the store, the server log or the
// keyring.
class MailSyncTest : public MailModelTest
{
protected:
    // The default argument is evaluated at each call, so a test that passes no list gets a fresh
    // one. A test that must wait for a certain IMAP command passes its own and counts the lines in
    // it.
    MailModel::Options options(DovecotServer &server, std::shared_ptr<SentLines> lines = std::make_shared<SentLines>())
    {
        MailModel::Options options;
        options.connector = recording(MailStream::connector(server.authority()), lines);
        options.imapLimits.reply = 30;
        return options;
    }
    MailAccount accountOn(DovecotServer &server, const QString &name = u"Test"_s)
    {
        // The id is new at each call, even for the same server and user, so two accounts made here
        // never share a store row or keyring entry.
        return MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), name, server.user(),
                                 std::nullopt, std::nullopt, server.server(MailSecurity::tls),
                                 MailServer{u"127.0.0.1"_s, 1, MailSecurity::tls}, false);
    }
    // Connects through the model and waits for the outcome.
    std::optional<QString> connectAccount(const MailAccount &account, const QString &password)
    {
        // A flag of its own is needed because nullopt means success and is also the starting value
        // of the outcome: the outcome alone can't tell "connected" from "no answer yet".
        bool finished = false;
        std::optional<QString> outcome;
        model->connect(account, password, [&](const std::optional<QString> &error) {
            outcome = error;
            finished = true;
        });
        EXPECT_TRUE(waitFor([&] { return finished; }, 60000));
        return outcome;
    }
    bool hasSubject(const QString &subject)
    {
        // Reads what the model shows, not the database, so mail already stored is missed until the
        // model has reloaded.
        const QStringList shown = subjects(model->messages());
        return shown.contains(subject);
    }
    static int logins(DovecotServer &server)
    {
        // An unreadable log gives -1, not 0, so it can't pass for a server nobody logged in to.
        QFile log(server.folder() + u"/dovecot.log"_s);
        return log.open(QIODevice::ReadOnly) ? int(log.readAll().count("Login: user=")) : -1;
    }
};

} // namespace

TEST_F(MailSyncTest, ConnectingStoresTheAccountItsFolderRolesAndThePasswordInTheKeyring)
{
    SecretService keyring(SecretService::Keyring::onSessionBus);
    ASSERT_TRUE(keyring.failure().isEmpty()) << keyring.failure().toStdString();
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning()) << dovecot.startError().toStdString();
    // Without this the passwords sit in the fixture's own map, which the IDLE test edits, and the
    // secret-tool searches below would prove nothing.
    realKeychain = true;
    make(options(dovecot));

    // The refused attempt goes first, while the store is still empty, so the checks after it can
    // ask for no rows at all.
    const MailAccount refused = accountOn(dovecot);
    EXPECT_EQ(connectAccount(refused, u"not the password"_s),
              u"The address or password wasn't accepted. Check that it's an app password, not your main one."_s);
    EXPECT_TRUE(seed->accounts().isEmpty());
    EXPECT_EQ(sqlite(database(), u"SELECT count(*) FROM folders"_s), u"0"_s);
    // The search matches on an attribute the accounts have in common, so the output is checked for
    // this account's id. The id is fresh, and a hit could only come from the refused attempt.
    EXPECT_FALSE(keyring.run(u"secret-tool"_s, {u"search"_s, u"--all"_s, u"server"_s, u"app.zelk.mail"_s})
                     .contains(refused.id));

    // A second id, so nothing left by the refused attempt could satisfy the checks below.
    const MailAccount account = accountOn(dovecot);
    EXPECT_EQ(connectAccount(account, dovecot.password()), std::nullopt);
    EXPECT_EQ(seed->accounts(), QList<MailAccount>{account});
    EXPECT_EQ(seed->folder(account.id, MailFolderRole::inbox)->path, u"INBOX"_s);
    EXPECT_EQ(seed->folder(account.id, MailFolderRole::sent)->path, u"Sent"_s);
    EXPECT_EQ(seed->folder(account.id, MailFolderRole::trash)->path, u"Trash"_s);
    EXPECT_EQ(seed->folder(account.id, MailFolderRole::archive)->path, u"Archive"_s);
    const QString found = keyring.run(u"secret-tool"_s, {u"search"_s, u"--all"_s, u"server"_s, u"app.zelk.mail"_s});
    EXPECT_TRUE(found.contains(u"attribute.user = "_s + account.id)) << found.toStdString();
    // The store is read directly above, while the model's own list may trail the connect callback,
    // hence the wait.
    EXPECT_TRUE(waitFor([&] { return model->accounts() == QList<MailAccount>{account}; }));
}

TEST_F(MailSyncTest, MailSavedDuringIdleShowsAndOneAccountsRefusalLeavesTheOtherSyncing)
{
    DovecotServer first;
    DovecotServer second;
    ASSERT_TRUE(first.isRunning() && second.isRunning());
    auto lines = std::make_shared<SentLines>();
    MailModel::Options both = options(first, lines);
    // Replaces the connector from options(), which was given the first server's authority alone.
    // Both servers' commands land in the same list, so the IDLE counts below are totals over the
    // two accounts.
    both.connector = recording(MailStream::connector(first.authority() + second.authority()), lines);
    make(both);
    const MailAccount a = accountOn(first, u"A"_s);
    const MailAccount b = accountOn(second, u"B"_s);
    ASSERT_EQ(connectAccount(a, first.password()), std::nullopt);
    ASSERT_EQ(connectAccount(b, second.password()), std::nullopt);
    // The mail is saved after both accounts idle. Saved earlier, it could come in with the first
    // sync and the test would say nothing about IDLE.
    ASSERT_TRUE(waitFor([&] { return lines->count(" IDLE") >= 2; }, 60000));

    ASSERT_TRUE(first.save(message(u"Hello during IDLE"_s)));
    EXPECT_TRUE(waitFor([&] { return hasSubject(u"Hello during IDLE"_s); }, 60000)) << "no refresh was asked for";
    // A's watcher idles again after that sync.
    ASSERT_TRUE(waitFor([&] { return lines->count(" IDLE") >= 3; }, 60000));

    // A's password changes on the server side of things: A's next sync is refused.
    {
        // The lock ends with this block, before the save that sets off the sync, so that sync can
        // read the map.
        std::lock_guard<std::mutex> guard(passwordLock);
        // The server still has the old password. Just the copy kept for A is wrong now, so A's
        // next login is refused and B's is untouched.
        passwords[a.id] = u"changed elsewhere"_s;
    }
    ASSERT_TRUE(first.save(message(u"For A"_s)));
    EXPECT_TRUE(waitFor([&] { return model->problems().contains(a.id); }, 60000));
    EXPECT_EQ(model->problems().value(a.id),
              u"The address or password wasn't accepted. Check that it's an app password, not your main one."_s);
    ASSERT_TRUE(second.save(message(u"For B"_s)));
    EXPECT_TRUE(waitFor([&] { return hasSubject(u"For B"_s); }, 60000));
    EXPECT_FALSE(model->problems().contains(b.id));
    // Checked last on purpose: B's later mail is already on show, so A's message is missing
    // because of the refusal and not because the model has yet to reload.
    EXPECT_FALSE(hasSubject(u"For A"_s));
}

TEST_F(MailSyncTest, AnEmptyFlushLogsInNowhere)
{
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning());
    auto lines = std::make_shared<SentLines>();
    make(options(dovecot, lines));
    ASSERT_EQ(connectAccount(accountOn(dovecot), dovecot.password()), std::nullopt);
    // Once the watcher idles, its login is in the log. Counting sooner could let that login fall
    // between the two counts and look like one made by the flush.
    ASSERT_TRUE(waitFor([&] { return lines->count(" IDLE") >= 1; }, 60000));
    const int before = logins(dovecot);
    // Connecting and watching make at least two logins. The bound also rejects the -1 of an
    // unreadable log, which would otherwise equal itself at the end.
    EXPECT_GE(before, 2);
    int reloads = 0;
    QObject::connect(model.get(), &MailModel::reloaded, model.get(), [&] { ++reloads; });
    model->run();
    // The supervisor must be asleep on the clock before it is advanced, or the step would pass
    // with nobody to wake.
    ASSERT_TRUE(waitFor([&] { return clock.waiting() >= 1; }));
    clock.advance(MailModel::supervisorPeriod);
    EXPECT_TRUE(waitFor([&] { return reloads >= 1; }));
    // Stopping during the pause still flushes and reloads once.
    model->stop();
    EXPECT_TRUE(waitFor([&] { return reloads >= 2; }));
    EXPECT_EQ(logins(dovecot), before);
}

TEST_F(MailSyncTest, RemovingAnAccountMidSyncLeavesNoSessionPasswordOrRow)
{
    SecretService keyring(SecretService::Keyring::onSessionBus);
    ASSERT_TRUE(keyring.failure().isEmpty()) << keyring.failure().toStdString();
    DovecotServer dovecot;
    ASSERT_TRUE(dovecot.isRunning());
    QList<QByteArray> many;
    // About 1.6 MB of bodies (400 times 4002 bytes), so the sync still has work left when the
    // account is removed.
    for (int i = 0; i < 400; ++i)
        many << message(u"Bulk %1"_s.arg(i), {}, QByteArray(4000, 'x') + "\r\n");
    ASSERT_TRUE(dovecot.deliverFiles(many));
    auto lines = std::make_shared<SentLines>();
    realKeychain = true;
    make(options(dovecot, lines));
    const MailAccount account = accountOn(dovecot);
    ASSERT_EQ(connectAccount(account, dovecot.password()), std::nullopt);
    // The watcher's sync is fetching bodies.
    ASSERT_TRUE(waitFor([&] { return lines->count("BODY.PEEK[]") >= 1; }, 60000));
    bool removed = false;
    model->remove(account, [&] { removed = true; });
    ASSERT_TRUE(waitFor([&] { return removed; }, 60000));
    // A fresh read of the store, so rows written by a sync that outlived the removal would show up
    // in the checks below.
    reloadAndWait();

    EXPECT_TRUE(model->accounts().isEmpty());
    EXPECT_EQ(model->unreadCount(), 0);
    EXPECT_EQ(sqlite(database(), u"SELECT count(*) FROM messages"_s), u"0"_s);
    EXPECT_EQ(sqlite(database(), u"SELECT count(*) FROM accounts"_s), u"0"_s);
    EXPECT_FALSE(keyring.run(u"secret-tool"_s, {u"search"_s, u"--all"_s, u"server"_s, u"app.zelk.mail"_s})
                     .contains(account.id));
    // Asks the server itself, with a new doveadm process at each poll, as a closed connection may
    // stay listed for a moment.
    const auto sessions = [&] {
        QProcess who;
        who.start(u"doveadm"_s, {u"-c"_s, dovecot.configuration(), u"who"_s});
        who.waitForFinished(30000);
        return QString::fromUtf8(who.readAllStandardOutput());
    };
    EXPECT_TRUE(waitFor([&] { return !sessions().contains(dovecot.user()); })) << sessions().toStdString();
}

} // namespace zelk::test
