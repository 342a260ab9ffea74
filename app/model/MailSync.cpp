// Keeping the accounts in step with their servers: one watcher thread per account (sync, then
// IDLE on the Inbox), the supervisor that pushes queued changes every 15 s, the manual check,
// and connecting and removing accounts.
#include "model/MailModel_p.h"

#include "mail/MailError.h"
#include "mail/MailStream.h"
#include "mailstore/MailKeychain.h"
#include "model/Background.h"

#include <QPointer>

namespace zelk {

namespace {

QString describe(const std::exception &error) { return Background::describe(error); }

} // namespace

// Called on the main thread only, as no lock guards m_links. After a removal has erased the entry,
// the next call makes a fresh link: a stop_source cannot be reset, so an account added again must
// not meet the old, already stopped one.
std::shared_ptr<MailModel::AccountLink> MailModel::link(const QString &accountID)
{
    std::shared_ptr<AccountLink> &link = m_links[accountID];
    if (!link)
        link = std::make_shared<AccountLink>();
    return link;
}

// Callers check m_store first, because it is dereferenced here. Runs on watcher and pool threads,
// so it only reads the store pointer and the options.
std::unique_ptr<MailEngine> MailModel::engine(const std::shared_ptr<AccountLink> &link) const
{
    MailEngine::Options options;
    const MailConnector base = m_options.connector ? m_options.connector : MailStream::connector();
    const std::stop_token stop = link->stop.get_token();
    // Each connection is wrapped, so a stop request on the link also ends a call already waiting
    // for bytes, within one slice of at most 0.1 s. The token is captured by value and stays valid
    // without the link.
    options.connector = [base, stop](const MailServer &server) -> std::unique_ptr<MailConnection> {
        return std::make_unique<CancellableConnection>(base(server), stop);
    };
    options.password = m_options.password;
    options.continuous = m_options.clock;
    options.imapLimits = m_options.imapLimits;
    options.smtpLimits = m_options.smtpLimits;
    QPointer<MailModel> self(const_cast<MailModel *>(this));
    // The engine runs on a watcher or pool thread, so the notice is queued and the signal is
    // emitted on the model's thread.
    options.givenUp = [self](const QString &, const QString &notice) {
        QMetaObject::invokeMethod(self, [self, notice] {
            if (self)
                Q_EMIT self->changeGivenUp(notice);
        }, Qt::QueuedConnection);
    };
    return std::make_unique<MailEngine>(*m_store, options);
}

// Watcher threads call this while the main thread may be replacing the map, hence the lock and the
// returned copy.
std::optional<QString> MailModel::extraFolder(const QString &accountID) const
{
    std::lock_guard<std::mutex> guard(m_extraLock);
    const auto found = m_extra.constFind(accountID);
    return found == m_extra.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// Leaves at most one entry, for the account whose folder is open. With the box at inFolder("a",
// "Archive"), extraFolder("a") gives "Archive" and extraFolder("b") nothing; all inboxes and
// drafts leave the map empty.
void MailModel::publishExtraFolders()
{
    std::lock_guard<std::mutex> guard(m_extraLock);
    m_extra.clear();
    if (m_box.kind == Box::folder)
        m_extra.insert(m_box.accountID, m_box.path);
}

// Brings the watchers in line with m_accounts: ends those whose account is gone and starts the
// ones that lack one. Repeated calls are harmless, since a running watcher is kept.
void MailModel::watchAccounts()
{
    if (!m_store)
        return;
    QSet<QString> ids;
    for (const MailAccount &account : m_accounts)
        ids.insert(account.id);
    for (auto it = m_watchers.begin(); it != m_watchers.end();) {
        if (ids.contains(it->first)) {
            ++it;
            continue;
        }
        // Gone from the store (another program removed it): its calls end, its rows are gone.
        if (const auto found = m_links.find(it->first); found != m_links.end()) {
            // Calls under way hold their own shared_ptr, so the link outlives its removal from the
            // map until the last of them ends.
            found->second->stop.request_stop();
            m_links.erase(found);
        }
        it->second->thread.request_stop();
        // Joined on the pool, never on the main thread.
        auto ending = std::make_shared<std::unique_ptr<Watcher>>(std::move(it->second));
        // Resetting the pointer destroys the jthread, which joins it. The shared_ptr keeps the
        // lambda copyable, and the work returns a value because networkJob hands result() to its
        // callback.
        networkJob([ending] { ending->reset(); return true; }, [](bool) {});
        it = m_watchers.erase(it);
    }
    for (const MailAccount &account : m_accounts) {
        // An account being removed can still be in m_accounts; a new watcher for it would store
        // its mail again.
        if (m_watchers.count(account.id) || m_removing.contains(account.id))
            continue;
        auto watcher = std::make_unique<Watcher>();
        const std::shared_ptr<AccountLink> accountLink = link(account.id);
        watcher->thread = std::jthread([this, account, accountLink](std::stop_token stop) {
            watch(account, accountLink, stop);
        });
        m_watchers.emplace(account.id, std::move(watcher));
    }
}

// Body of an account's thread: sync, wait up to 1500 s for new mail, sync again. A failure is
// shown as the account's problem and followed by a 60 s pause before the next try.
void MailModel::watch(const MailAccount &account, const std::shared_ptr<AccountLink> &link, std::stop_token stop)
{
    // Declared first and so destroyed last: the call counts as under way until the engine is gone,
    // which waitUntilIdle() relies on.
    AccountLink::Use use(*link);
    const std::unique_ptr<MailEngine> engine = this->engine(link);
    const ContinuousClock &clock = m_options.clock ? *m_options.clock : ContinuousClock::system();
    const std::stop_token removed = link->stop.get_token();
    const auto ended = [&] { return stop.stop_requested() || removed.stop_requested(); };
    // The wait below ends on either request.
    std::stop_source either;
    // A stop_callback built after the request runs at once, so a stop that came before this line
    // is not lost.
    std::stop_callback onStop(stop, [&] { either.request_stop(); });
    std::stop_callback onRemoved(removed, [&] { either.request_stop(); });
    QPointer<MailModel> self(this);
    const QString id = account.id;
    while (!ended()) {
        try {
            {
                // Held for the sync only. Kept through the wait below, it would block the
                // account's flushes for up to 25 minutes.
                std::lock_guard serial(link->serial);
                // The extra folder is read anew each round, so a folder opened during the wait
                // joins the next sync.
                engine->sync(account, extraFolder(id));
            }
            if (ended())
                return;
            QMetaObject::invokeMethod(this, [self, id] {
                if (!self)
                    return;
                self->setProblem(id, std::nullopt);
                self->reload();
            }, Qt::QueuedConnection);
            engine->waitForMail(account, idleWait, either.get_token());
        } catch (const MailCancelled &) {
            return;
        } catch (const std::exception &error) {
            // An error that arrives once an end was requested is not shown as a sync problem.
            if (ended())
                return;
            const QString text = describe(error);
            QMetaObject::invokeMethod(this, [self, id, text] {
                if (self)
                    self->setProblem(id, text);
            }, Qt::QueuedConnection);
            if (!clock.pause(errorPause, either.get_token()))
                return;
        }
    }
}

// Calling it again while the supervisor runs only updates the watchers. The first flush comes 15 s
// after the start, not at once.
void MailModel::run()
{
    watchAccounts();
    if (m_supervisor.joinable())
        return;
    const ContinuousClock *clock = m_options.clock ? m_options.clock : &ContinuousClock::system();
    QPointer<MailModel> self(this);
    m_supervisor = std::jthread([clock, self](std::stop_token stop) {
        for (;;) {
            clock->pause(supervisorPeriod, stop);
            // Also after an interrupted pause: what was queued goes out once more.
            QMetaObject::invokeMethod(self, [self] {
                if (self)
                    self->flushAll();
            }, Qt::QueuedConnection);
            // Checked after the post, not before: a stop 4 s into a pause still queues one flush,
            // then the thread ends.
            if (stop.stop_requested())
                return;
        }
    });
}

void MailModel::runWhile(QObject *owner)
{
    // Connects to destroyed once per owner. If view B registers before view A dies, the set goes
    // from {A, B} to {B} and the supervisor keeps running; it stops when the set is empty.
    if (!m_supervisorOwners.contains(owner)) {
        m_supervisorOwners.insert(owner);
        QObject::connect(owner, &QObject::destroyed, this, [this, owner] {
            m_supervisorOwners.remove(owner);
            if (m_supervisorOwners.isEmpty())
                stop();
        });
    }
    run();
}

// Ends the supervisor but not the watchers. Joining on the main thread cannot deadlock, because
// the supervisor only queues its calls and does not wait for them. Afterwards run() can start a
// new one.
void MailModel::stop()
{
    if (!m_supervisor.joinable())
        return;
    m_supervisor.request_stop();
    m_supervisor.join();
}

void MailModel::flushAll()
{
    if (!m_store)
        return;
    // Accounts and links are collected here because the job's thread must not touch m_accounts or
    // m_links.
    QList<std::pair<MailAccount, std::shared_ptr<AccountLink>>> work;
    for (const MailAccount &account : m_accounts)
        work.append({account, link(account.id)});
    networkJob(
        [this, work] {
            for (const auto &[account, accountLink] : work) {
                // Taken before the serial lock, so a removal also waits for a call that is still
                // queuing for its turn.
                AccountLink::Use use(*accountLink);
                // Errors leave the changes queued for the next flush or sync.
                std::lock_guard serial(accountLink->serial);
                // The failure is caught per account, so one unreachable server does not keep the
                // next account from its flush.
                Background::failureOf([&] { engine(accountLink)->flush(account); });
            }
            return true;
        },
        [this](bool) { reload(); });
}

// Pushes one account's queued changes without waiting for the supervisor's next round; no reload
// follows.
void MailModel::flush(const MailAccount &account)
{
    if (!m_store)
        return;
    const std::shared_ptr<AccountLink> accountLink = link(account.id);
    networkJob(
        [this, account, accountLink] {
            AccountLink::Use use(*accountLink);
            std::lock_guard serial(accountLink->serial);
            Background::failureOf([&] { engine(accountLink)->flush(account); });
            return true;
        },
        [](bool) {});
}

void MailModel::refresh()
{
    // A second request during a check is dropped; the flag is cleared when the job's result is
    // back.
    if (!m_store || m_isSyncing)
        return;
    setSyncing(true);
    QList<std::tuple<MailAccount, std::shared_ptr<AccountLink>, std::optional<QString>>> work;
    for (const MailAccount &account : m_accounts)
        work.append({account, link(account.id), extraFolder(account.id)});
    networkJob(
        [this, work] {
            QHash<QString, std::optional<QString>> outcomes;
            for (const auto &[account, accountLink, extra] : work) {
                AccountLink::Use use(*accountLink);
                if (accountLink->stop.stop_requested())
                    continue;
                std::unique_lock serial(accountLink->serial);
                const std::optional<QString> failure =
                    Background::failureOf([&] { engine(accountLink)->sync(account, extra); });
                serial.unlock();
                // A cancelled account gets no outcome, so its cancellation is not reported as a
                // problem.
                if (!accountLink->stop.stop_requested())
                    outcomes.insert(account.id, failure);
            }
            return outcomes;
        },
        [this](const QHash<QString, std::optional<QString>> &outcomes) {
            // A success carries nothing and clears the old problem: {a: nothing, b: "text"} clears
            // a's and sets b's. Accounts that left the list meanwhile are skipped.
            for (auto it = outcomes.begin(); it != outcomes.end(); ++it)
                if (account(it.key()))
                    setProblem(it.key(), it.value());
            reload();
            setSyncing(false);
        });
}

// Three steps, each run only if the one before succeeded: test on the network pool, keep the
// password, store the account.
void MailModel::connect(const MailAccount &account, const QString &password,
                        std::function<void(const std::optional<QString> &)> done)
{
    if (!m_store) {
        if (done)
            done(MailError::cantConnect().description());
        return;
    }
    const MailConnector connector = m_options.connector ? m_options.connector : MailStream::connector();
    const auto save = m_options.savePassword;
    const IMAPLimits limits = m_options.imapLimits;
    // Filled by the test and read by the store's worker only after that job has finished, so it
    // needs no lock.
    auto folders = std::make_shared<QList<IMAPFolder>>();
    // Then the password, then the account with its folders; the first failure ends it.
    const auto store = [this, account, folders, done](const std::optional<QString> &failure) {
        if (failure) {
            if (done)
                done(failure);
            return;
        }
        storeJob(QStringLiteral("connect"), 0,
                 [account, folders](MailStore &store) {
                     return Background::failureOf([&] {
                         store.save(account);
                         store.saveFolders(*folders, account.id);
                     });
                 },
                 [this, done](const std::optional<QString> &failure) {
                     if (!failure)
                         reload();
                     if (done)
                         done(failure);
                 });
    };
    networkJob(
        [account, password, connector, save, limits, folders] {
            return Background::failureOf([&] {
                *folders = MailEngine::test(account, password, connector, limits);
                if (save)
                    save(password, account.id);
            });
        },
        [this, password, id = account.id, save, store](const std::optional<QString> &failure) {
            // With savePassword the password was already kept inside the job, so storing follows
            // directly. Otherwise the keychain is asked from this thread, and a refusal ends the
            // connect before the account is stored.
            if (failure || save) {
                store(failure);
                return;
            }
            MailKeychain::startSave(password, id, this, [store](const std::optional<MailError> &refused) {
                store(refused ? std::optional<QString>(refused->description()) : std::nullopt);
            });
        });
}

// The order matters: block new watchers, request the stops, join the thread, wait for other calls,
// and only then delete the rows.
void MailModel::remove(const MailAccount &account, std::function<void()> done)
{
    // Stays set until the removal has finished, so watchAccounts() starts no new watcher in
    // between.
    m_removing.insert(account.id);
    std::shared_ptr<AccountLink> accountLink;
    if (const auto found = m_links.find(account.id); found != m_links.end()) {
        accountLink = found->second;
        m_links.erase(found);
    }
    std::unique_ptr<Watcher> watcher;
    if (const auto found = m_watchers.find(account.id); found != m_watchers.end()) {
        watcher = std::move(found->second);
        m_watchers.erase(found);
    }
    if (accountLink)
        accountLink->stop.request_stop();
    if (watcher)
        watcher->thread.request_stop();
    const auto forget = m_options.removePassword;
    MailStore *store = m_store.get();
    const QString id = account.id;
    // The watcher's thread is joined on the pool, never on the main thread.
    auto ending = std::make_shared<std::unique_ptr<Watcher>>(std::move(watcher));
    networkJob(
        [ending, accountLink, forget, store, id] {
            ending->reset();
            // Flushes and manual checks run outside the watcher's thread, so joining that thread
            // alone would not cover them.
            if (accountLink)
                accountLink->waitUntilIdle();
            if (forget)
                forget(id);
            // Only now: a sync cancelled mid-way may have stored mail until its call ended.
            if (store)
                Background::failureOf([&] { store->remove(id); });
            return true;
        },
        [this, id, forget, done = std::move(done)](bool) {
            const auto finish = [this, id, done] {
                m_removing.remove(id);
                // Cleared a second time, as an error the watcher had queued may have arrived after
                // the first clearing.
                setProblem(id, std::nullopt);
                setAccountFilter(std::nullopt);
                // setBox acts even when all inboxes are already shown, so the lists are reloaded
                // without the removed account.
                setBox(Box{});
                if (done)
                    done();
            };
            if (forget)
                finish();
            else
                MailKeychain::startRemove(id, this, finish);
        });
    setProblem(id, std::nullopt);
}

} // namespace zelk
