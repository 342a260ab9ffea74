// What the mail store's tests share: a store in a temporary support directory, the sqlite3
// program on the same file as the independent reader, and fetched messages to insert.
#pragma once

#include "TestSupport.h"

#include "mailstore/MailStore.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace zelk::test {

// Runs one sqlite3 command line on the file; its output without the last line break.
inline QString sqlite(const QString &file, const QString &statement)
{
    return run(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, statement}).trimmed();
}

inline MailRecord record(quint32 uid, const QString &subject, const QString &fromAddress = QStringLiteral("ana@example.org"),
                         const QString &text = QStringLiteral("Body text"), bool isRead = false)
{
    MailRecord r;
    r.uid = uid;
    r.isRead = isRead;
    r.mail.subject = subject;
    r.mail.from = MailAddress{QStringLiteral("Ana Lima"), fromAddress};
    r.mail.text = text;
    r.mail.messageID = QStringLiteral("m%1@example.org").arg(uid);
    r.mail.date = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC).addSecs(qint64(uid) * 60);
    return r;
}

inline IMAPFolder imapFolder(const char *path, const char *name, MailFolderRole role)
{
    return IMAPFolder{QString::fromUtf8(path), QString::fromUtf8(name), role};
}

// A change to the stored message `summary` describes, by its UID.
inline MailChange change(MailChange::Kind kind, bool isOn, const MailSummary &summary)
{
    MailChange c;
    c.accountID = summary.accountID;
    c.folder = summary.folder;
    c.uid = summary.uid;
    c.messageID = summary.messageID;
    c.kind = kind;
    c.isOn = isOn;
    return c;
}

class StoreTest : public testing::Test
{
protected:
    QString supportDirectory() const { return temp.file(QStringLiteral("support")); }
    QString database() const { return temp.file(QStringLiteral("support/mail/mail.sqlite")); }
    QString sql(const QString &statement) const { return sqlite(database(), statement); }
    // The same as standard text, which failures print readably.
    std::string sqlText(const QString &statement) const { return sql(statement).toStdString(); }

    TempFolder temp;
};

} // namespace zelk::test
