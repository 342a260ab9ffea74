// The records the mail store hands out and takes in: a stored folder with its unread count, and
// a fetched message on its way into the store.
#pragma once

#include "mail/MIME.h"
#include "mail/MailFolder.h"

#include <QString>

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

} // namespace zelk
