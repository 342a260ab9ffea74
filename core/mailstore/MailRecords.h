// The records the mail store hands out and takes in: a stored folder with its unread count, a
// fetched message on its way into the store, and the filters, list rows and full messages of
// stored mail.
#pragma once

#include "mail/MIME.h"
#include "mail/MailFolder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace zelk {

// One folder of one account as the store lists it.
struct MailFolder
{
    QString accountID;
    QString path; // the mailbox path on the server
    QString name;
    MailFolderRole role;
    int unread = 0; // stored messages of the folder not read

    // Account id, a line feed, the path: unique across accounts.
    QString id() const { return accountID + u'\n' + path; }

    bool operator==(const MailFolder &other) const
    {
        return accountID == other.accountID && path == other.path && name == other.name &&
               role.value == other.role.value && unread == other.unread;
    }
};

// One message fetched from the server, for MailStore::insert.
struct MailRecord
{
    quint32 uid = 0;
    bool isRead = false; // the server's \Seen
    bool isFlagged = false; // the server's \Flagged
    ParsedMail mail;
};

// The Message-ID stored for a message without one: "zelk-<account>-<path>-<uid>".
inline QString substituteMessageID(const QString &accountID, const QString &path, quint32 uid)
{
    return QStringLiteral("zelk-") + accountID + u'-' + path + u'-' + QString::number(uid);
}

// The filter of MailStore::messages; every field optional.
struct MailQuery
{
    std::optional<QString> accountID;
    std::optional<QString> folder; // a folder path
    std::optional<MailFolderRole> role; // folders of this role, each in its own account
    bool unreadOnly = false;
    QString words; // search words, each a prefix
    int limit = 100;
    int offset = 0;

    bool operator==(const MailQuery &other) const
    {
        const bool sameRole = role.has_value() == other.role.has_value() && (!role || role->value == other.role->value);
        return accountID == other.accountID && folder == other.folder && sameRole && unreadOnly == other.unreadOnly &&
               words == other.words && limit == other.limit && offset == other.offset;
    }
};

// One stored message as lists show it; `id` is its row id, by which everything refers to it.
struct MailSummary
{
    qint64 id = 0;
    QString accountID;
    QString folder;
    quint32 uid = 0;
    QString messageID;
    QString subject;
    MailAddress from;
    QDateTime date;
    QString snippet;
    bool isRead = false;
    bool isFlagged = false;
    bool hasAttachments = false;

    bool operator==(const MailSummary &) const = default;
};

// One stored message in full.
struct MailDetail
{
    MailSummary summary;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QList<MailAddress> replyTo;
    QString text;
    QString html;
    QList<MailAttachment> attachments;
    QString inReplyTo;
    QString references;

    bool operator==(const MailDetail &) const = default;
};

} // namespace zelk
