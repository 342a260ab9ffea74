/*
 * Keeps accounts, folders and messages in one SQLite file and reconciles them with what a sync
 * fetched. Calls from outside take m_lock; foldersLocked, queuedLocked and deleteFolderMessages
 * expect it to be held. Rows of message_search carry the row id of their message, but the schema
 * does not tie the two tables together, so code that deletes messages clears their index rows
 * first, in the same transaction. Changes still queued for the server win over the flags it
 * reports and keep moved messages from being inserted again. Adding or deleting messages also
 * resets m_knownCorrespondents.
 */
#include "mailstore/MailStore.h"

#include "mailstore/MailDatabase_p.h"
#include "support/Errors.h"
#include "support/Json.h"
#include "support/SupportDirectory.h"
#include "support/Text.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <algorithm>
#include <string>
#include <tuple>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk {

namespace {

// Message row ids are never reused (AUTOINCREMENT): state elsewhere is keyed by them.
constexpr const char *schema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (id TEXT PRIMARY KEY, json TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS folders (
    account TEXT NOT NULL, path TEXT NOT NULL, name TEXT NOT NULL, role TEXT NOT NULL,
    uid_validity INTEGER NOT NULL DEFAULT 0, last_uid INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (account, path));
CREATE TABLE IF NOT EXISTS messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL, folder TEXT NOT NULL, uid INTEGER NOT NULL,
    message_id TEXT NOT NULL, subject TEXT NOT NULL, from_name TEXT NOT NULL, from_address TEXT NOT NULL,
    date REAL NOT NULL, snippet TEXT NOT NULL, is_read INTEGER NOT NULL, is_flagged INTEGER NOT NULL,
    has_attachments INTEGER NOT NULL, recipients TEXT NOT NULL, text TEXT NOT NULL, html TEXT NOT NULL,
    attachments TEXT NOT NULL, in_reply_to TEXT NOT NULL, refs TEXT NOT NULL,
    UNIQUE (account, folder, uid));
CREATE INDEX IF NOT EXISTS messages_by_date ON messages (account, folder, date DESC);
CREATE VIRTUAL TABLE IF NOT EXISTS message_search USING fts5(subject, sender, body, tokenize = 'unicode61 remove_diacritics 2');
CREATE TABLE IF NOT EXISTS drafts (id TEXT PRIMARY KEY, account TEXT NOT NULL, json TEXT NOT NULL, updated REAL NOT NULL);
CREATE TABLE IF NOT EXISTS changes (id INTEGER PRIMARY KEY, account TEXT NOT NULL, json TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS change_refusals (change INTEGER PRIMARY KEY, first INTEGER NOT NULL, passes INTEGER NOT NULL);
)sql";

using Value = MailDatabase::Value;
using Row = MailDatabase::Row;

QString compactJson(const QJsonValue &value)
{
    return Json::writeText(value, Json::compact);
}

QJsonArray addressArray(const QList<MailAddress> &addresses)
{
    QJsonArray array;
    for (const MailAddress &address : addresses)
        array.append(address.toJson());
    return array;
}

// Full-text rows per statement; a batch of the sync fits in one.
constexpr qsizetype searchRowsPerStatement = 32;

// Flags are stored as 0 or 1, which the queries rely on, as in "is_read = 0".
qint64 bit(bool on)
{
    return on ? 1 : 0;
}

} // namespace

// The order matters: the directory, the file, the connection, its settings, then the tables. The
// schema runs at every opening and its statements all say IF NOT EXISTS, so an existing table is
// left as it is; a column added to the schema text alone would not reach a store already on disk.
MailStore::MailStore(const QString &directory, const Clock &clock) : m_clock(clock)
{
    const QString folder = QDir(directory).filePath(QStringLiteral("mail"));
    SupportDirectory::ensure(folder);
    m_url = QDir(folder).filePath(QStringLiteral("mail.sqlite"));
    const QByteArray path = QFile::encodeName(m_url);
    // Made owner-only before SQLite first opens it, so the file is never readable by others.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Closed before SQLite opens the file: closing any descriptor of a file drops the POSIX locks
    // the process holds on it, and SQLite's would be among them.
    if (fd >= 0)
        ::close(fd);
    m_database = std::make_unique<MailDatabase>(m_url);
    // The mode given to open counts only for a file it creates; one that already existed with
    // wider permissions is narrowed here.
    if (::chmod(path.constData(), 0600) != 0)
        throw FileError::fromErrno(m_url, errno);
    m_database->query("PRAGMA journal_mode=WAL", {}, {});
    // With the write-ahead log a commit need not wait for the disk: a power cut may lose the
    // last batches (fetched again at the next sync) but never leaves the file inconsistent.
    m_database->write("PRAGMA synchronous=NORMAL");
    // A sync writes about 15 MB per 1,000 messages: checkpointed every 32 MB rather than every
    // 4 MB, the pages many batches touch (the search index, the tables' last pages) reach the
    // file once, and the disk is flushed once per checkpoint, on the checkpoint's own thread.
    // The log is cut back to 8 MB after.
    m_database->checkpointInBackground();
    m_database->query("PRAGMA journal_size_limit=8388608", {}, {});
    m_database->script(schema);
}

MailStore::~MailStore() = default;

// Accounts

QList<MailAccount> MailStore::accounts() const
{
    std::lock_guard guard(m_lock);
    QList<MailAccount> out;
    try {
        m_database->query("SELECT json FROM accounts ORDER BY rowid", {}, [&](const Row &row) {
            // A row that no longer parses is skipped, and the other accounts are still listed.
            if (const auto object = Json::parseObject(row.text(0).toUtf8()))
                if (auto account = MailAccount::fromJson(*object))
                    out.append(std::move(*account));
        });
    } catch (const MailError &) {
        // A failed read also drops the rows gathered so far, so the caller gets an empty list and
        // not a partial one. An empty result therefore does not prove that there are no accounts.
        return {};
    }
    return out;
}

void MailStore::save(const MailAccount &account)
{
    std::lock_guard guard(m_lock);
    m_database->write("INSERT OR REPLACE INTO accounts (id, json) VALUES (?1, ?2)",
                      {account.id, compactJson(account.toJson())});
}

// Deletes everything stored under the account in one transaction, so a failure part of the way
// leaves the account whole.
void MailStore::remove(const QString &accountID)
{
    std::lock_guard guard(m_lock);
    m_database->transaction([&] {
        m_knownCorrespondents.reset();
        // The index rows and the refusals are found through messages and changes, so they must go
        // before the rows of those two tables; afterwards the subqueries would find nothing and
        // the rows would stay behind.
        m_database->write("DELETE FROM message_search WHERE rowid IN (SELECT id FROM messages WHERE account = ?1)",
                          {accountID});
        m_database->write("DELETE FROM change_refusals WHERE change IN (SELECT id FROM changes WHERE account = ?1)",
                          {accountID});
        for (const char *sql : {"DELETE FROM messages WHERE account = ?1", "DELETE FROM folders WHERE account = ?1",
                                "DELETE FROM drafts WHERE account = ?1", "DELETE FROM changes WHERE account = ?1",
                                "DELETE FROM accounts WHERE id = ?1"})
            m_database->write(sql, {accountID});
    });
}

// Folders

QList<MailFolder> MailStore::foldersLocked(const std::optional<QString> &accountID) const
{
    QList<MailFolder> out;
    const auto read = [&](const Row &row) {
        // A role text that fromRawValue does not know is listed as "other", so the folder still
        // appears.
        const auto role = MailFolderRole::fromRawValue(row.text(3));
        out.append(MailFolder{row.text(0), row.text(1), row.text(2), role.value_or(MailFolderRole::other),
                              int(row.integer(4))});
    };
    // Unread messages are counted by a subquery per folder, so a folder without any is still
    // listed, with 0.
    constexpr std::string_view select =
        "SELECT f.account, f.path, f.name, f.role, (SELECT COUNT(*) FROM messages m "
        "WHERE m.account = f.account AND m.folder = f.path AND m.is_read = 0) FROM folders f ";
    try {
        if (accountID)
            m_database->query(std::string(select) + "WHERE f.account = ?1 ORDER BY f.account, f.name", {*accountID}, read);
        else
            m_database->query(std::string(select) + "ORDER BY f.account, f.name", {}, read);
    } catch (const MailError &) {
        return {};
    }
    // Sorted again by the role's rank and then by code point, neither of which the SQL order
    // knows. The sort is stable, so folders equal in both keep the order by account from the
    // query: two inboxes of the same name stay with the lower account id first.
    std::stable_sort(out.begin(), out.end(), [](const MailFolder &a, const MailFolder &b) {
        if (a.role.rank() != b.role.rank())
            return a.role.rank() < b.role.rank();
        return Text::codePointLess(a.name, b.name);
    });
    return out;
}

QList<MailFolder> MailStore::folders(const std::optional<QString> &accountID) const
{
    std::lock_guard guard(m_lock);
    return foldersLocked(accountID);
}

// When several folders share the role, the first in the order of foldersLocked wins, which is the
// one with the lowest name. Nothing is returned when no folder has the role, and also when the
// read failed.
std::optional<MailFolder> MailStore::folder(const QString &accountID, MailFolderRole role) const
{
    std::lock_guard guard(m_lock);
    for (const MailFolder &folder : foldersLocked(accountID))
        if (folder.role.value == role.value)
            return folder;
    return std::nullopt;
}

// Empties a folder but leaves its row in folders to the caller. It opens no transaction of its
// own, so it has to run inside one, or a failure between the two deletes would leave messages that
// search cannot find.
void MailStore::deleteFolderMessages(const QString &accountID, const QString &path)
{
    m_knownCorrespondents.reset();
    m_database->write("DELETE FROM message_search WHERE rowid IN "
                      "(SELECT id FROM messages WHERE account = ?1 AND folder = ?2)",
                      {accountID, path});
    m_database->write("DELETE FROM messages WHERE account = ?1 AND folder = ?2", {accountID, path});
}

// Makes the stored folders match the given list. With A and B stored and B and C listed, C is
// inserted, B gets its new name and role, and A goes together with its messages. An empty list
// therefore removes all folders of the account and their messages.
void MailStore::saveFolders(const QList<IMAPFolder> &folders, const QString &accountID)
{
    std::lock_guard guard(m_lock);
    m_database->transaction([&] {
        QSet<QString> stored;
        m_database->query("SELECT path FROM folders WHERE account = ?1", {accountID},
                          [&](const Row &row) { stored.insert(row.text(0)); });
        QSet<QString> listed;
        for (const IMAPFolder &folder : folders) {
            // Updated in place and not replaced, so a known folder keeps uid_validity and
            // last_uid. Were they reset to 0, the next syncState would see another validity and
            // delete the folder's messages.
            m_database->write("INSERT INTO folders (account, path, name, role) VALUES (?1, ?2, ?3, ?4) "
                              "ON CONFLICT (account, path) DO UPDATE SET name = excluded.name, role = excluded.role",
                              {accountID, folder.path, folder.name, folder.role.rawValue()});
            listed.insert(folder.path);
        }
        for (const QString &path : stored) {
            if (listed.contains(path))
                continue;
            deleteFolderMessages(accountID, path);
            m_database->write("DELETE FROM folders WHERE account = ?1 AND path = ?2", {accountID, path});
        }
    });
}

// Messages and sync state

quint32 MailStore::syncState(const QString &accountID, const QString &path, quint32 uidValidity)
{
    std::lock_guard guard(m_lock);
    quint32 lastUID = 0;
    m_database->transaction([&] {
        std::optional<qint64> storedValidity;
        m_database->query("SELECT uid_validity, last_uid FROM folders WHERE account = ?1 AND path = ?2",
                          {accountID, path}, [&](const Row &row) {
                              storedValidity = row.integer(0);
                              lastUID = quint32(row.integer(1));
                          });
        // IMAP UIDs mean something only while the folder's UIDVALIDITY stays the same. With 7
        // stored and a last UID of 120, a server reporting 7 gets 120 back and nothing changes;
        // one reporting 8 has the messages deleted, 8 stored and 0 returned, so the folder is
        // fetched from the start.
        if (storedValidity && *storedValidity == qint64(uidValidity))
            return;
        // Undoes the value the query may have read above. For a folder without a row the result is
        // 0 as well, and the UPDATE below matches nothing.
        lastUID = 0;
        deleteFolderMessages(accountID, path);
        m_database->write("UPDATE folders SET uid_validity = ?3, last_uid = 0 WHERE account = ?1 AND path = ?2",
                          {accountID, path, qint64(uidValidity)});
    });
    return lastUID;
}

// Asks the same as syncState but changes nothing. No value means an unknown folder or another
// validity; 0 means the folder matches but has no UID recorded yet. A database error is passed on
// to the caller.
std::optional<quint32> MailStore::lastUID(const QString &accountID, const QString &path, quint32 uidValidity) const
{
    std::lock_guard guard(m_lock);
    std::optional<quint32> out;
    m_database->query("SELECT uid_validity, last_uid FROM folders WHERE account = ?1 AND path = ?2", {accountID, path},
                      [&](const Row &row) {
                          if (row.integer(0) == qint64(uidValidity))
                              out = quint32(row.integer(1));
                      });
    return out;
}

// A failed read gives an empty set, which the caller cannot tell from a folder without messages.
QSet<quint32> MailStore::storedUIDs(const QString &accountID, const QString &path) const
{
    std::lock_guard guard(m_lock);
    QSet<quint32> out;
    try {
        m_database->query("SELECT uid FROM messages WHERE account = ?1 AND folder = ?2", {accountID, path},
                          [&](const Row &row) { out.insert(quint32(row.integer(0))); });
    } catch (const MailError &) {
        return {};
    }
    return out;
}

// UIDs that are not stored delete nothing, so the list may name messages already gone. All of them
// go in one transaction.
void MailStore::remove(const QList<quint32> &uids, const QString &accountID, const QString &path)
{
    std::lock_guard guard(m_lock);
    m_database->transaction([&] {
        m_knownCorrespondents.reset();
        for (quint32 uid : uids) {
            const QList<Value> values{accountID, path, qint64(uid)};
            m_database->write("DELETE FROM message_search WHERE rowid IN "
                              "(SELECT id FROM messages WHERE account = ?1 AND folder = ?2 AND uid = ?3)",
                              values);
            m_database->write("DELETE FROM messages WHERE account = ?1 AND folder = ?2 AND uid = ?3", values);
        }
    });
}

void MailStore::updateFlags(const QList<IMAPMessage> &messages, const QString &accountID, const QString &path)
{
    // Needed beyond saving work: for an empty list minmax_element returns the end iterator, which
    // is dereferenced below.
    if (messages.isEmpty())
        return;
    std::lock_guard guard(m_lock);
    // Only rows whose flags differ are written: a sync with nothing new writes nothing.
    const auto [low, high] = std::minmax_element(messages.begin(), messages.end(),
                                                 [](const IMAPMessage &a, const IMAPMessage &b) { return a.uid < b.uid; });
    // One query reads the whole span of UIDs instead of one query per message. For UIDs 5 and 9 a
    // stored 7 is read too, but the loop below looks up only the given UIDs and never touches it.
    QHash<quint32, std::pair<bool, bool>> stored;
    stored.reserve(messages.size());
    m_database->query("SELECT uid, is_read, is_flagged FROM messages WHERE account = ?1 AND folder = ?2 "
                      "AND uid BETWEEN ?3 AND ?4",
                      {accountID, path, qint64(low->uid), qint64(high->uid)}, [&](const Row &row) {
                          stored.insert(quint32(row.integer(0)), {row.integer(1) != 0, row.integer(2) != 0});
                      });
    // The server's states may predate a change made here since and not sent yet.
    const Queued queued = queuedLocked(accountID, path);
    QList<std::tuple<quint32, bool, bool>> changed;
    for (const IMAPMessage &message : messages) {
        const auto found = stored.constFind(message.uid);
        // Not stored, so there is no flag to update; adding messages is left to insert.
        if (found == stored.constEnd())
            continue;
        // The queued state replaces the server's where there is one. If UID 12 was marked read
        // here and the server still says unread, isRead is true, which equals the stored row, so
        // nothing is written and the mark stays.
        const bool isRead = queued.read.value(message.uid, message.isRead());
        const bool isFlagged = queued.flagged.value(message.uid, message.isFlagged());
        if (*found != std::pair(isRead, isFlagged))
            changed.append({message.uid, isRead, isFlagged});
    }
    if (changed.isEmpty())
        return;
    m_database->transaction([&] {
        for (const auto &[uid, isRead, isFlagged] : changed)
            m_database->write("UPDATE messages SET is_read = ?4, is_flagged = ?5 "
                              "WHERE account = ?1 AND folder = ?2 AND uid = ?3",
                              {accountID, path, qint64(uid), bit(isRead), bit(isFlagged)});
    });
}

// Collects what the account's queued changes mean for one folder, so that updateFlags and insert
// can put them above the server's view. The changes are read in the order of their ids and a later
// one overwrites an earlier one: read on, then read off for the same UID ends as off.
MailStore::Queued MailStore::queuedLocked(const QString &accountID, const QString &path) const
{
    Queued queued;
    m_database->query("SELECT json FROM changes WHERE account = ?1 ORDER BY id", {accountID}, [&](const Row &row) {
        const auto object = Json::parseObject(row.text(0).toUtf8());
        const std::optional<MailChange> change = object ? MailChange::fromJson(*object) : std::nullopt;
        // Changes that do not parse are passed over, as are those of the account's other folders.
        if (!change || change->folder != path)
            return;
        switch (change->kind) {
        case MailChange::Kind::move:
            // A move without a UID is remembered by Message-ID, and insert checks both sets. Read
            // and flagged changes without a UID are left out, since their maps are keyed by UID.
            if (change->uid)
                queued.movedUIDs.insert(*change->uid);
            else
                queued.movedMessageIDs.insert(change->messageID);
            break;
        case MailChange::Kind::read:
            if (change->uid)
                queued.read.insert(*change->uid, change->isOn);
            break;
        case MailChange::Kind::flagged:
            if (change->uid)
                queued.flagged.insert(*change->uid, change->isOn);
            break;
        }
    });
    return queued;
}

// Adds fetched messages and their index rows in one transaction. Messages already stored keep
// their row and flags. last_uid is not moved here; that is setLastUID's part.
void MailStore::insert(const QList<MailRecord> &records, const QString &accountID, const QString &path)
{
    std::lock_guard guard(m_lock);
    // The full-text rows go in several per statement: the index writes its pending terms at every
    // statement, so one row per statement would cost an index segment per message.
    QList<Value> search;
    const auto insertSearchRows = [&] {
        if (search.isEmpty())
            return;
        std::string sql = "INSERT INTO message_search (rowid, subject, sender, body) VALUES (?, ?, ?, ?)";
        // The first row is already in the text, so the loop starts at 1: 12 values make three
        // rows, one from the text and two from the loop.
        for (qsizetype row = 1; row < search.size() / 4; ++row)
            sql += ", (?, ?, ?, ?)";
        m_database->write(sql, search);
        search.clear();
    };
    m_database->transaction([&] {
        m_knownCorrespondents.reset();
        const Queued queued = queuedLocked(accountID, path);
        for (const MailRecord &record : records) {
            const ParsedMail &mail = record.mail;
            // Worked out before the check below, which compares it with the queued moves; a
            // message without an ID is stored under, and compared by, its substitute, such as
            // "zelk-A1-INBOX-42".
            const QString messageID = mail.messageID.isEmpty()
                                          ? substituteMessageID(accountID, path, record.uid)
                                          : mail.messageID;
            // The move was made here but is still queued, so the server goes on listing the
            // message in its old folder. Inserting it would bring it back there.
            if (queued.movedUIDs.contains(record.uid) || queued.movedMessageIDs.contains(messageID))
                continue;
            const QString fromName = mail.from ? mail.from->name : QString();
            const QString fromAddress = mail.from ? mail.from->address : QString();
            // A message without a date counts as arriving now. The column holds Unix seconds with
            // a fraction, 1700000000123 ms becoming 1700000000.123, and not the seconds since 2001
            // of the JSON columns.
            const QDateTime date = mail.date.value_or(m_clock.now());
            const QJsonObject recipients{{QStringLiteral("to"), addressArray(mail.to)},
                                         {QStringLiteral("cc"), addressArray(mail.cc)},
                                         {QStringLiteral("reply_to"), addressArray(mail.replyTo)}};
            QJsonArray attachments;
            for (const MailAttachment &attachment : mail.attachments)
                attachments.append(attachment.toJson());
            // Set only when a row was really inserted: on a conflict DO NOTHING returns no row.
            // The id then stays empty and the message is skipped, so it does not get a second
            // index row.
            std::optional<qint64> id;
            m_database->query(
                "INSERT INTO messages (account, folder, uid, message_id, subject, from_name, from_address, date, "
                "snippet, is_read, is_flagged, has_attachments, recipients, text, html, attachments, in_reply_to, refs) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18) "
                "ON CONFLICT (account, folder, uid) DO NOTHING RETURNING id",
                {accountID, path, qint64(record.uid), messageID, mail.subject, fromName, fromAddress,
                 double(date.toMSecsSinceEpoch()) / 1000.0,
                 MIME::snippet(mail.text.isEmpty() ? mail.html : mail.text, 200), bit(record.isRead),
                 bit(record.isFlagged), bit(!mail.attachments.isEmpty()), compactJson(recipients), mail.text,
                 mail.html, compactJson(attachments), mail.inReplyTo, mail.references},
                [&](const Row &row) { id = row.integer(0); });
            if (!id)
                continue;
            // Four values per message, in the column order of the INSERT above. The first makes
            // the message's id the index rowid, by which the deletions find it.
            search.append(*id);
            search.append(mail.subject);
            // Name and address share one column, so a search word can match either.
            search.append(fromName + u' ' + fromAddress);
            search.append(mail.text);
            // A full statement binds 32 × 4 = 128 values. The test for equality works because
            // values are added four at a time and the list is emptied at the limit.
            if (search.size() == searchRowsPerStatement * 4)
                insertSearchRows();
        }
        // Writes what is left over: 70 new messages go as 32, 32 and 6. It must stay inside the
        // transaction, so that messages and index rows are committed together.
        insertSearchRows();
    });
}

// Only ever raises the mark: with 120 stored, a call with 90 leaves 120. Going back to 0 is left
// to syncState, when the validity changes. A folder that is not stored is not created.
void MailStore::setLastUID(quint32 uid, const QString &accountID, const QString &path)
{
    std::lock_guard guard(m_lock);
    m_database->write("UPDATE folders SET last_uid = max(last_uid, ?3) WHERE account = ?1 AND path = ?2",
                      {accountID, path, qint64(uid)});
}

} // namespace zelk
