// The one model behind every mail screen: the accounts and their folders, one page of the
// current list, the mail waiting on the user, the drafts, the open mail, the inline reply, the
// composer's draft, each account's last sync problem and the assistant's next steps. Lives on
// the main thread; the store is read and written on a worker pool of its own and the servers
// are reached on other threads (a watcher thread per account, a pool for the rest), results
// coming back by queued calls. A field notifies only on a real change; `box`, `selectedID` and
// `steps` act on every assignment.
#pragma once

#include "mail/IMAPClient.h"
#include "mail/MailConnection.h"
#include "mail/OutgoingMail.h"
#include "mailstore/MailStore.h"
#include "mailsync/MailEngine.h"
#include "support/ContinuousClock.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

class QThreadPool;

namespace zelk {

// The inline reply under the open mail; lives only in memory.
struct MailReply
{
    qint64 forID = 0; // the answered mail's row id
    MailDraft draft; // its body is the text typed (or written by the assistant)
    QString quoted; // put below the text when sending
    std::optional<QString> before; // the body before the assistant's last change
    QString lastAsk; // the instruction of that change
    bool isAsking = false; // the pane asks how the assistant should change the text
    QList<OutgoingAttachment> files;
    std::optional<QString> problem;

    bool operator==(const MailReply &) const = default;
};

// What the model is made with; every part has a default.
struct MailModelOptions
{
    // The support directory the store lives in; AIAccess's default when empty.
    QString directory;
    MailConnector connector; // MailStream's when empty
    MailPasswordLookup password; // MailKeychain's when empty
    // Keeps and forgets an account's password in place of the keychain (tests); called on a
    // worker. When empty, MailKeychain's calls that do not wait run on the main thread.
    std::function<void(const QString &password, const QString &accountID)> savePassword;
    std::function<void(const QString &accountID)> removePassword;
    const ContinuousClock *clock = nullptr; // the 15, 60 and 1500 s waits; the boot clock when null
    IMAPLimits imapLimits;
    SMTPLimits smtpLimits;
};

class MailModel : public QObject
{
    Q_OBJECT

public:
    // Which mailbox the list shows.
    struct Box
    {
        enum Kind : quint8 { allInboxes, drafts, folder };
        Kind kind = allInboxes;
        QString accountID; // folder only
        QString path; // folder only

        static Box inFolder(const QString &accountID, const QString &path) { return {folder, accountID, path}; }
        bool operator==(const Box &) const = default;
    };

    using Options = MailModelOptions;

    explicit MailModel(Options options = {}, QObject *parent = nullptr);
    // Stops every watcher and the supervisor and waits for the work under way.
    ~MailModel() override;
    // Blocks until the store's reads and writes under way have ended (quitting): a change the
    // user made is in the store before the process ends. The network's work is not waited for.
    void waitForStore();

    // The store once the worker opened it; nothing before, or when it could not be opened.
    MailStore *store() const { return m_store.get(); }
    bool hasStore() const { return m_store != nullptr; }

    const QList<MailAccount> &accounts() const { return m_accounts; }
    const QList<MailFolder> &folders() const { return m_folders; }
    const QList<MailSummary> &messages() const { return m_messages; }
    bool hasMore() const { return m_hasMore; }
    int shownLimit() const { return m_shownLimit; }
    int reloadTurn() const { return m_reloadTurn; }
    const QList<MailSummary> &waiting() const { return m_waiting; }
    const QHash<qint64, QString> &steps() const { return m_steps; }
    // Every assignment stores the map ("mailSteps").
    void setSteps(const QHash<qint64, QString> &steps);
    bool isSuggesting() const { return m_isSuggesting; }
    void setSuggesting(bool suggesting);
    const std::optional<qint64> &writingFor() const { return m_writingFor; }
    void setWritingFor(const std::optional<qint64> &id);
    const std::optional<QString> &assistProblem() const { return m_assistProblem; }
    void setAssistProblem(const std::optional<QString> &problem);
    const QList<MailDraft> &drafts() const { return m_drafts; }
    const std::optional<MailDetail> &detail() const { return m_detail; }
    bool isSyncing() const { return m_isSyncing; }
    const QHash<QString, QString> &problems() const { return m_problems; }
    const Box &box() const { return m_box; }
    // Every assignment clears the selection, shows 50 rows and reloads.
    void setBox(const Box &box);
    const std::optional<QString> &accountFilter() const { return m_accountFilter; }
    // A change clears the search and moves the box to that account's inbox (or all inboxes).
    void setAccountFilter(const std::optional<QString> &accountID);
    const QString &searchText() const { return m_searchText; }
    // Every assignment shows 50 rows and reloads; the selection stays while a list holds it.
    void setSearchText(const QString &text);
    const std::optional<qint64> &selectedID() const { return m_selectedID; }
    // Every assignment loads the selected mail into `detail` and marks it read.
    void setSelectedID(const std::optional<qint64> &id);
    const std::optional<MailDraft> &composing() const { return m_composing; }
    void setComposing(const std::optional<MailDraft> &draft);
    const std::optional<MailReply> &reply() const { return m_reply; }
    void setReply(const std::optional<MailReply> &reply);
    bool isAddingAccount() const { return m_isAddingAccount; }
    void setAddingAccount(bool adding);

    std::optional<MailAccount> account(const QString &id) const;
    // The sidebar badge: unread stored mail of every inbox-role folder, whatever the filter.
    int unreadCount() const;

    // Re-reads every list in the background; only the newest reload's result is applied.
    void reload();
    // 50 rows more, when the last page came back full.
    void loadMore();
    // The query of the current list.
    MailQuery currentQuery() const;

    static constexpr int pageSize = 50;
    static constexpr int waitingLimit = 100;
    static constexpr int storedSteps = 400;
    static QHash<qint64, QString> loadSteps();
    static void saveSteps(const QHash<qint64, QString> &steps);

    // Opens the stored mail with this Message-ID, looked up off this thread; `done` says whether
    // the store holds it.
    void openMessage(const QString &messageID, std::function<void(bool found)> done);

    // Sync (MailSync.cpp).
    // The supervisor: every 15 s each account's queued changes go out, then the lists reload.
    // Runs until stop(); stopping during a pause still flushes and reloads once.
    void run();
    void stop();
    bool isRunning() const { return m_supervisor.joinable(); }
    // Runs the supervisor while any of its owners lives: a window's new view, made before the
    // old one goes, keeps it going.
    void runWhile(QObject *owner);
    // Syncs every account once, one after the other.
    void refresh();
    // Tests the account with the password, keeps the password, stores the account and its
    // folders, then reloads; `done` gets nothing on success, else the error's text.
    void connect(const MailAccount &account, const QString &password,
                 std::function<void(const std::optional<QString> &error)> done);
    // Removes the account with its mail and password; its calls under way are cancelled and
    // whatever they stored afterwards goes too. `done` runs once all of it is gone.
    void remove(const MailAccount &account, std::function<void()> done = {});

    static constexpr double supervisorPeriod = 15;
    static constexpr double idleWait = 1500;
    static constexpr double errorPause = 60;

    // Changes, replies, drafts and sending (MailChanges.cpp).
    // Applies the change to the store and queues it, re-reads the open mail, reloads, flushes.
    void change(const MailChange &change, const MailSummary &summary);
    bool canMove(const MailSummary &summary, MailFolderRole role) const;
    void startReply(bool all);
    void undoReply();
    void openReplyInWindow();
    // Sends the reply's text as it is now; `done` hears whether it went.
    void sendReply(std::function<void(bool sent)> done = {});
    // `done` gets nothing when sent, else the error's text. A draft already being sent is not
    // sent again: `done` hears the outcome of the send under way.
    void send(const MailDraft &draft, const QList<OutgoingAttachment> &attachments,
              std::function<void(const std::optional<QString> &error)> done = {});
    // Whether the draft with this id (a reply's or the composer's) is being sent.
    bool isSending(const QString &draftID) const { return m_sends.contains(draftID); }
    void startNew();
    // Stores the draft (updated now); a failure is signalled by draftProblem() and reaches
    // `done` as the error's text (nothing when stored).
    void save(const MailDraft &draft, std::function<void(const std::optional<QString> &error)> done = {});
    void discard(const MailDraft &draft);
    // Asks where to save the attachment, downloads it and writes it there atomically.
    void save(const MailAttachment &attachment, const MailSummary &summary, std::function<void()> done = {});
    static QString joined(const QString &typed, const QString &quote);
    // The name the save panel starts with: the attachment name's last part, else "attachment".
    static QString saveName(const QString &attachmentName);

    // The save panel: a path, or nothing when cancelled. FileChooser when empty.
    std::function<std::optional<QString>(const QString &proposedName)> chooseSaveLocation;
    // Called on the store's worker at the start of each job ("open", "reload", ...) with its
    // label and number (the reload's turn, the mail's row id); tests hold a job here.
    std::function<void(const QString &job, qint64 number)> storeGate;

Q_SIGNALS:
    void storeChanged();
    void accountsChanged();
    void foldersChanged();
    void messagesChanged();
    void hasMoreChanged();
    void waitingChanged();
    void stepsChanged();
    void isSuggestingChanged();
    void writingForChanged();
    void assistProblemChanged();
    void draftsChanged();
    void detailChanged();
    void isSyncingChanged();
    void problemsChanged();
    void boxChanged();
    void accountFilterChanged();
    void searchTextChanged();
    void selectedIDChanged();
    void composingChanged();
    void replyChanged();
    void isAddingAccountChanged();
    // A reload's lists were applied.
    void reloaded();
    // A draft began or ended being sent.
    void sendingChanged();
    // The send of the draft with this id ended; `error` is empty when it went.
    void sendEnded(const QString &draftID, bool sent, const QString &error);
    // Storing a draft failed, with the store's text (for the composer).
    void draftProblem(const QString &draftID, const QString &text);
    // A queued change the server kept refusing was given up; the notice says what it kept.
    void changeGivenUp(const QString &notice);

private:
    struct Snapshot
    {
        QList<MailAccount> accounts;
        QList<MailFolder> folders;
        QList<MailDraft> drafts;
        QList<MailSummary> messages;
        QList<MailSummary> waiting;
    };
    // What an account's server work shares: its cancellation and the count of calls under way.
    struct AccountLink;
    struct Watcher;

    void show(const Snapshot &snapshot);
    void open();
    void setDetail(const std::optional<MailDetail> &detail);
    void setProblem(const QString &accountID, const std::optional<QString> &problem);
    void setSyncing(bool syncing);
    // Runs `work` on the store's worker (when there is a store), `done` back on this thread.
    template<typename Work, typename Done>
    void storeJob(const QString &label, qint64 number, Work work, Done done);
    // Runs `work` on the network pool, `done` back on this thread.
    template<typename Work, typename Done>
    void networkJob(Work work, Done done);

    // Sync.
    void watchAccounts();
    std::shared_ptr<AccountLink> link(const QString &accountID);
    std::unique_ptr<MailEngine> engine(const std::shared_ptr<AccountLink> &link) const;
    std::optional<QString> extraFolder(const QString &accountID) const;
    void publishExtraFolders();
    void flushAll();
    void flush(const MailAccount &account);
    void watch(const MailAccount &account, const std::shared_ptr<AccountLink> &link, std::stop_token stop);

    template<typename T, typename Signal>
    void assign(T &field, const T &value, Signal changed);

    Options m_options;
    std::unique_ptr<MailStore> m_store;
    QThreadPool *m_storePool = nullptr;
    QThreadPool *m_networkPool = nullptr;
    std::shared_ptr<std::atomic<bool>> m_closing = std::make_shared<std::atomic<bool>>(false);
    std::map<QString, std::unique_ptr<Watcher>> m_watchers;
    std::map<QString, std::shared_ptr<AccountLink>> m_links;
    QSet<QString> m_removing; // accounts whose removal is under way
    std::jthread m_supervisor;
    QSet<QObject *> m_supervisorOwners;
    // The extra folder of each account, for the watcher threads.
    mutable std::mutex m_extraLock;
    QHash<QString, QString> m_extra;

    QList<MailAccount> m_accounts;
    QList<MailFolder> m_folders;
    QList<MailSummary> m_messages;
    bool m_hasMore = false;
    int m_shownLimit = pageSize;
    int m_reloadTurn = 0;
    // The newest reload's turn, for the store's workers.
    std::shared_ptr<std::atomic<int>> m_latestReload = std::make_shared<std::atomic<int>>(0);
    QList<MailSummary> m_waiting;
    QHash<qint64, QString> m_steps;
    bool m_isSuggesting = false;
    std::optional<qint64> m_writingFor;
    std::optional<QString> m_assistProblem;
    QList<MailDraft> m_drafts;
    std::optional<MailDetail> m_detail;
    bool m_isSyncing = false;
    QHash<QString, QString> m_problems;
    Box m_box;
    std::optional<QString> m_accountFilter;
    QString m_searchText;
    std::optional<qint64> m_selectedID;
    std::optional<MailDraft> m_composing;
    std::optional<MailReply> m_reply;
    bool m_isAddingAccount = false;
    // The drafts being sent by id, with whoever waits for each outcome.
    QHash<QString, QList<std::function<void(const std::optional<QString> &)>>> m_sends;
};

} // namespace zelk
