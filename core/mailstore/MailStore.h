// The one way into stored mail: `mail.sqlite` in the support directory's "mail" folder, holding
// accounts, folders with their sync state, messages with their full-text rows, drafts and the
// changes waiting for the server. The application, the sync engine and every mail tool call of
// the server open their own store on the same file; SQLite's locking (write-ahead log, a busy
// time-out) keeps them apart, and each store's own lock keeps its threads apart. Reads never
// throw (a database error reads as nothing); writes throw MailError::refused.
#pragma once

#include "mail/IMAPClient.h"
#include "mail/MailError.h"
#include "mailstore/MailAccount.h"
#include "mailstore/MailChange.h"
#include "mailstore/MailDraft.h"
#include "mailstore/MailRecords.h"
#include "support/Clock.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zelk {

class MailDatabase;

// How often the server has refused a queued change, one count per replay, and when it first did.
struct MailRefusals
{
    QDateTime first;
    int passes = 0;
};

class MailStore
{
public:
    // Opens or creates the database in `directory`/mail (the folder made 0700, the file set to
    // 0600 at every open), in write-ahead mode, and creates what the schema lacks. Throws
    // FileError for the folder and the file's mode, MailError::refused for the database.
    explicit MailStore(const QString &directory, const Clock &clock = Clock::system());
    ~MailStore();
    MailStore(const MailStore &) = delete;
    MailStore &operator=(const MailStore &) = delete;

    // The database file.
    const QString &url() const { return m_url; }

    // Accounts, in the order they were saved (saving again moves one to the end).
    QList<MailAccount> accounts() const;
    void save(const MailAccount &account);
    // Everything stored for the account (folders, messages, search rows, drafts, changes); not
    // its password.
    void remove(const QString &accountID);

    // The account's folders (every account's when absent) with unread counts: by role (inbox
    // first), then by name in code-point order, then by account id.
    QList<MailFolder> folders(const std::optional<QString> &accountID = std::nullopt) const;
    std::optional<MailFolder> folder(const QString &accountID, MailFolderRole role) const;
    // Makes the account's stored folders those of the list. A listed path keeps its messages and
    // sync state (only name and role change); a path no longer listed goes with its messages.
    void saveFolders(const QList<IMAPFolder> &folders, const QString &accountID);

    // The highest UID taken in when the folder's UIDVALIDITY is still `uidValidity`; otherwise
    // the folder's messages go, the new value is recorded, and 0.
    quint32 syncState(const QString &accountID, const QString &path, quint32 uidValidity);
    // The same high-water mark, read only: none when the folder was never synced under
    // `uidValidity`.
    std::optional<quint32> lastUID(const QString &accountID, const QString &path, quint32 uidValidity) const;
    QSet<quint32> storedUIDs(const QString &accountID, const QString &path) const;
    void remove(const QList<quint32> &uids, const QString &accountID, const QString &path);
    // Takes the server's read and flagged states, except those a queued change sets.
    void updateFlags(const QList<IMAPMessage> &messages, const QString &accountID, const QString &path);
    // Stores the records not stored yet, with their search rows, in one transaction; a UID
    // already stored keeps its row (and its read state) as it is, and mail a queued move takes
    // out of the folder stays out (a sync that listed it before the move brings it back).
    void insert(const QList<MailRecord> &records, const QString &accountID, const QString &path);
    // Raises the folder's high-water mark; a smaller UID changes nothing.
    void setLastUID(quint32 uid, const QString &accountID, const QString &path);

    // Stored mail matching the query, newest first, paged by its limit and offset.
    QList<MailSummary> messages(const MailQuery &query) const;
    std::optional<MailDetail> message(qint64 id) const;
    // The row of the stored mail with this Message-ID (without angle brackets), the newest row
    // when several folders hold it.
    std::optional<qint64> messageWithID(const QString &messageID) const;
    // The lower-cased addresses the user has written to (To and Cc of mail in Sent folders).
    QSet<QString> correspondents() const;
    // Inbox mail waiting on the user, newest first: every flagged one, and unread ones from
    // people the user writes to (never the user's own addresses).
    QList<MailSummary> waitingOnYou(int limit) const;
    // Search words as a full-text expression: each word quoted (its double quotes removed), the
    // last token a prefix; all required. The expression is only ever bound, never pasted.
    static QString searchExpression(const QString &words);

    // Drafts, most recently updated first, across accounts.
    void save(const MailDraft &draft);
    QList<MailDraft> drafts() const;
    std::optional<MailDraft> draft(const QString &id) const;
    void removeDraft(const QString &id);

    // Changes the stored message of `summary` (by its row id) and queues `change`, both in one
    // transaction: a failure leaves neither.
    void apply(const MailChange &change, const MailSummary &summary);
    // Queues a change without touching stored messages (undo: the rows follow at the next sync).
    void queue(const MailChange &change);
    // The account's queued changes with their queue ids, oldest first; unreadable ones left out.
    QList<std::pair<qint64, MailChange>> pendingChanges(const QString &accountID) const;
    // Removes the queued change, and what was counted of its refusals.
    void finishChange(qint64 id);
    // Counts one more replay of the queued change `id` that the server refused, at `now`;
    // returns every refusal counted so far and when the first was. Throws on failure.
    MailRefusals countRefusal(qint64 id, const QDateTime &now);

private:
    // What the changes still queued for `path` make of its mail: the UIDs (and, for changes
    // found by Message-ID, the ids) moved out, and the read and flagged states set last.
    struct Queued
    {
        QSet<quint32> movedUIDs;
        QSet<QString> movedMessageIDs;
        QHash<quint32, bool> read;
        QHash<quint32, bool> flagged;
    };
    Queued queuedLocked(const QString &accountID, const QString &path) const;
    QSet<QString> correspondentsLocked() const;
    QList<MailFolder> foldersLocked(const std::optional<QString> &accountID) const;
    void deleteFolderMessages(const QString &accountID, const QString &path);

    mutable std::mutex m_lock;
    std::unique_ptr<MailDatabase> m_database;
    mutable std::optional<QSet<QString>> m_knownCorrespondents;
    QString m_url;
    const Clock &m_clock;
};

} // namespace zelk
