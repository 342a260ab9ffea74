// The store's queries over stored mail, its drafts and its queue of changes.
#include "mailstore/MailStore.h"

#include "mailstore/MailDatabase_p.h"
#include "support/Json.h"
#include "support/Text.h"

#include <QJsonArray>
#include <cmath>

namespace zelk {

namespace {

using Value = MailDatabase::Value;
using Row = MailDatabase::Row;

// The thirteen summary columns, always first and in this order.
constexpr std::string_view summaryColumns =
    "SELECT m.id, m.account, m.folder, m.uid, m.message_id, m.subject, m.from_name, m.from_address, m.date, "
    "m.snippet, m.is_read, m.is_flagged, m.has_attachments";
// One role can belong to several folders, hence IN. The subquery matches on m.account too, so a
// path that is Sent in one account does not pull in the same path of another. It needs the
// messages table aliased as m and takes one bound value, the role.
constexpr std::string_view inFolderOfRole =
    "m.folder IN (SELECT f.path FROM folders f WHERE f.account = m.account AND f.role = ?)";

// A stored snippet that still holds markup or a character reference is cleaned again.
QString preview(const QString &snippet)
{
    return snippet.contains(u'<') || snippet.contains(u'&') ? MIME::snippet(snippet, 200) : snippet;
}

// Reads columns 0 to 12 by position, so the order in summaryColumns and the field order of
// MailSummary must change together; a query that needs more appends its columns from 13 on. Dates
// are stored as seconds with a fraction, and rounding rather than truncating keeps the millisecond
// when the product lands just below a whole number.
MailSummary summary(const Row &row)
{
    return MailSummary{row.integer(0),
                       row.text(1),
                       row.text(2),
                       quint32(row.integer(3)),
                       row.text(4),
                       row.text(5),
                       MailAddress{row.text(6), row.text(7)},
                       QDateTime::fromMSecsSinceEpoch(std::llround(row.real(8) * 1000.0), Qt::UTC),
                       preview(row.text(9)),
                       row.integer(10) != 0,
                       row.integer(11) != 0,
                       row.integer(12) != 0};
}

// One entry that cannot be read empties the whole list, so a caller gets the complete recipients
// or none, not a part that looks complete. A missing key reads as an empty array and gives an
// empty list.
QList<MailAddress> addressList(const QJsonObject &recipients, const QString &key)
{
    QList<MailAddress> out;
    for (const QJsonValue &value : recipients.value(key).toArray()) {
        const auto address = MailAddress::fromJson(value.toObject());
        if (!address)
            return {};
        out << *address;
    }
    return out;
}

// Text that does not parse becomes an empty object, so a damaged recipients column costs the
// message its addresses but not the rest of its detail.
QJsonObject recipientsOf(const QString &json)
{
    return Json::parseObject(json.toUtf8()).value_or(QJsonObject());
}

QString compactJson(const QJsonObject &object)
{
    return Json::writeText(object, Json::compact);
}

} // namespace

QString MailStore::searchExpression(const QString &words)
{
    QStringList terms;
    // The star follows the closing quote, so each word matches by its beginning: `inv 2024`
    // becomes `"inv"* "2024"*`, and the space between the terms means both must match. Quotes
    // inside a word are removed because they would end the quoted term early. Blank input gives an
    // empty expression, which messages() takes as no search.
    for (QString word : Text::collapseWhiteSpace(words).split(u' ', Qt::SkipEmptyParts))
        terms << u'"' + word.remove(u'"') + QStringLiteral("\"*");
    return terms.join(u' ');
}

// Builds the statement from the filters that are set. The placeholders are positional, so each
// condition with a `?` must append its value in the same step, and the limit and offset come last.
// The caller's values are bound; the SQL text itself is made of fixed pieces.
QList<MailSummary> MailStore::messages(const MailQuery &query) const
{
    std::string sql(summaryColumns);
    sql += " FROM messages m";
    QStringList conditions;
    QList<Value> values;
    const QString expression = searchExpression(query.words);
    // The join is added just for a search, since an empty MATCH expression is not the same as no
    // condition. The search row shares its rowid with the message's id.
    if (!expression.isEmpty()) {
        sql += " JOIN message_search ON message_search.rowid = m.id";
        conditions << QStringLiteral("message_search MATCH ?");
        values << expression;
    }
    if (query.accountID) {
        conditions << QStringLiteral("m.account = ?");
        values << *query.accountID;
    }
    if (query.folder) {
        conditions << QStringLiteral("m.folder = ?");
        values << *query.folder;
    }
    if (query.role) {
        conditions << QString::fromLatin1(inFolderOfRole.data(), qsizetype(inFolderOfRole.size()));
        values << query.role->rawValue();
    }
    // The one filter without a placeholder, so nothing is appended to the values.
    if (query.unreadOnly)
        conditions << QStringLiteral("m.is_read = 0");
    if (!conditions.isEmpty())
        sql += " WHERE " + conditions.join(QStringLiteral(" AND ")).toStdString();
    sql += " ORDER BY m.date DESC LIMIT ? OFFSET ?";
    values << qint64(query.limit) << qint64(query.offset);

    std::lock_guard guard(m_lock);
    QList<MailSummary> out;
    try {
        m_database->query(sql, values, [&](const Row &row) { out << summary(row); });
    } catch (const MailError &) {
        // Rows collected before the error are dropped as well, so a caller does not take part of a
        // page for the whole.
        return {};
    }
    return out;
}

std::optional<MailDetail> MailStore::message(qint64 id) const
{
    std::lock_guard guard(m_lock);
    std::optional<MailDetail> out;
    try {
        // The extra columns continue the numbering after the summary's thirteen: recipients is 13,
        // text 14, html 15, attachments 16, in_reply_to 17 and refs 18. An unknown id yields no
        // row and leaves the result absent.
        m_database->query(std::string(summaryColumns) +
                              ", m.recipients, m.text, m.html, m.attachments, m.in_reply_to, m.refs "
                              "FROM messages m WHERE m.id = ?",
                          {id}, [&](const Row &row) {
                              const QJsonObject recipients = recipientsOf(row.text(13));
                              QList<MailAttachment> attachments;
                              // As with addresses, one unreadable entry drops the whole list.
                              // Attachments are asked for by index, and skipping a single entry
                              // would shift the ones after it.
                              if (const auto array = Json::parseStrict(row.text(16).toUtf8()); array && array->isArray()) {
                                  for (const QJsonValue &value : array->array()) {
                                      const auto attachment = MailAttachment::fromJson(value.toObject());
                                      if (!attachment) {
                                          attachments.clear();
                                          break;
                                      }
                                      attachments << *attachment;
                                  }
                              }
                              out = MailDetail{summary(row),
                                               addressList(recipients, QStringLiteral("to")),
                                               addressList(recipients, QStringLiteral("cc")),
                                               addressList(recipients, QStringLiteral("reply_to")),
                                               row.text(14),
                                               row.text(15),
                                               attachments,
                                               row.text(17),
                                               row.text(18)};
                          });
    } catch (const MailError &) {
        return std::nullopt;
    }
    return out;
}

std::optional<qint64> MailStore::messageWithID(const QString &messageID) const
{
    std::lock_guard guard(m_lock);
    std::optional<qint64> out;
    try {
        m_database->query("SELECT id FROM messages WHERE message_id = ? ORDER BY id DESC LIMIT 1", {messageID},
                          [&](const Row &row) { out = row.integer(0); });
    } catch (const MailError &) {
        return std::nullopt;
    }
    return out;
}

// The caller must hold m_lock, which also guards the cached set this fills from a const method.
QSet<QString> MailStore::correspondentsLocked() const
{
    // A cached set is returned without looking at the database, so newly stored Sent mail counts
    // only once m_knownCorrespondents has been reset.
    if (m_knownCorrespondents)
        return *m_knownCorrespondents;
    QSet<QString> out;
    try {
        m_database->query("SELECT m.recipients FROM messages m WHERE " + std::string(inFolderOfRole),
                          {MailFolderRole(MailFolderRole::sent).rawValue()}, [&](const Row &row) {
                              const QJsonObject recipients = recipientsOf(row.text(0));
                              for (const char *key : {"to", "cc"})
                                  for (const MailAddress &address : addressList(recipients, QString::fromLatin1(key)))
                                      out.insert(address.address.toLower());
                          });
    } catch (const MailError &) {
        out.clear();
    }
    m_knownCorrespondents = out;
    return out;
}

QSet<QString> MailStore::correspondents() const
{
    std::lock_guard guard(m_lock);
    return correspondentsLocked();
}

QList<MailSummary> MailStore::waitingOnYou(int limit) const
{
    // correspondents() takes m_lock itself and the mutex is not recursive, so this must run before
    // the guard below.
    QSet<QString> candidates = correspondents();
    // This takes the user's own addresses out of the unread rule alone; a flagged message from one
    // of them is still listed.
    for (const MailAccount &account : accounts())
        candidates.remove(account.address.toLower());

    QList<MailSummary> rows;
    {
        std::lock_guard guard(m_lock);
        try {
            // The sender is compared in code, against the lower-cased set, so the caller's limit
            // cannot go into the SQL: it would count unread mail that is filtered out afterwards.
            // The fixed cap bounds how many of the newest rows are read instead.
            m_database->query(std::string(summaryColumns) + " FROM messages m WHERE " + std::string(inFolderOfRole) +
                                  " AND (m.is_flagged != 0 OR m.is_read = 0) ORDER BY m.date DESC LIMIT 2000",
                              {MailFolderRole(MailFolderRole::inbox).rawValue()},
                              [&](const Row &row) { rows << summary(row); });
        } catch (const MailError &) {
            return {};
        }
    }
    QList<MailSummary> out;
    for (const MailSummary &row : rows) {
        // Tested before a row is added, so a limit of zero or less gives an empty list.
        if (out.size() >= limit)
            break;
        if (row.isFlagged || candidates.contains(row.from.address.toLower()))
            out << row;
    }
    return out;
}

// Drafts

void MailStore::save(const MailDraft &draft)
{
    std::lock_guard guard(m_lock);
    // The JSON holds the draft that is read back; the update time is repeated in its own column,
    // in seconds, so that drafts() can sort without parsing.
    m_database->write("INSERT OR REPLACE INTO drafts (id, account, json, updated) VALUES (?1, ?2, ?3, ?4)",
                      {draft.id, draft.accountID, compactJson(draft.toJson()),
                       double(draft.updated.toMSecsSinceEpoch()) / 1000.0});
}

QList<MailDraft> MailStore::drafts() const
{
    std::lock_guard guard(m_lock);
    QList<MailDraft> out;
    try {
        m_database->query("SELECT json FROM drafts ORDER BY updated DESC", {}, [&](const Row &row) {
            // A draft that cannot be read is skipped, and the others are still returned.
            if (const auto object = Json::parseObject(row.text(0).toUtf8()))
                if (auto draft = MailDraft::fromJson(*object))
                    out << std::move(*draft);
        });
    } catch (const MailError &) {
        return {};
    }
    return out;
}

std::optional<MailDraft> MailStore::draft(const QString &id) const
{
    // No guard here: drafts() takes the lock, and taking it twice on one thread would deadlock.
    for (const MailDraft &draft : drafts())
        if (draft.id == id)
            return draft;
    return std::nullopt;
}

void MailStore::removeDraft(const QString &id)
{
    std::lock_guard guard(m_lock);
    m_database->write("DELETE FROM drafts WHERE id = ?1", {id});
}

// Queued changes

void MailStore::apply(const MailChange &change, const MailSummary &summary)
{
    std::lock_guard guard(m_lock);
    // If the message's row is already gone, the update or delete matches nothing and the change is
    // still queued for the server.
    m_database->transaction([&] {
        switch (change.kind) {
        case MailChange::Kind::read:
            // Sets the wanted state rather than toggling it, so applying the same change twice
            // ends in the same place.
            m_database->write("UPDATE messages SET is_read = ?2 WHERE id = ?1", {summary.id, qint64(change.isOn ? 1 : 0)});
            break;
        case MailChange::Kind::flagged:
            m_database->write("UPDATE messages SET is_flagged = ?2 WHERE id = ?1", {summary.id, qint64(change.isOn ? 1 : 0)});
            break;
        case MailChange::Kind::move:
            // The mail leaves the local store; the next sync of the destination brings it back.
            m_database->write("DELETE FROM message_search WHERE rowid = ?1", {summary.id});
            // Goes by the same id as the search row above, since messages() joins the two by it.
            m_database->write("DELETE FROM messages WHERE id = ?1", {summary.id});
            break;
        }
        m_database->write("INSERT INTO changes (account, json) VALUES (?1, ?2)",
                          {change.accountID, compactJson(change.toJson())});
    });
}

void MailStore::queue(const MailChange &change)
{
    std::lock_guard guard(m_lock);
    m_database->write("INSERT INTO changes (account, json) VALUES (?1, ?2)",
                      {change.accountID, compactJson(change.toJson())});
}

QList<std::pair<qint64, MailChange>> MailStore::pendingChanges(const QString &accountID) const
{
    std::lock_guard guard(m_lock);
    QList<std::pair<qint64, MailChange>> out;
    try {
        // Queue ids give the order in which MailEngine::replay sends changes, and it stops at a
        // refusal that may pass later, so the sort matters. The result is a copy: the lock is
        // released on return, which lets replay call finishChange while it walks the list.
        m_database->query("SELECT id, json FROM changes WHERE account = ?1 ORDER BY id", {accountID}, [&](const Row &row) {
            if (const auto object = Json::parseObject(row.text(1).toUtf8()))
                if (auto change = MailChange::fromJson(*object))
                    out.append({row.integer(0), std::move(*change)});
        });
    } catch (const MailError &) {
        return {};
    }
    return out;
}

void MailStore::finishChange(qint64 id)
{
    std::lock_guard guard(m_lock);
    // Both rows go in one transaction, so no refusal count outlives its change.
    m_database->transaction([&] {
        m_database->write("DELETE FROM change_refusals WHERE change = ?1", {id});
        m_database->write("DELETE FROM changes WHERE id = ?1", {id});
    });
}

MailRefusals MailStore::countRefusal(qint64 id, const QDateTime &now)
{
    std::lock_guard guard(m_lock);
    MailRefusals out;
    m_database->transaction([&] {
        // The first refusal inserts the time with a count of 1; later ones raise the count and
        // leave the time alone. Refusals at 10:00, 10:05 and 10:10 give first 10:00 and passes 3.
        // MailEngine::replay weighs both numbers before giving up.
        m_database->write("INSERT INTO change_refusals (change, first, passes) VALUES (?1, ?2, 1) "
                          "ON CONFLICT (change) DO UPDATE SET passes = passes + 1",
                          {id, now.toMSecsSinceEpoch()});
        // Read back inside the same transaction, so the result includes this refusal and no other
        // store's write falls in between.
        m_database->query("SELECT first, passes FROM change_refusals WHERE change = ?1", {id}, [&](const Row &row) {
            // This time is stored as whole milliseconds, unlike the dates of messages and drafts,
            // which are in seconds.
            out.first = QDateTime::fromMSecsSinceEpoch(row.integer(0), Qt::UTC);
            out.passes = int(row.integer(1));
        });
    });
    return out;
}

} // namespace zelk
