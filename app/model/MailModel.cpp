// The mail model's state, its lists and their reloads, the selection and the open mail, the
// badge and the stored next steps.
#include "model/MailModel_p.h"

#include "ai/AIAccess.h"
#include "mailstore/MailKeychain.h"
#include "support/Text.h"

#include <QSettings>
#include <QVariantMap>
#include <algorithm>
#include <future>

namespace zelk {

namespace {

// Holds the state of the mail screens and keeps it in step with the store. The constructor opens
// the store on a worker; after that reload reads a Snapshot in a store job and show hands it to
// the fields, whose own signals go out only on a difference. A new box, filter or search text
// alters what currentQuery asks for and starts another reload. Selecting a mail leads through open
// to its detail and, if it is unread, to a change that marks it read. Late answers are dropped by
// comparing m_reloadTurn for reloads and m_selectedID for open.
const QString stepsKey = QStringLiteral("mailSteps");

QSettings userDefaults() { return QSettings(QStringLiteral("Zelk"), QStringLiteral("Zelk")); }

} // namespace

// Returns before the store is open. Until storeChanged goes out m_store is null, which reload,
// open and openMessage allow for.
MailModel::MailModel(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_storePool(new QThreadPool(this)),
      m_networkPool(new QThreadPool(this)), m_steps(loadSteps())
{
    // Several reloads may be in flight; the store's own lock orders them.
    m_storePool->setMaxThreadCount(4);
    // Flushes, sends, downloads and manual checks; watchers have threads of their own.
    m_networkPool->setMaxThreadCount(8);
    if (m_options.directory.isEmpty())
        m_options.directory = AIAccess::defaultDirectory();
    // QtKeychain's queue is one for the process and belongs to one thread: every keychain call
    // runs here, without waiting; the engine's threads wait for the answer, or for the model's end.
    if (!m_options.password) {
        const auto closing = m_closing;
        // Blocks its caller until the lookup answers, so it must not run on the model's own
        // thread: the queued call below could then never start.
        m_options.password = [this, closing](const QString &id) -> std::optional<QString> {
            // Shared, since the lookup may answer after the waiting thread has given up, and the
            // promise must still exist then.
            auto answer = std::make_shared<std::promise<std::optional<QString>>>();
            std::future<std::optional<QString>> future = answer->get_future();
            QMetaObject::invokeMethod(this, [this, id, answer] {
                MailKeychain::startLookup(id, this, [answer](const std::optional<QString> &found) { answer->set_value(found); });
            }, Qt::QueuedConnection);
            // Wakes every 100 milliseconds to look at the flag. The destructor waits for the pool
            // threads while the lookup needs the destructor's thread, so an unlimited wait here
            // could hang both.
            while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
                if (closing->load())
                    return std::nullopt;
            try {
                return future.get();
            } catch (const std::future_error &) {
                return std::nullopt;
            }
        };
    }
    // The store opens on a worker too: opening creates folders and the schema.
    auto *opening = new QFutureWatcher<MailStore *>(this);
    // Connected before setFuture, so that a quick open cannot finish unheard.
    QObject::connect(opening, &QFutureWatcherBase::finished, this, [this, opening] {
        opening->deleteLater();
        // Ownership passes to m_store here. Up to this point only the future holds the raw
        // pointer, which is why the destructor looks for untaken results.
        m_store.reset(opening->result());
        if (!m_store)
            return;
        Q_EMIT storeChanged();
        reload();
    });
    const QString directory = m_options.directory;
    opening->setFuture(QtConcurrent::run(m_storePool, [directory]() -> MailStore * {
        try {
            return new MailStore(directory);
        } catch (const std::exception &) {
            // No store: the mail screens show no accounts.
            return nullptr;
        }
    }));
}

// The order matters: the flag releases threads that wait for a password and the links are asked to
// stop before the pools are waited for. Only after the store pool is done can the result of an
// opening be looked at.
MailModel::~MailModel()
{
    m_closing->store(true);
    stop();
    for (auto &[id, link] : m_links)
        link->stop.request_stop();
    m_watchers.clear();
    m_networkPool->waitForDone();
    m_storePool->waitForDone();
    // A store opened after the model began closing was never taken: it goes with the model.
    if (!m_store)
        for (auto *opening : findChildren<QFutureWatcher<MailStore *> *>())
            if (opening->future().isFinished())
                delete opening->future().result();
}

// Waits for the jobs, not for their answers: a store that has just opened reaches m_store only
// once the event loop delivers the watcher's signal.
void MailModel::waitForStore()
{
    m_storePool->waitForDone();
}

// The field is set before the signal goes out, so a slot that reads it sees the new value. Equal
// values end here, which keeps a reload with the same lists quiet.
template<typename T, typename Signal>
void MailModel::assign(T &field, const T &value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT(this->*changed)();
}

// Writes the settings on every call, even for an equal map; only the signal needs a difference.
// Memory keeps the whole map, while saveSteps may store fewer entries.
void MailModel::setSteps(const QHash<qint64, QString> &steps)
{
    const bool changed = m_steps != steps;
    m_steps = steps;
    saveSteps(m_steps);
    if (changed)
        Q_EMIT stepsChanged();
}

void MailModel::setSuggesting(bool suggesting) { assign(m_isSuggesting, suggesting, &MailModel::isSuggestingChanged); }
void MailModel::setWritingFor(const std::optional<qint64> &id) { assign(m_writingFor, id, &MailModel::writingForChanged); }
void MailModel::setAssistProblem(const std::optional<QString> &problem)
{
    assign(m_assistProblem, problem, &MailModel::assistProblemChanged);
}
void MailModel::setDetail(const std::optional<MailDetail> &detail) { assign(m_detail, detail, &MailModel::detailChanged); }
void MailModel::setSyncing(bool syncing) { assign(m_isSyncing, syncing, &MailModel::isSyncingChanged); }
void MailModel::setComposing(const std::optional<MailDraft> &draft) { assign(m_composing, draft, &MailModel::composingChanged); }
void MailModel::setReply(const std::optional<MailReply> &reply) { assign(m_reply, reply, &MailModel::replyChanged); }
void MailModel::setAddingAccount(bool adding) { assign(m_isAddingAccount, adding, &MailModel::isAddingAccountChanged); }

// Works on a copy and lets assign compare, so repeating a text or removing a problem that is not
// there emits nothing.
void MailModel::setProblem(const QString &accountID, const std::optional<QString> &problem)
{
    QHash<QString, QString> problems = m_problems;
    if (problem)
        problems.insert(accountID, *problem);
    else
        problems.remove(accountID);
    assign(m_problems, problems, &MailModel::problemsChanged);
}

// Choosing the same box again still clears the selection, goes back to one page and reloads; only
// boxChanged depends on a difference.
void MailModel::setBox(const Box &box)
{
    const bool changed = m_box != box;
    m_box = box;
    publishExtraFolders();
    if (changed)
        Q_EMIT boxChanged();
    setSelectedID(std::nullopt);
    m_shownLimit = pageSize;
    reload();
}

// Clearing the search and setting the box each start a reload. The second raises m_reloadTurn, so
// the first, which mixes the new filter with the old box, is not shown. Without a filter or a
// known inbox the default Box is used.
void MailModel::setAccountFilter(const std::optional<QString> &accountID)
{
    if (m_accountFilter == accountID)
        return;
    m_accountFilter = accountID;
    Q_EMIT accountFilterChanged();
    setSearchText(QString());
    // The folders of the last reload: the main thread never reads the store.
    if (accountID) {
        for (const MailFolder &folder : m_folders) {
            if (folder.accountID == *accountID && folder.role == MailFolderRole::inbox) {
                setBox(Box::inFolder(folder.accountID, folder.path));
                return;
            }
        }
    }
    setBox(Box{});
}

void MailModel::setSearchText(const QString &text)
{
    assign(m_searchText, text, &MailModel::searchTextChanged);
    m_shownLimit = pageSize;
    reload();
}

// Calls open even for an unchanged id, so selecting a mail again reads it anew. The old detail
// stays until the answer arrives, but clearing the selection empties it at once.
void MailModel::setSelectedID(const std::optional<qint64> &id)
{
    const bool changed = m_selectedID != id;
    m_selectedID = id;
    if (changed)
        Q_EMIT selectedIDChanged();
    open();
}

// done must hold a function, as it is called without a test. True means the mail was found and
// selected; its detail may still be loading.
void MailModel::openMessage(const QString &messageID, std::function<void(bool found)> done)
{
    if (!m_store) {
        done(false);
        return;
    }
    storeJob(QStringLiteral("find"), 0, [messageID](MailStore &store) { return store.messageWithID(messageID); },
             [this, done = std::move(done)](const std::optional<qint64> &id) {
                 if (id)
                     setSelectedID(id);
                 done(id.has_value());
             });
}

// Hands out a copy, which a job can carry along while a reload replaces m_accounts.
std::optional<MailAccount> MailModel::account(const QString &id) const
{
    for (const MailAccount &account : m_accounts)
        if (account.id == id)
            return account;
    return std::nullopt;
}

// Counts the inboxes of all accounts, whatever the filter: two inboxes with 3 and 4 unread and
// another folder with 9 give 7.
int MailModel::unreadCount() const
{
    int count = 0;
    for (const MailFolder &folder : m_folders)
        if (folder.role == MailFolderRole::inbox)
            count += folder.unread;
    return count;
}

// Further pages come from a growing limit, not from an offset: with pages of 50, the query after
// one loadMore asks for the first 100 again.
MailQuery MailModel::currentQuery() const
{
    MailQuery query;
    query.accountID = m_accountFilter;
    query.words = m_searchText;
    query.limit = m_shownLimit;
    query.offset = 0;
    // A search spans every folder of the filtered account, or of all accounts.
    if (!m_searchText.isEmpty())
        return query;
    switch (m_box.kind) {
    case Box::allInboxes:
        query.role = MailFolderRole::inbox;
        break;
    case Box::drafts:
        // Drafts are part of every full snapshot; a limit of 0 makes reload skip the message
        // query. A search returns earlier and so finds mail even from the drafts box.
        query.limit = 0;
        break;
    case Box::folder:
        query.accountID = m_box.accountID;
        query.folder = m_box.path;
        break;
    }
    return query;
}

// Each call takes a new number. With reloads 7 and 8 in flight, 7 sees 8 in m_latestReload and
// returns a partly filled Snapshot; the comparison with m_reloadTurn keeps that from show, where
// its empty lists would wipe the screen.
void MailModel::reload()
{
    if (!m_store)
        return;
    const int turn = ++m_reloadTurn;
    m_latestReload->store(turn);
    const MailQuery query = currentQuery();
    storeJob(QStringLiteral("reload"), turn,
             [query, turn, latest = m_latestReload](MailStore &store) {
                 Snapshot snapshot;
                 // Once a newer reload was started (a later key of a search) this one's result
                 // would be dropped: it stops reading, also between its queries, which wait
                 // for each other on the store's lock.
                 const auto stale = [&] { return latest->load() != turn; };
                 if (stale())
                     return snapshot;
                 snapshot.accounts = store.accounts();
                 snapshot.folders = store.folders();
                 snapshot.drafts = store.drafts();
                 if (stale())
                     return snapshot;
                 if (query.limit > 0)
                     snapshot.messages = store.messages(query);
                 if (stale())
                     return snapshot;
                 snapshot.waiting = store.waitingOnYou(waitingLimit);
                 return snapshot;
             },
             [this, turn](const Snapshot &snapshot) {
                 // A newer reload is on its way.
                 if (turn == m_reloadTurn)
                     show(snapshot);
             });
}

// Signals go out field by field, so a slot of accountsChanged still sees the old folders. Whoever
// needs the whole new state should wait for reloaded, which comes last.
void MailModel::show(const Snapshot &snapshot)
{
    QStringList before;
    for (const MailAccount &account : m_accounts)
        before << account.id;
    assign(m_accounts, snapshot.accounts, &MailModel::accountsChanged);
    assign(m_folders, snapshot.folders, &MailModel::foldersChanged);
    assign(m_drafts, snapshot.drafts, &MailModel::draftsChanged);
    assign(m_messages, snapshot.messages, &MailModel::messagesChanged);
    assign(m_waiting, snapshot.waiting, &MailModel::waitingChanged);
    // A full list is taken to mean that more may follow: with a limit of 100, 100 messages give
    // true and 99 give false. On an exact fit the next loadMore finds nothing new and turns it
    // off.
    assign(m_hasMore, m_shownLimit > 0 && snapshot.messages.size() >= m_shownLimit, &MailModel::hasMoreChanged);
    // Being in either list is enough to stay selected. A mail that has left both, for instance
    // after a move, is deselected and its detail closed.
    if (m_selectedID) {
        const auto holds = [&](const QList<MailSummary> &list) {
            return std::any_of(list.begin(), list.end(), [&](const MailSummary &s) { return s.id == *m_selectedID; });
        };
        if (!holds(m_messages) && !holds(m_waiting))
            setSelectedID(std::nullopt);
    }
    QStringList after;
    for (const MailAccount &account : m_accounts)
        after << account.id;
    // Compares the ids in their order, so other changes to an account do not call watchAccounts,
    // while adding, removing or reordering accounts does.
    if (after != before)
        watchAccounts();
    Q_EMIT reloaded();
}

void MailModel::loadMore()
{
    if (!m_hasMore)
        return;
    // Switched off at once, so a second call before the answer arrives does not add another page.
    assign(m_hasMore, false, &MailModel::hasMoreChanged);
    m_shownLimit += pageSize;
    reload();
}

void MailModel::open()
{
    if (!m_selectedID || !m_store) {
        setDetail(std::nullopt);
        return;
    }
    const qint64 id = *m_selectedID;
    storeJob(QStringLiteral("open"), id, [id](MailStore &store) { return store.message(id); },
             [this, id](const std::optional<MailDetail> &detail) {
                 // The selection moved on meanwhile: neither shown nor marked read.
                 if (m_selectedID != id)
                     return;
                 setDetail(detail);
                 if (!detail || detail->summary.isRead)
                     return;
                 const MailSummary &summary = detail->summary;
                 // change brings the updated mail back through setDetail and not through open, so
                 // marking it read does not start this again.
                 change(MailChange::of(summary, MailChange::Kind::read, true), summary);
             });
}

// Restores what saveSteps wrote. A key that is no integer is skipped alone, whereas a value of the
// wrong type also discards the steps already read.
QHash<qint64, QString> MailModel::loadSteps()
{
    const QVariant stored = userDefaults().value(stepsKey);
    QHash<qint64, QString> steps;
    if (!stored.isValid())
        return steps;
    const QVariantMap map = stored.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        // One value of another kind makes the whole map unreadable.
        if (it.value().typeId() != QMetaType::QString)
            return {};
        if (const std::optional<qint64> id = Text::parseInteger(it.key()))
            steps.insert(*id, it.value().toString());
    }
    return steps;
}

// Keeps the steps with the highest ids: were storedSteps 2, the ids 4, 9 and 7 would leave 9 and
// 7. The stored map is replaced as a whole, so steps beyond the limit are gone at the next start.
void MailModel::saveSteps(const QHash<qint64, QString> &steps)
{
    QList<qint64> ids = steps.keys();
    std::sort(ids.begin(), ids.end(), std::greater<>());
    QVariantMap map;
    for (qsizetype i = 0; i < std::min<qsizetype>(ids.size(), storedSteps); ++i)
        map.insert(QString::number(ids[i]), steps.value(ids[i]));
    QSettings settings = userDefaults();
    settings.setValue(stepsKey, map);
}

} // namespace zelk
