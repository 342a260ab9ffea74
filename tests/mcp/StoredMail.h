// A mail store for the mail tools' tests: one account, "me@example.com", and in its Inbox one
// mail from Ana.
#pragma once

#include "mailstore/MailStore.h"

namespace zelk::test {

// Stores the mail and returns its id as the tools show it.
inline QString storeOneMail(const QString &support, const QString &subject, const QString &text)
{
    MailStore mail(support);
    const QString accountID = QStringLiteral("3C0B0E7A-2D1F-4C55-9E8A-61D0F4B2A901");
    const MailServer imap{QStringLiteral("127.0.0.1"), 993, MailSecurity::tls};
    mail.save(MailAccount::make(accountID, QStringLiteral("Me"), QStringLiteral("me@example.com"), std::nullopt,
                                std::nullopt, imap, imap, false));
    mail.saveFolders({IMAPFolder{QStringLiteral("INBOX"), QStringLiteral("INBOX"), MailFolderRole::inbox}}, accountID);
    MailRecord record;
    record.uid = 1;
    record.mail.subject = subject;
    record.mail.from = MailAddress{QStringLiteral("Ana"), QStringLiteral("ana@example.org")};
    record.mail.messageID = QStringLiteral("one@example.org");
    record.mail.date = QDateTime(QDate(2026, 3, 3), QTime(9, 0), Qt::UTC);
    record.mail.text = text;
    mail.insert({record}, accountID, QStringLiteral("INBOX"));
    const QList<MailSummary> stored = mail.messages(MailQuery());
    return stored.isEmpty() ? QString() : QString::number(stored.front().id);
}

} // namespace zelk::test
