// What the mail model's tests share: clean user defaults, a support folder of the test's own, a
// second store on the same file to seed and read back, a continuous clock the test moves, and
// models made over a real Dovecot (the mail tests' loopback server) or over no server at all.
#pragma once

#include "TestSupport.h"
#include "diagram/QtPrinting.h"
#include "mailstore/MailStoreSupport.h"
#include "mailsync/MailSyncSupport.h"
#include "model/MailModel.h"

#include <QMutex>
#include <QSettings>
#include <QTest>
#include <condition_variable>
#include <gtest/gtest.h>

namespace zelk::test {

inline bool waitFor(const std::function<bool()> &condition, int milliseconds = 30000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// Waits end only when the test moves the clock past their end, or when they are stopped.
class TestClock final : public ContinuousClock
{
public:
    double now() const override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_now;
    }
    bool pause(double seconds, std::stop_token stop) const override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        const double end = m_now + seconds;
        ++m_waiting;
        m_changed.notify_all();
        const bool ran = m_changed.wait(guard, stop, [&] { return m_now >= end; });
        --m_waiting;
        return ran;
    }
    void advance(double seconds)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_now += seconds;
        }
        m_changed.notify_all();
    }
    // Pauses under way.
    int waiting() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_waiting;
    }

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable_any m_changed;
    double m_now = 1000;
    mutable int m_waiting = 0;
};

class MailModelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QSettings settings(QStringLiteral("Zelk"), QStringLiteral("Zelk"));
        settings.clear();
        settings.sync();
        seed = std::make_unique<MailStore>(support());
    }
    void TearDown() override
    {
        model.reset();
    }

    QString support() const { return temp.file(QStringLiteral("support")); }
    QString database() const { return temp.file(QStringLiteral("support/mail/mail.sqlite")); }

    // A model on the support folder; `options` may bring a connector, passwords and a clock.
    MailModel &make(MailModel::Options options = {})
    {
        options.directory = support();
        if (!options.clock)
            options.clock = &clock;
        if (realKeychain) {
            model = std::make_unique<MailModel>(options);
            EXPECT_TRUE(waitFor([&] { return model->hasStore() && settled(); }));
            return *model;
        }
        if (!options.password)
            options.password = [this](const QString &id) -> std::optional<QString> {
                std::lock_guard<std::mutex> guard(passwordLock);
                const auto found = passwords.find(id);
                return found == passwords.end() ? std::nullopt : std::optional<QString>(found->second);
            };
        if (!options.savePassword)
            options.savePassword = [this](const QString &password, const QString &id) {
                std::lock_guard<std::mutex> guard(passwordLock);
                passwords[id] = password;
            };
        if (!options.removePassword)
            options.removePassword = [this](const QString &id) {
                std::lock_guard<std::mutex> guard(passwordLock);
                passwords.erase(id);
            };
        model = std::make_unique<MailModel>(options);
        EXPECT_TRUE(waitFor([&] { return model->hasStore() && model->reloadTurn() > 0 && settled(); }));
        return *model;
    }
    // A reload was applied with no newer one started meanwhile.
    bool settled()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            applied = false;
            QObject context;
            QObject::connect(model.get(), &MailModel::reloaded, &context, [&] { applied = true; });
            model->reload();
            const int turn = model->reloadTurn();
            if (!waitFor([&] { return applied; }))
                return false;
            if (model->reloadTurn() == turn)
                return true;
        }
        return false;
    }
    void reloadAndWait() { ASSERT_TRUE(settled()); }

    MailAccount addAccount(const QString &name, const QString &address, const MailServer &imap = {},
                           const MailServer &smtp = {})
    {
        const MailAccount account = MailAccount::make(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), name,
                                                      address, std::nullopt, std::nullopt, imap, smtp, false);
        seed->save(account);
        seed->saveFolders({imapFolder("INBOX", "Inbox", MailFolderRole::inbox),
                           imapFolder("Archive", "Archive", MailFolderRole::archive),
                           imapFolder("Trash", "Trash", MailFolderRole::trash),
                           imapFolder("Sent", "Sent", MailFolderRole::sent)},
                          account.id);
        return account;
    }
    // `count` stored mails from `first` on, subjects "<prefix> <uid>", unread.
    void addMail(const MailAccount &account, const QString &path, quint32 first, int count,
                 const QString &prefix = QStringLiteral("Mail"), bool flagged = false)
    {
        QList<MailRecord> records;
        for (int i = 0; i < count; ++i) {
            MailRecord r = record(first + quint32(i), prefix + u' ' + QString::number(first + quint32(i)));
            r.mail.messageID = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("@example.org");
            r.isFlagged = flagged;
            records << r;
        }
        seed->insert(records, account.id, path);
    }
    QStringList subjects(const QList<MailSummary> &list) const { return pluck(list, &MailSummary::subject); }

    TempFolder temp;
    TestClock clock;
    std::unique_ptr<MailStore> seed;
    std::unique_ptr<MailModel> model;
    std::mutex passwordLock;
    std::map<QString, QString> passwords;
    bool applied = false;
    // The model's own keychain calls instead of the test's map.
    bool realKeychain = false;
};

} // namespace zelk::test
