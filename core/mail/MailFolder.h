// Mailboxes as the IMAP client lists them: the server's own name for later commands, a
// readable name, and the role (Inbox, Sent, ...) the rest of the mail system finds folders by.
#pragma once

#include "support/RawValue.h"

#include <QString>
#include <QStringList>

namespace zelk {

struct MailFolderRole : RawValueEnum<MailFolderRole>
{
    // Declaration order is the order folders are listed in (`rank`).
    enum Value : quint8 { inbox, sent, drafts, archive, trash, spam, other };
    static constexpr std::array<QStringView, 7> rawValues{u"inbox", u"sent", u"drafts", u"archive",
                                                          u"trash", u"spam", u"other"};

    constexpr MailFolderRole(Value v = other) : value(v) {}
    constexpr operator Value() const { return value; }
    int rank() const { return int(value); }

    // The Inbox by its name, then the special-use attributes (`flags`, already lower-cased),
    // then the last level of the decoded path (split at "/") against common names in English,
    // Portuguese and Spanish; `other` when nothing applies.
    static MailFolderRole from(const QStringList &flags, const QString &path);

    Value value;
};

struct IMAPFolder
{
    QString path; // as the server listed it (modified UTF-7, the server's delimiter)
    QString name; // the last level of the decoded path, for display
    MailFolderRole role;

    bool operator==(const IMAPFolder &other) const
    {
        return path == other.path && name == other.name && role.value == other.role.value;
    }
};

} // namespace zelk
